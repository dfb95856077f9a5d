// The OpenGL device's shading: GL's functions loaded through SDL, the vertex shader, and a fragment
// program made for each way of drawing the game asks for, linked the first time it is used.
#include "host/opengl_device.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace opengl_device {

namespace {

// Pixel (x, y) with the centres on whole numbers and rows growing down;
// clip w = 1 / rhw, so texture coordinates and colours are interpolated in
// perspective, and depth (= z) stays linear on the screen. A shift of 1/256
// pixel up and left makes a centre lying exactly on an edge belong to the
// shape on its right and below it (the top-left rule): two shapes that
// share an edge neither overlap nor leave a gap.
const char* const k_vertex_shader = R"(#version 330 core
layout(location = 0) in vec4 a_xyzrhw;
layout(location = 1) in vec4 a_diffuse;
layout(location = 2) in vec2 a_uv;
uniform vec2 u_picture;
out vec4 v_colour;
flat out vec4 v_flat_colour;
out vec2 v_uv;
void main()
{
    float w = a_xyzrhw.w > 0.0 ? 1.0 / a_xyzrhw.w : 1.0;
    vec2 p = a_xyzrhw.xy + vec2(0.5 - 1.0 / 256.0);
    vec2 ndc = vec2(p.x / u_picture.x * 2.0 - 1.0, 1.0 - p.y / u_picture.y * 2.0);
    gl_Position = vec4(ndc * w, (a_xyzrhw.z * 2.0 - 1.0) * w, w);
    v_colour = a_diffuse.bgra;
    v_flat_colour = a_diffuse.bgra;
    v_uv = a_uv;
}
)";

// The fragment program is made for each way of drawing the game asks for,
// its choices fixed in it: a driver that shades on the processor (Mesa's
// llvmpipe) runs both sides of a branch on a uniform for every pixel, so one
// program for all would sample both textures and test the key everywhere,
// and its possible discard would keep it from skipping hidden pixels.
// What a pixel's colour and alpha each come from:
enum ShadeTerm : uint32_t {
    TERM_DIFFUSE = 0,
    TERM_TEXEL = 1,
    TERM_TEXEL_TIMES_DIFFUSE = 2,
    TERM_TEXEL_SQUARED = 3,
    TERM_DIFFUSE_SQUARED = 4,
};

const char* const k_fragment_shader = R"(
in vec4 v_colour;
flat in vec4 v_flat_colour;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform sampler2D u_key_mask;
out vec4 o_colour;
vec4 term(int from, vec4 texel, vec4 diffuse)
{
    if (from == 1) return texel;
    if (from == 2) return texel * diffuse;
    if (from == 3) return texel * texel;
    if (from == 4) return diffuse * diffuse;
    return diffuse;
}
void main()
{
#if FLAT
    vec4 diffuse = v_flat_colour;
#else
    vec4 diffuse = v_colour;
#endif
#if TEXTURED
#if KEYED
    if (texture(u_key_mask, v_uv).r > 0.5) discard;
#endif
    vec4 texel = texture(u_texture, v_uv);
#else
    vec4 texel = vec4(1.0);
#endif
    o_colour = vec4(term(COLOUR_FROM, texel, diffuse).rgb, term(ALPHA_FROM, texel, diffuse).a);
}
)";

// One stage operation (op, arg1, arg2) as the term it gives; the stage's
// current colour is the diffuse one, as stage 0 is the only stage.
ShadeTerm stage_term(const uint32_t* operation)
{
    const bool texel1 = operation[1] == HOST_TA_TEXTURE, texel2 = operation[2] == HOST_TA_TEXTURE;
    switch (operation[0]) {
    case HOST_TOP_SELECTARG1: return texel1 ? TERM_TEXEL : TERM_DIFFUSE;
    case HOST_TOP_SELECTARG2: return texel2 ? TERM_TEXEL : TERM_DIFFUSE;
    case HOST_TOP_MODULATE:
        if (texel1 && texel2) return TERM_TEXEL_SQUARED;
        return texel1 || texel2 ? TERM_TEXEL_TIMES_DIFFUSE : TERM_DIFFUSE_SQUARED;
    default: return TERM_DIFFUSE;
    }
}

