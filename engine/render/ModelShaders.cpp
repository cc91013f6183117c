/*
 * Holds the GLSL text of two vertex stages, one feeding the lit fragment shader and one giving
 * only a position for the shadow map. Both build a single matrix per vertex from the uJoints
 * palette and differ by the defines put in front when a program is built. Neither text has a
 * #version line, so whoever compiles it must add that first.
 */
#include "engine/render/ModelShaders.h"

namespace engine::render::shaders {

// The 48 is written out because the text can't see kMaxJoints; change both together. Weights
// aren't normalised here, so they must sum to 1.
const char* const kModelVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
// Each entry already carries the model's placement (placement x joint, or placement x node for
// a rigid part), multiplied once a draw on the CPU instead of once a vertex here.
uniform mat4 uJoints[48];
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vShadow;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
#ifdef RIGID
    // A rigid part is placed by the first matrix alone: the blend below with weights (1, 0, 0, 0)
    // comes to exactly this, without four indexed palette reads a vertex.
    mat4 model = uJoints[0];
#else
    mat4 model = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                 aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
#endif
    vec4 world = model * vec4(aPosition, 1.0);
    // Joints turn and move; the object's scale is near uniform, so the normal only needs renormalising.
    vNormal = mat3(model) * aNormal;
    vWorld = world.xyz;
    vec4 shadow = uLightViewProj * world;  // orthographic: interpolates exactly, as for the meshes
    vShadow = shadow.xyz / shadow.w * 0.5 + 0.5;
#ifdef TEXTURED
    vUv = aUv;
#endif
    gl_Position = uViewProj * world;
}
)";

// Attribute locations match the lit stage, so one vertex array can serve both passes.
const char* const kModelDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uJoints[48];  // placement x joint, as for the lit builds
uniform mat4 uLightViewProj;
void main() {
#ifdef RIGID
    mat4 model = uJoints[0];
#else
    mat4 model = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                 aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
#endif
    gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

}  // namespace engine::render::shaders
