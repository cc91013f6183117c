/*
 * GLSL source for five programs, each a vertex and fragment pair joined by outputs and inputs of
 * the same name, so renaming one means changing both strings. The lit and depth vertex stages read
 * position at location 0 and the model matrix at 3 to 6, so one instance layout can feed both, and
 * both apply uLightViewProj, which makes the stored and the looked-up shadow depth comparable.
 * TEXTURED and UNSHADOWED select variants of the lit pair when it is compiled. The glow and
 * billboard stages write colour already multiplied by its strength with alpha 1, for blending that
 * adds to the picture.
 */
#include "engine/render/SceneShaders.h"

// GLSL ES 3.0-compatible; GlProgram puts the version line in front.

namespace engine::render::shaders {

// Instanced meshes: the model matrix comes as four per-instance columns.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vShadow;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a rotation times a scale, without inverting a matrix per vertex.
    vec3 squared = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(squared, vec3(1e-8)));
    vWorld = world.xyz;
    // The light's projection is orthographic, so where a point falls in the shadow map is an
    // affine function of its place: worked out here and interpolated, it comes out the same as
    // worked out for every fragment, for a matrix a vertex instead of one a fragment.
    vec4 shadow = uLightViewProj * world;
    vShadow = shadow.xyz / shadow.w * 0.5 + 0.5;
#ifdef TEXTURED
    vUv = aUv;
#endif
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vShadow;
uniform vec4 uColour;
uniform vec3 uEmission;
uniform int uShading;            // 0 lit, 1 unlit, 2 additive
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTex;
uniform sampler2D uEmissionMap;
#endif
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform vec3 uFogColour;
uniform vec2 uFog;               // start, end
layout(location = 0) out vec4 outColour;

float shadowFactor(vec3 n) {
#ifdef UNSHADOWED
    // Built for what lies wholly outside the shadow box, where the lookup below comes to 1.
    return 1.0;
#else
    vec3 p = vShadow;
    if (uShadowOn < 0.5 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - clamp(dot(n, uToLight), 0.0, 1.0));
    // Four taps half a texel apart, each already a blend of the four nearest texels by the
    // sampler's linear compare: edges fade over about two texels instead of stepping.
    vec2 texel = 0.5 / vec2(textureSize(uShadowMap, 0));
    float z = p.z - bias;
    return 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-texel.x, -texel.y), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(texel.x, -texel.y), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(-texel.x, texel.y), z)) +
                   texture(uShadowMap, vec3(p.xy + vec2(texel.x, texel.y), z)));
#endif
}

void main() {
#ifdef TEXTURED
    vec4 base = texture(uMainTex, vUv) * uColour;
    vec3 emission = uEmission * texture(uEmissionMap, vUv).rgb;
#else
    vec4 base = uColour;
    vec3 emission = uEmission;
#endif
    vec3 colour;
    if (uShading == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, uToLight), 0.0);
        // A touch of sky from above and bounce from below keeps unlit sides readable.
        vec3 ambient = uAmbient * mix(0.78, 1.12, n.y * 0.5 + 0.5);
        colour = base.rgb * (ambient + uLightColour * diffuse * shadowFactor(n)) + emission;
    } else {
        colour = base.rgb + emission;
    }
    float distance = length(vWorld - uCamera);
    float fog = clamp((distance - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    if (uShading == 2) {
        outColour = vec4(colour * base.a * (1.0 - fog), 1.0);
    } else {
        outColour = vec4(mix(colour, uFogColour, fog * fog), base.a);
    }
}
)";

// Locations 1 and 2 are left out because depth needs neither normal nor texture coordinates; the
// others must keep the lit shader's numbers. The position has to be transformed as the lit vertex
// stage does it, or shadows would drift away from the meshes that cast them.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// The colour is a constant nobody has to compute: the depth that the shadow lookup compares
// against comes from rasterisation itself. Nothing is discarded, so a caster's whole triangle
// blocks light whatever its texture's alpha.
const char* const kDepthFragment = R"(
layout(location = 0) out vec4 outColour;
void main() { outColour = vec4(1.0); }
)";

