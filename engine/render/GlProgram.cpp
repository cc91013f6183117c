/*
 * Turns shader bodies into linked GL programs and wraps a framebuffer for drawing off the screen.
 * A program's constructor puts the preamble for the current context before both bodies, compiles
 * and links them, and deletes its GL objects before it throws. Uniform locations are looked up by
 * name on first use and kept beside the program id. Destructors make GL calls too, so these
 * objects have to go before their context does.
 */
#include "engine/render/GlProgram.h"

#include <stdexcept>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

namespace engine::render {

bool contextIsGles() { return !epoxy_is_desktop_gl(); }

std::string shaderPreamble(bool fragment) {
    if (!contextIsGles()) return "#version 330 core\n";
    // GLSL ES 3.00 has no default float precision in fragment shaders and none for
    // sampler2DShadow, so using either undeclared would not compile.
    return fragment ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
                    : "#version 300 es\nprecision highp float;\n";
}

namespace {

GLuint compile(GLenum kind, std::string_view name, std::string_view body) {
    const std::string source = shaderPreamble(kind == GL_FRAGMENT_SHADER) + std::string(body);
    GLuint shader = glCreateShader(kind);
    // With null lengths glShaderSource reads up to a terminating zero, which a string_view need
    // not have; the joined string does.
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader: " + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody) {
    GLuint vs = compile(GL_VERTEX_SHADER, name, vertexBody);
    GLuint fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, name, fragmentBody);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    m_id = glCreateProgram();
    glAttachShader(m_id, vs);
    glAttachShader(m_id, fs);
    glLinkProgram(m_id);
    // Attached shaders are only marked for deletion here and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(m_id, sizeof log, nullptr, log);
        // The destructor does not run for an object whose constructor throws, so the program has
        // to be deleted here.
        glDeleteProgram(m_id);
        m_id = 0;
        throw std::runtime_error(std::string(name) + " program: " + log);
    }
}

GlProgram::~GlProgram() {
    if (m_id) glDeleteProgram(m_id);
}

// The source is left with id 0, so its destructor deletes nothing.
GlProgram::GlProgram(GlProgram&& other) noexcept
    : m_id(std::exchange(other.m_id, 0)), m_uniforms(std::move(other.m_uniforms)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (m_id) glDeleteProgram(m_id);
        m_id = std::exchange(other.m_id, 0);
        m_uniforms = std::move(other.m_uniforms);
    }
    return *this;
}

// A name that is not an active uniform gives -1, which is cached too; glUniform calls ignore that
// location, so setting it does nothing.
GLint GlProgram::uniform(const char* name) {
    auto it = m_uniforms.find(name);
    if (it != m_uniforms.end()) return it->second;
    const GLint location = glGetUniformLocation(m_id, name);
    m_uniforms.emplace(name, location);
    return location;
}

// Writes to the program in use, so use() has to come first.
void GlProgram::set(const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

OffscreenTarget::OffscreenTarget(glm::ivec2 size) : m_size(size) {
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    // The check reads the bound framebuffer, so it has to come before the unbinding.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) throw std::runtime_error("the offscreen framebuffer is incomplete");
}

OffscreenTarget::~OffscreenTarget() {
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteRenderbuffers(1, &m_colour);
    glDeleteRenderbuffers(1, &m_depth);
}

// The viewport stays as it was; filling the target needs one that matches size().
void OffscreenTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, m_fbo); }
void OffscreenTarget::unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

}  // namespace engine::render
