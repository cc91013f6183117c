// Must not compile: game code may not reach Bullet (engine/physics's own library).
#include <bullet/btBulletDynamicsCommon.h>
