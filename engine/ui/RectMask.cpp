/*
 * Registers a component that has no fields to set.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/Registration.h"

namespace engine {

VELMORRA_REGISTER(RectMask) {}

}  // namespace engine