// A full-screen triangle; the fragment works out its view ray and colours it.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    // On the far plane: drawn after the opaque meshes, only the uncovered pixels are shaded.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojecting a far-plane point and subtracting the camera gives the view direction. Both
// branches start from uHorizon at dir.y 0, so no seam shows there; the zenith colour is reached at
// 0.55, about 33 degrees up, and the ground colour at 0.12, about 7 degrees down. uToLight must
// have unit length, as the powers depend on the cosine: towards the light they add 1.02 times its
// colour, while 10 degrees away the narrow disc is practically gone and the wide halo still adds
// about 0.10. The clamp at 0 matters because pow is undefined for a negative base.
const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uCamera;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToLight;
uniform vec3 uLightColour;
layout(location = 0) out vec4 outColour;
void main() {
    vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamera);
    vec3 colour;
    if (dir.y >= 0.0) {
        colour = mix(uHorizon, uZenith, smoothstep(0.0, 0.55, dir.y));
    } else {
        colour = mix(uHorizon, uGround, smoothstep(0.0, 0.12, -dir.y));
    }
    float sun = max(dot(dir, uToLight), 0.0);
    colour += uLightColour * (pow(sun, 400.0) * 0.9 + pow(sun, 12.0) * 0.12);
    outColour = vec4(colour, 1.0);
}
)";

// The marker's column: brightest at the foot, fading upwards, with bright rims.
const char* const kGlowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aColumn;  // foot centre, radius
layout(location = 4) in vec4 aLook;    // colour, glow
layout(location = 5) in float aHeight;
uniform mat4 uViewProj;
out float vHeight;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vLook;
void main() {
    // The unit cylinder (2 tall, 1 across, centred) stretched over the column. Its side
    // normals stay horizontal and its cap normals vertical, so they need no transform.
    vec3 world = aColumn.xyz + vec3(0.0, aHeight * 0.5, 0.0) +
                 aPosition * vec3(aColumn.w * 2.0, aHeight * 0.5, aColumn.w * 2.0);
    vHeight = aPosition.y * 0.5 + 0.5;
    vNormal = aNormal;
    vWorld = world;
    vLook = aLook;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kGlowFragment = R"(
in float vHeight;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vLook;
uniform vec3 uCamera;
layout(location = 0) out vec4 outColour;
void main() {
    vec3 view = normalize(uCamera - vWorld);
    float rim = 1.0 - abs(dot(normalize(vNormal), view));
    float fade = pow(clamp(1.0 - vHeight, 0.0, 1.0), 1.4);
    float caps = step(0.99, abs(vNormal.y));  // the end discs would read as a lid
    float strength = vLook.a * fade * (0.25 + 0.75 * rim * rim) * (1.0 - caps);
    outColour = vec4(vLook.rgb * strength, 1.0);
}
)";

// Camera-facing (or ground-lying) quads: particles and the marker's ring.
const char* const kBillboardVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
uniform vec3 uAxisA;
uniform vec3 uAxisB;
out vec2 vLocal;
out vec4 vColour;
void main() {
    vec3 world = aCentreSize.xyz + (uAxisA * aCorner.x + uAxisB * aCorner.y) * aCentreSize.w;
    vLocal = aCorner;
    vColour = aColour;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kBillboardFragment = R"(
in vec2 vLocal;
in vec4 vColour;
uniform int uShape;  // 0 soft dot, 1 ring
layout(location = 0) out vec4 outColour;
void main() {
    float r = length(vLocal);
    float a;
    if (uShape == 0) {
        a = 1.0 - smoothstep(0.2, 1.0, r);
    } else {
        a = smoothstep(0.55, 0.8, r) * (1.0 - smoothstep(0.85, 1.0, r)) + 0.25 * (1.0 - smoothstep(0.0, 0.8, r));
    }
    outColour = vec4(vColour.rgb * vColour.a * a, 1.0);
}
)";

}  // namespace engine::render::shaders