// The fragment program's source for a key: its choices as the macros above read them.
std::string fragment_source(uint32_t key)
{
    char defines[160];
    std::snprintf(defines, sizeof defines,
                  "#version 330 core\n#define TEXTURED %u\n#define KEYED %u\n#define FLAT %u\n"
                  "#define COLOUR_FROM %u\n#define ALPHA_FROM %u\n",
                  key & 1, key >> 1 & 1, key >> 2 & 1, key >> 3 & 7, key >> 6 & 7);
    return std::string(defines) + k_fragment_shader;
}

} // namespace

bool load_gl(GlFunctions& gl)
{
#define KOB_GL_LOAD(type, name)                                                                    \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                                \
    if (!gl.name) {                                                                                \
        std::fprintf(stderr, "OpenGL function %s missing\n", #name);                               \
        return false;                                                                              \
    }
    KOB_GL_FUNCTIONS(KOB_GL_LOAD)
#undef KOB_GL_LOAD
    return true;
}

uint32_t program_key(bool textured, bool keyed, bool flat, const uint32_t* stage)
{
    return uint32_t(textured) | uint32_t(textured && keyed) << 1 | uint32_t(flat) << 2 |
           uint32_t(stage_term(stage)) << 3 | uint32_t(stage_term(stage + 3)) << 6;
}

// A program of the two shaders, or 0 (the log on stderr).
GLuint OpenGlDevice::link_program(const char* vertex, const char* fragment)
{
    // Says what GL logged for an object that failed, and whether it did.
    auto failed = [](GLint ok, auto get_log, GLuint object, const char* what) {
        if (ok) return false;
        char log[1024];
        get_log(object, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s: %s\n", what, log);
        return true;
    };
    auto compile = [&](GLenum kind, const char* source) -> GLuint {
        GLuint shader = gl_.glCreateShader(kind);
        gl_.glShaderSource(shader, 1, &source, nullptr);
        gl_.glCompileShader(shader);
        GLint ok = 0;
        gl_.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        failed(ok, gl_.glGetShaderInfoLog, shader, "shader");
        return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    GLuint program = gl_.glCreateProgram();
    gl_.glAttachShader(program, vs);
    gl_.glAttachShader(program, fs);
    gl_.glLinkProgram(program);
    gl_.glDeleteShader(vs);
    gl_.glDeleteShader(fs);
    GLint linked = 0;
    gl_.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (failed(linked, gl_.glGetProgramInfoLog, program, "shader program")) {
        gl_.glDeleteProgram(program);
        return 0;
    }
    return program;
}

// GL uses the program of the key, made the first time it is asked for;
// false when it cannot be made (its draws then draw nothing, and it is not
// tried again).
bool OpenGlDevice::use_program(uint32_t key)
{
    if (!used_known_ || key != used_key_) {
        auto made = std::find_if(programs_.begin(), programs_.end(), [&](const auto& p) { return p.first == key; });
        if (made == programs_.end()) {
            const GLuint program = link_program(k_vertex_shader, fragment_source(key).c_str());
            made = programs_.emplace(programs_.end(), key, program);
            gl_.glUseProgram(program);
            if (program) {
                gl_.glUniform2f(gl_.glGetUniformLocation(program, "u_picture"), PICTURE_WIDTH, PICTURE_HEIGHT);
                gl_.glUniform1i(gl_.glGetUniformLocation(program, "u_texture"), 0);
                gl_.glUniform1i(gl_.glGetUniformLocation(program, "u_key_mask"), 1);
            }
        } else {
            gl_.glUseProgram(made->second);
        }
        used_key_ = key;
        used_known_ = true;
        used_program_ = made->second;
    }
    return used_program_ != 0;
}

} // namespace opengl_device
