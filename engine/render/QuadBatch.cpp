#include "engine/render/QuadBatch.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::render {

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
layout(location = 0) out vec4 outColour;
void main() { outColour = texture(uTexture, vUv) * vColour; }
)";

}  // namespace

QuadBatch::QuadBatch() : m_program("interface", kVertex, kFragment) {
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(std::uintptr_t(8)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(std::uintptr_t(16)));
    glBindVertexArray(0);
}

QuadBatch::~QuadBatch() {
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
}

void QuadBatch::begin(glm::ivec2 screen) {
    m_screen = screen;
    m_drawCalls = 0;
    m_clip.reset();
    m_texture = 0;
    m_vertices.clear();
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_program.use();
    m_program.set("uProjection", glm::ortho(0.0f, float(screen.x), 0.0f, float(screen.y), -1.0f, 1.0f));
    m_program.set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
}

void QuadBatch::use(GLuint texture) {
    if (texture == 0) texture = m_white;
    if (texture != m_texture) {
        flush();
        m_texture = texture;
    }
}

void QuadBatch::quad(const std::array<glm::vec2, 4>& c, glm::vec4 uv, glm::vec4 colour, GLuint texture) {
    use(texture);
    const glm::vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order)
        m_vertices.insert(m_vertices.end(), {c[i].x, c[i].y, uvs[i].x, uvs[i].y, colour.r, colour.g, colour.b, colour.a});
}

void QuadBatch::rect(glm::vec2 min, glm::vec2 max, glm::vec4 colour, GLuint texture, glm::vec4 uv) {
    quad({min, glm::vec2(max.x, min.y), max, glm::vec2(min.x, max.y)}, uv, colour, texture);
}

void QuadBatch::triangle(const glm::vec2 p[3], const glm::vec2 uv[3], glm::vec4 colour, GLuint texture) {
    use(texture);
    for (int i = 0; i < 3; ++i)
        m_vertices.insert(m_vertices.end(), {p[i].x, p[i].y, uv[i].x, uv[i].y, colour.r, colour.g, colour.b, colour.a});
}

void QuadBatch::setClip(std::optional<ClipRect> clip) {
    const bool same = clip.has_value() == m_clip.has_value() &&
                      (!clip || (clip->min == m_clip->min && clip->max == m_clip->max));
    if (same) return;
    flush();
    m_clip = clip;
}

void QuadBatch::flush() {
    if (m_vertices.empty()) return;
    if (m_clip) {
        glEnable(GL_SCISSOR_TEST);
        const int x0 = int(std::floor(m_clip->min.x)), y0 = int(std::floor(m_clip->min.y));
        const int x1 = int(std::ceil(m_clip->max.x)), y1 = int(std::ceil(m_clip->max.y));
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(m_vao);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(float)), m_vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_vertices.size() / 8));
    ++m_drawCalls;
    m_vertices.clear();
}

void QuadBatch::end() {
    flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace engine::render
