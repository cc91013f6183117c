#pragma once
// Flat, screen-space drawing for the interface and the window's overlays:
// textured, tinted triangles in pixels with the origin at the bottom left
// (the same space as touches and UiSystem::screenRect), batched until the
// texture or the clipping rectangle changes.

#include <array>
#include <optional>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"

namespace engine::render {

struct ClipRect {
    glm::vec2 min{0.0f}, max{0.0f};
    bool empty() const { return max.x <= min.x || max.y <= min.y; }
};

class QuadBatch {
public:
    QuadBatch();
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    void begin(glm::ivec2 screen);
    // Quad corners in order bottom left, bottom right, top right, top left; uv (u0, v0, u1, v1).
    void quad(const std::array<glm::vec2, 4>& corners, glm::vec4 uv, glm::vec4 colour, GLuint texture);
    void rect(glm::vec2 min, glm::vec2 max, glm::vec4 colour, GLuint texture = 0, glm::vec4 uv = {0, 0, 1, 1});
    // Triangles given as corner and uv triples.
    void triangle(const glm::vec2 p[3], const glm::vec2 uv[3], glm::vec4 colour, GLuint texture);
    void setClip(std::optional<ClipRect> clip);
    void end();
    int drawCalls() const { return m_drawCalls; }
    void setWhite(GLuint white) { m_white = white; }

private:
    void flush();
    void use(GLuint texture);
    GlProgram m_program;
    GLuint m_vao = 0, m_vbo = 0, m_white = 0;
    GLuint m_texture = 0;
    std::optional<ClipRect> m_clip;
    std::vector<float> m_vertices;
    glm::ivec2 m_screen{1, 1};
    int m_drawCalls = 0;
};

}  // namespace engine::render
