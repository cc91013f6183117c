#pragma once
// The vertex shaders of skinned and rigid model primitives: up to four
// joints a vertex, blended from a palette of at most kMaxJoints matrices
// (uniforms, within GLES 3.0's 256 vertex vectors with room to spare). Built
// with RIGID defined they place every vertex by the first matrix only, for
// primitives without joints: the same positions for far less work a vertex,
// which a software rasteriser does on the drawing thread. The fragment shaders
// are the built-in meshes' own.

namespace engine::render::shaders {

constexpr int kMaxJoints = 48;
extern const char* const kModelVertex;
extern const char* const kModelDepthVertex;

}  // namespace engine::render::shaders
