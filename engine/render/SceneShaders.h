#pragma once
// The scene renderer's shader sources: the lit instanced meshes (built plain
// and textured), the shadow depth pass, the sky, the marker columns' glow and
// the particle billboards.

namespace engine::render::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kGlowVertex;
extern const char* const kGlowFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;

}  // namespace engine::render::shaders
