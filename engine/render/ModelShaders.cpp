#include "engine/render/ModelShaders.h"

namespace engine::render::shaders {

const char* const kModelVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uJoints[48];
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
#ifdef RIGID
    // A rigid part is placed by the first matrix alone: the blend below with weights (1, 0, 0, 0)
    // comes to exactly this, without four indexed palette reads a vertex.
    mat4 skin = uJoints[0];
#else
    mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
#endif
    mat4 model = uModel * skin;
    vec4 world = model * vec4(aPosition, 1.0);
    // Joints turn and move; the object's scale is near uniform, so the normal only needs renormalising.
    vNormal = mat3(model) * aNormal;
    vWorld = world.xyz;
#ifdef TEXTURED
    vUv = aUv;
#endif
    gl_Position = uViewProj * world;
}
)";

const char* const kModelDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uJoints[48];
uniform mat4 uLightViewProj;
void main() {
#ifdef RIGID
    mat4 skin = uJoints[0];
#else
    mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
#endif
    gl_Position = uLightViewProj * (uModel * skin * vec4(aPosition, 1.0));
}
)";

}  // namespace engine::render::shaders
