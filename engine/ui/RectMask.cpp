#include "engine/ui/RectMask.h"

namespace engine {

VELMORRA_REGISTER(RectMask) {}

}  // namespace engine
