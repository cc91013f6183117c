#pragma once
// A linked shader program and the few GL helpers the renderers share.
//
// Shader sources are written once in the common subset of GLSL 3.30 core and
// GLSL ES 3.00 (in/out, layout locations on attributes and outputs, texture(),
// no fixed-function built-ins), and get their #version line here, so the
// Android port compiles the very same text.

#include <string>
#include <string_view>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace engine::render {

// "#version 330 core" on desktop GL, "#version 300 es" plus default precisions on GLES.
std::string shaderPreamble(bool fragment);
bool contextIsGles();

class GlProgram {
public:
    GlProgram() = default;
    // Compiles and links; throws std::runtime_error with the driver's log when either fails.
    GlProgram(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody);
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint id() const { return m_id; }
    void use() const { glUseProgram(m_id); }
    GLint uniform(const char* name);

    void set(const char* name, int value) { glUniform1i(uniform(name), value); }
    void set(const char* name, float value) { glUniform1f(uniform(name), value); }
    void set(const char* name, const glm::vec2& v) { glUniform2f(uniform(name), v.x, v.y); }
    void set(const char* name, const glm::vec3& v) { glUniform3f(uniform(name), v.x, v.y, v.z); }
    void set(const char* name, const glm::vec4& v) { glUniform4f(uniform(name), v.x, v.y, v.z, v.w); }
    void set(const char* name, const glm::mat4& m);

private:
    GLuint m_id = 0;
    std::unordered_map<std::string, GLint> m_uniforms;
};

// A colour attachment and a depth buffer to draw into off the screen (tests,
// benchmarks, screenshots of a size other than the window's).
class OffscreenTarget {
public:
    explicit OffscreenTarget(glm::ivec2 size);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    void bind() const;
    static void unbind();
    glm::ivec2 size() const { return m_size; }
    GLuint framebuffer() const { return m_fbo; }

private:
    glm::ivec2 m_size;
    GLuint m_fbo = 0, m_colour = 0, m_depth = 0;
};

}  // namespace engine::render
