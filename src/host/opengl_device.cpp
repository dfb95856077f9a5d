// The 3D device over OpenGL 3.3 core: a 640 x 480 picture in a framebuffer
// object, drawn with one small shader pair that takes pre-transformed
// vertices, and shown letterboxed (4:3 kept) on the window by the same pair
// drawing the picture's texture over it.
#include "host/render_device.h"
#include "host/host_test_hooks.h"
#include "host/frame_pacer.h"
#include "host/process.h"
#include "host/host_sdl.h"
#include "host/window.h"

#include <SDL.h>
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <time.h>
#include <vector>

namespace {

// --- Function loading through SDL: works alike on a desktop context and on
// the headless EGL one.
#define KOB_GL_FUNCTIONS(X)                                                                        \
    X(PFNGLGETSTRINGPROC, glGetString)                                                             \
    X(PFNGLGETERRORPROC, glGetError)                                                               \
    X(PFNGLENABLEPROC, glEnable)                                                                   \
    X(PFNGLDISABLEPROC, glDisable)                                                                 \
    X(PFNGLVIEWPORTPROC, glViewport)                                                               \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                                           \
    X(PFNGLCLEARDEPTHPROC, glClearDepth)                                                           \
    X(PFNGLCLEARPROC, glClear)                                                                     \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                                             \
    X(PFNGLCOLORMASKPROC, glColorMask)                                                             \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                                             \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                                                             \
    X(PFNGLCULLFACEPROC, glCullFace)                                                               \
    X(PFNGLPROVOKINGVERTEXPROC, glProvokingVertex)                                                 \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                                             \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                                           \
    X(PFNGLGETTEXIMAGEPROC, glGetTexImage)                                                         \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                                         \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                                         \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                                   \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                                         \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                           \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                                     \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                     \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                                         \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                                                   \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                                         \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                                             \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                           \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                       \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                 \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                   \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                                                 \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                               \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                         \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                         \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                     \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                           \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                           \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                     \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                           \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                 \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                         \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                                           \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                     \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                         \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                               \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                       \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                           \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                             \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                     \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                           \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                             \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                                             \
    X(PFNGLFLUSHPROC, glFlush)

struct GlFunctions {
#define KOB_GL_MEMBER(type, name) type name;
    KOB_GL_FUNCTIONS(KOB_GL_MEMBER)
#undef KOB_GL_MEMBER
};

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

// Pixel (x, y) with the centres on whole numbers and rows growing down;
// clip w = 1 / rhw, so texture coordinates and colours are interpolated in
// perspective, and depth (= z) stays linear on the screen. A shift of 1/256
// pixel up and left makes a centre lying exactly on an edge belong to the
// shape on its right and below it: the top-left rule the game was drawn with.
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

// The fragment program a draw needs, as a key of its choices.
uint32_t program_key(bool textured, bool keyed, bool flat, const uint32_t* stage)
{
    return uint32_t(textured) | uint32_t(textured && keyed) << 1 | uint32_t(flat) << 2 |
           uint32_t(stage_term(stage)) << 3 | uint32_t(stage_term(stage + 3)) << 6;
}

// The picture's own texture drawn alone, to show it scaled.
const uint32_t k_texture_alone[6] = {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT,
                                     HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT};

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

// One triangle covering the viewport, in the picture's pixels as the
// vertex shader takes them (its half-pixel shift undone, so the corners fall
// exactly on the viewport's): the picture's texture rows as they lie in it.
constexpr float k_shift = 0.5f - 1.0f / 256.0f;
const HostTLVertex k_cover[3] = {
    {-k_shift, PICTURE_HEIGHT - k_shift, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0.0f, 0.0f},
    {2 * PICTURE_WIDTH - k_shift, PICTURE_HEIGHT - k_shift, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 2.0f, 0.0f},
    {-k_shift, -PICTURE_HEIGHT - k_shift, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0.0f, 2.0f},
};

// A texture keeps its texels only until it is first drawn with: then they
// go to GL and the copy is dropped. Textures that are never drawn with never
// reach GL.
struct GlTexture final : HostTexture {
    uint64_t id = 0;       // never reused, so a frame's textures compare by it
    uint32_t version = 0;  // grows with every change of its texels or key
    GLuint name = 0;
    GLuint key_mask = 0;   // keyed textures: R8, 1 where the texel equals the colour key
    std::vector<uint16_t> texels; // waiting for GL; empty once there
    int layout = 0;        // of k_texture_layouts, as its format
    bool on_gl = false;
    bool keyed = false;
    uint16_t key = 0;
    uint64_t pending_batch = 0; // the batch of recorded commands that last drew with it
};

const HostPixelFormat k_texture_formats[] = {
    {HOST_PF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0},
    {HOST_PF_RGB | HOST_PF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {HOST_PF_RGB | HOST_PF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
};

// How GL holds each listed format: the same 16 bits a texel, as they are.
struct GlLayout {
    GLenum internal, format, type;
};
const GlLayout k_texture_layouts[] = {
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
};

// The listed format a texture is in, or -1.
int listed_format(const HostPixelFormat& f)
{
    for (int i = 0; i < 3; ++i) {
        const HostPixelFormat& l = k_texture_formats[i];
        if (f.bits == l.bits && f.red_mask == l.red_mask && f.green_mask == l.green_mask &&
            f.blue_mask == l.blue_mask && f.alpha_mask == l.alpha_mask)
            return i;
    }
    return -1;
}

GLenum blend_factor(uint32_t value)
{
    switch (value) {
    case HOST_BLEND_ZERO: return GL_ZERO;
    case HOST_BLEND_ONE: return GL_ONE;
    case HOST_BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case HOST_BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case HOST_BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case HOST_BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case HOST_BLEND_DESTALPHA: return GL_DST_ALPHA;
    case HOST_BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case HOST_BLEND_DESTCOLOR: return GL_DST_COLOR;
    case HOST_BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case HOST_BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum compare_function(uint32_t value)
{
    static const GLenum functions[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value >= 1 && value <= 8 ? functions[value - 1] : GL_LEQUAL;
}

// Every state a draw depends on, as the game last set it. GL gets a state
// only when a recorded draw needs it changed.
struct DrawState {
    uint32_t z_enable = 1, z_write = 1, z_func = HOST_CMP_LESSEQUAL;
    uint32_t blend = 0, src_blend = HOST_BLEND_ONE, dest_blend = HOST_BLEND_ZERO;
    uint32_t flat = 0, cull = HOST_CULL_NONE, colour_key = 0;
    uint32_t stage[6] = {HOST_TOP_MODULATE, HOST_TA_TEXTURE, HOST_TA_CURRENT,
                         HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT};
    uint32_t point_min = 0, point_mag = 0;
    bool operator==(const DrawState&) const = default;
};

// One clear or draw of a frame. A frame's picture follows from its commands
// alone once it begins with a clear.
struct FrameCommand {
    bool clear = false;
    uint32_t colour = 0; // clear
    float z = 0;
    uint32_t primitive = 0, first = 0, count = 0; // draw: its vertices in the frame's list
    GlTexture* texture = nullptr;
    uint64_t texture_id = 0;
    uint32_t texture_version = 0;
    DrawState state;
};

// What a frame asked for, in 128 bits: the frame on the screen is kept as
// its key alone, not as a second copy of a match's many vertices.
struct FrameKey {
    uint64_t a = 0, b = 0;
    bool operator==(const FrameKey&) const = default;
};

class KeyMaker {
public:
    void add(uint64_t word)
    {
        a_ = (a_ ^ word) * 0x9E3779B97F4A7C15ull;
        a_ ^= a_ >> 32;
        b_ = (b_ + word) * 0xC2B2AE3D27D4EB4Full;
        b_ ^= b_ >> 29;
    }
    void add_bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            add(word);
        }
        uint64_t tail = 0;
        if (size) std::memcpy(&tail, p, size);
        add(tail ^ (uint64_t(size) << 56));
    }
    FrameKey key() const { return {a_, b_}; }

private:
    uint64_t a_ = 0x243F6A8885A308D3ull, b_ = 0x13198A2E03707344ull;
};

void add_to_key(KeyMaker& k, const FrameCommand& c, const HostTLVertex* vertices)
{
    if (c.clear) {
        uint32_t z;
        std::memcpy(&z, &c.z, 4);
        k.add(uint64_t(1) << 63 | uint64_t(c.colour) << 32 | z);
        return;
    }
    k.add(uint64_t(c.primitive) << 32 | c.count);
    k.add(c.texture_id);
    k.add(c.texture_version);
    k.add_bytes(&c.state, sizeof c.state);
    k.add_bytes(vertices, c.count * sizeof(HostTLVertex));
}

// A frame's commands go to GL in runs of about this many vertices: a match's
// frame (some 30,000) is neither held whole nor given to GL's buffer whole.
// A menu's frame is one run.
constexpr size_t k_run_vertices = 4096;

constexpr uint32_t k_rest_frames = 60;

// The frame so far: its key, and the commands not yet run on GL.
struct Frame {
    std::vector<FrameCommand> commands;
    std::vector<HostTLVertex> vertices;
    KeyMaker key;
    size_t command_count = 0;
    bool begins_with_clear = false;
    bool ran = false; // some of its commands ran on GL already
    void record(const FrameCommand& c, const HostTLVertex* v)
    {
        if (command_count++ == 0) begins_with_clear = c.clear;
        // A frame that has run some commands is drawn anew in any case: its key is not needed.
        if (!ran) add_to_key(key, c, v);
        commands.push_back(c);
        if (v) vertices.insert(vertices.end(), v, v + c.count);
    }
    FrameKey whole_key() const
    {
        KeyMaker k = key;
        k.add(command_count);
        return k.key();
    }
    void begin()
    {
        commands.clear();
        vertices.clear();
        key = KeyMaker{};
        command_count = 0;
        begins_with_clear = ran = false;
    }
};

// True when no pixel centre can lie within the triangle: its bounds hold no
// whole number across or down. The vertex shader's shift and the driver's
// rounding of corners move an edge by less than the margin.
bool covers_no_pixel(const HostTLVertex& a, const HostTLVertex& b, const HostTLVertex& c)
{
    constexpr float margin = 1.0f / 32;
    auto none_between = [](float p, float q, float r) {
        const float low = std::min({p, q, r}) - margin, high = std::max({p, q, r}) + margin;
        // Far off the picture (or not a number) is left to the driver.
        return low > -4096.0f && high < 4096.0f && std::floor(high) < std::ceil(low);
    };
    return none_between(a.x, b.x, c.x) || none_between(a.y, b.y, c.y);
}

// The whole triangles of a list that may hold a pixel centre, in kept;
// their vertex count.
uint32_t keep_covering_triangles(const HostTLVertex* vertices, uint32_t count, std::vector<HostTLVertex>& kept)
{
    kept.clear();
    for (uint32_t i = 0; i + 3 <= count; i += 3)
        if (!covers_no_pixel(vertices[i], vertices[i + 1], vertices[i + 2]))
            kept.insert(kept.end(), vertices + i, vertices + i + 3);
    return static_cast<uint32_t>(kept.size());
}

uint64_t real_clock_us()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The processor time this thread has taken.
uint64_t thread_cpu_us()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1000000 + uint64_t(t.tv_nsec) / 1000;
}

// Draws and clears are recorded and run on GL when the frame is shown (or
// earlier, when a texture they use changes or the picture is read). A frame
// that asks for exactly what the frame on the screen asked for is neither
// drawn nor swapped again: a menu at rest costs almost nothing.
class OpenGlDevice final : public HostRenderDevice {
public:
    ~OpenGlDevice() override;
    bool open(SDL_Window* window);

    void begin_scene() override {}
    void end_scene() override {}
    void clear(uint32_t colour, float z) override;
    void set_render_state(uint32_t state, uint32_t value) override;
    void set_texture_stage_state(uint32_t stage, uint32_t state, uint32_t value) override;
    void draw_primitive(uint32_t primitive, const HostTLVertex* vertices, uint32_t count) override;
    bool present() override;
    int texture_format_count() const override { return 3; }
    HostPixelFormat texture_format(int index) const override;
    HostTexture* create_texture(uint32_t width, uint32_t height, const HostPixelFormat& format) override;
    void write_texture(HostTexture* texture, const uint16_t* texels) override;
    void set_colour_key(HostTexture* texture, uint16_t key) override;
    bool read_texture(HostTexture* texture, uint16_t* texels) override;
    void release_texture(HostTexture* texture) override;
    void set_texture(uint32_t stage, HostTexture* texture) override;
    bool read_picture(uint32_t* pixels) override;

private:
    void run_recorded();
    void attach_depth();
    void detach_depth();
    void before_texture_change(GlTexture* texture);
    void upload(GlTexture* texture);
    void read_gl_texels(GlTexture* texture, uint16_t* texels);
    void apply(const DrawState& state, GlTexture* texture);
    bool use_program(uint32_t key);
    void draw_to_window(int width, int height);
    void fit_vertex_buffer(size_t vertices);
    GLuint link_program(const char* vertex, const char* fragment);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GlFunctions gl_{};
    GLuint picture_ = 0, colour_ = 0, depth_ = 0; // depth_ 0 until a draw tests depth
    float cleared_z_ = 1.0f;                      // the depth of the picture's last clear
    bool depth_drawn_ = false;                    // a draw tested depth since that clear
    GLuint vao_ = 0, vbo_ = 0, sampler_ = 0, key_sampler_ = 0;
    size_t vbo_vertices_ = 0; // the vertex buffer's room
    GLuint present_sampler_ = 0;
    std::vector<std::pair<uint32_t, GLuint>> programs_; // by key, made as draws first need them
    uint32_t used_key_ = 0;                              // the program GL uses
    GLuint used_program_ = 0;
    bool used_known_ = false;

    DrawState state_;                // as the game set it
    GlTexture* texture_ = nullptr;   // as the game bound it
    DrawState applied_;              // what GL has
    GlTexture* applied_texture_ = nullptr;
    bool applied_texture_known_ = false;
    uint64_t next_texture_id_ = 1;

    Frame frame_;         // this frame so far
    std::vector<HostTLVertex> visible_; // a list's triangles that draw something
    uint64_t batch_ = 1;  // the commands not yet run
    FrameKey shown_;      // the frame whose picture is on the screen
    bool shown_valid_ = false;
    uint32_t frames_at_rest_ = 0; // frames since the picture last changed
    int shown_width_ = 0, shown_height_ = 0;
    FramePacer pacer_;
    FrameStats frame_stats_;
    bool report_frames_ = std::getenv("KOB99_DEBUG_OUTPUT") != nullptr; // each second's figures on stderr
};

bool OpenGlDevice::open(SDL_Window* window)
{
    window_ = window;
    host_keep_gl_library_loaded();
    host_hold_freed_memory();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    context_ = SDL_GL_CreateContext(window);
    if (!context_) {
        std::fprintf(stderr, "OpenGL context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window, context_);
    if (!load_gl(gl_)) return false;

    gl_.glGenTextures(1, &colour_);
    gl_.glBindTexture(GL_TEXTURE_2D, colour_);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, PICTURE_WIDTH, PICTURE_HEIGHT, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The depth buffer comes with the first draw that tests depth: the menus
    // draw without, and do not hold one (and give it back at rest).
    gl_.glGenFramebuffers(1, &picture_);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, picture_);
    gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    if (gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "OpenGL picture buffer incomplete\n");
        return false;
    }

    // A driver that cannot build the programs fails here, not at the first draw.
    if (!use_program(program_key(false, false, false, applied_.stage))) return false;
    gl_.glGenSamplers(1, &present_sampler_);
    gl_.glSamplerParameteri(present_sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.glSamplerParameteri(present_sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // It serves only a picture scaled to the window (at its own size it is copied).
    gl_.glSamplerParameteri(present_sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glSamplerParameteri(present_sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    gl_.glGenVertexArrays(1, &vao_);
    gl_.glBindVertexArray(vao_);
    gl_.glGenBuffers(1, &vbo_);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    fit_vertex_buffer(2 * k_run_vertices);
    gl_.glEnableVertexAttribArray(0);
    gl_.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(HostTLVertex), nullptr);
    gl_.glEnableVertexAttribArray(1);
    gl_.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(HostTLVertex),
                              reinterpret_cast<const void*>(offsetof(HostTLVertex, diffuse)));
    gl_.glEnableVertexAttribArray(2);
    gl_.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(HostTLVertex),
                              reinterpret_cast<const void*>(offsetof(HostTLVertex, u)));

    // The game's textures end at their edges: the filter does not blend in
    // the opposite edge where pieces of one picture meet (the pitch's
    // sections, text and sprites scaled), and no model repeats a texture.
    gl_.glGenSamplers(1, &sampler_);
    gl_.glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.glBindSampler(0, sampler_);
    gl_.glGenSamplers(1, &key_sampler_);
    gl_.glSamplerParameteri(key_sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.glSamplerParameteri(key_sampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.glSamplerParameteri(key_sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.glSamplerParameteri(key_sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.glBindSampler(1, key_sampler_);

    gl_.glViewport(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT);
    // Flat shading takes a list triangle's first vertex, a fan triangle's second.
    gl_.glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl_.glDisable(GL_CULL_FACE);
    gl_.glEnable(GL_DEPTH_TEST);
    gl_.glDepthFunc(GL_LEQUAL);
    gl_.glDisable(GL_BLEND);

    // Wait for the refresh at each swap where the driver can; the fast clock
    // of headless runs wants its frames sooner than any display gives them.
    const uint32_t fast_rate = host_fast_clock_rate();
    const bool swap_waits = fast_rate <= 1 && SDL_GL_SetSwapInterval(1) == 0;
    if (!swap_waits) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode{};
    const int refresh = SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0;
    pacer_.start(frame_interval_us(refresh, fast_rate), swap_waits);
    return true;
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

OpenGlDevice::~OpenGlDevice()
{
    if (!context_) return;
    SDL_GL_MakeCurrent(window_, context_);
    if (gl_.glDeleteProgram) {
        for (const auto& program : programs_) gl_.glDeleteProgram(program.second);
        gl_.glDeleteBuffers(1, &vbo_);
        gl_.glDeleteVertexArrays(1, &vao_);
        gl_.glDeleteSamplers(1, &sampler_);
        gl_.glDeleteSamplers(1, &key_sampler_);
        gl_.glDeleteSamplers(1, &present_sampler_);
        gl_.glDeleteFramebuffers(1, &picture_);
        if (depth_) gl_.glDeleteRenderbuffers(1, &depth_);
        gl_.glDeleteTextures(1, &colour_);
    }
    SDL_GL_DeleteContext(context_);
}

void OpenGlDevice::clear(uint32_t colour, float z)
{
    FrameCommand c;
    c.clear = true;
    c.colour = colour;
    c.z = z;
    frame_.record(c, nullptr);
}

void OpenGlDevice::set_render_state(uint32_t state, uint32_t value)
{
    DrawState& s = state_;
    switch (state) {
    case HOST_RS_ZENABLE: s.z_enable = value != 0; break;
    case HOST_RS_ZWRITEENABLE: s.z_write = value != 0; break;
    case HOST_RS_ZFUNC: s.z_func = value; break;
    case HOST_RS_ALPHABLENDENABLE: s.blend = value != 0; break;
    case HOST_RS_SRCBLEND: s.src_blend = value; break;
    case HOST_RS_DESTBLEND: s.dest_blend = value; break;
    case HOST_RS_SHADEMODE: s.flat = value == HOST_SHADE_FLAT; break;
    case HOST_RS_CULLMODE: s.cull = value; break;
    case HOST_RS_COLORKEYENABLE: s.colour_key = value != 0; break;
    case HOST_RS_TEXTUREMAPBLEND:
        if (value == HOST_TBLEND_MODULATE) {
            const uint32_t modulate[6] = {HOST_TOP_MODULATE, HOST_TA_TEXTURE, HOST_TA_CURRENT,
                                          HOST_TOP_MODULATE, HOST_TA_TEXTURE, HOST_TA_CURRENT};
            std::memcpy(s.stage, modulate, sizeof s.stage);
        }
        break;
    default: break; // perspective is always correct; dithering and specular have no effect here
    }
}

void OpenGlDevice::set_texture_stage_state(uint32_t stage, uint32_t state, uint32_t value)
{
    if (stage != 0) return;
    DrawState& s = state_;
    switch (state) {
    case HOST_TSS_COLOROP: s.stage[0] = value; break;
    case HOST_TSS_COLORARG1: s.stage[1] = value; break;
    case HOST_TSS_COLORARG2: s.stage[2] = value; break;
    case HOST_TSS_ALPHAOP: s.stage[3] = value; break;
    case HOST_TSS_ALPHAARG1: s.stage[4] = value; break;
    case HOST_TSS_ALPHAARG2: s.stage[5] = value; break;
    case HOST_TSS_MINFILTER: s.point_min = value == HOST_FILTER_POINT; break;
    case HOST_TSS_MAGFILTER: s.point_mag = value == HOST_FILTER_POINT; break;
    default: break;
    }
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

void OpenGlDevice::draw_primitive(uint32_t primitive, const HostTLVertex* vertices, uint32_t count)
{
    if (!vertices || count < 3) return;
    if (primitive != HOST_TRIANGLE_FAN && primitive != HOST_TRIANGLE_LIST) return;
    FrameCommand c;
    c.primitive = primitive;
    c.first = static_cast<uint32_t>(frame_.vertices.size());
    c.count = count;
    c.texture = texture_;
    if (texture_) {
        c.texture_id = texture_->id;
        c.texture_version = texture_->version;
        texture_->pending_batch = batch_;
    }
    c.state = state_;
    if (primitive == HOST_TRIANGLE_LIST) {
        // A far man is hundreds of triangles smaller than a pixel: those
        // that hold no pixel centre would cost the driver its whole work
        // for each and draw nothing.
        count = keep_covering_triangles(vertices, count, visible_);
        if (count == 0) return;
        vertices = visible_.data();
        c.count = count;
    }
    frame_.record(c, vertices);
    if (frame_.vertices.size() >= k_run_vertices) run_recorded();
}

// GL gets only what changed since the last draw it ran.
void OpenGlDevice::apply(const DrawState& s, GlTexture* texture)
{
    DrawState& a = applied_;
    if (s.z_enable != a.z_enable) {
        if (s.z_enable) gl_.glEnable(GL_DEPTH_TEST);
        else gl_.glDisable(GL_DEPTH_TEST);
    }
    if (s.z_write != a.z_write) gl_.glDepthMask(s.z_write ? GL_TRUE : GL_FALSE);
    if (s.z_func != a.z_func) gl_.glDepthFunc(compare_function(s.z_func));
    if (s.blend != a.blend) {
        if (s.blend) gl_.glEnable(GL_BLEND);
        else gl_.glDisable(GL_BLEND);
    }
    if (s.src_blend != a.src_blend || s.dest_blend != a.dest_blend)
        gl_.glBlendFunc(blend_factor(s.src_blend), blend_factor(s.dest_blend));
    if (s.cull != a.cull) {
        // Screen rows grow downwards and GL's upwards: a triangle clockwise
        // on the screen is counter-clockwise to GL.
        if (s.cull == HOST_CULL_NONE) {
            gl_.glDisable(GL_CULL_FACE);
        } else {
            gl_.glEnable(GL_CULL_FACE);
            gl_.glFrontFace(s.cull == HOST_CULL_CCW ? GL_CCW : GL_CW);
            gl_.glCullFace(GL_BACK);
        }
    }
    if (s.point_min != a.point_min)
        gl_.glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, s.point_min ? GL_NEAREST : GL_LINEAR);
    if (s.point_mag != a.point_mag)
        gl_.glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, s.point_mag ? GL_NEAREST : GL_LINEAR);
    a = s;

    if (texture && !texture->on_gl) upload(texture);
    if (!applied_texture_known_ || texture != applied_texture_) {
        gl_.glActiveTexture(GL_TEXTURE1);
        gl_.glBindTexture(GL_TEXTURE_2D, texture ? texture->key_mask : 0);
        gl_.glActiveTexture(GL_TEXTURE0);
        gl_.glBindTexture(GL_TEXTURE_2D, texture ? texture->name : 0);
        applied_texture_ = texture;
        applied_texture_known_ = true;
    }
    use_program(program_key(texture != nullptr, texture && texture->keyed && s.colour_key, s.flat, s.stage));
}

// Runs the commands recorded since the last run, their vertices in one buffer.
void OpenGlDevice::run_recorded()
{
    if (frame_.commands.empty()) return;
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, picture_);
    gl_.glViewport(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT);
    const size_t count = frame_.vertices.size();
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (count) {
        fit_vertex_buffer(count);
        gl_.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(HostTLVertex)),
                            frame_.vertices.data());
    }
    for (const FrameCommand& c : frame_.commands) {
        if (c.clear) {
            gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            gl_.glDepthMask(GL_TRUE);
            gl_.glClearColor(((c.colour >> 16) & 0xFF) / 255.0f, ((c.colour >> 8) & 0xFF) / 255.0f,
                             (c.colour & 0xFF) / 255.0f, ((c.colour >> 24) & 0xFF) / 255.0f);
            gl_.glClearDepth(c.z);
            gl_.glClear(GL_COLOR_BUFFER_BIT | (depth_ ? GL_DEPTH_BUFFER_BIT : 0));
            gl_.glDepthMask(applied_.z_write ? GL_TRUE : GL_FALSE);
            cleared_z_ = c.z;
            depth_drawn_ = false;
            continue;
        }
        if (c.state.z_enable) {
            if (!depth_) attach_depth();
            depth_drawn_ = true;
        }
        apply(c.state, c.texture);
        gl_.glDrawArrays(c.primitive == HOST_TRIANGLE_FAN ? GL_TRIANGLE_FAN : GL_TRIANGLES,
                         static_cast<GLint>(c.first), static_cast<GLsizei>(c.count));
    }
    frame_.commands.clear();
    frame_.vertices.clear();
    frame_.ran = true;
    ++batch_;
}

// The vertex buffer is made once and grows only for a run larger than any
// before: runs are written into it, where storage made anew for each run
// would cost a driver that draws on the processor an allocation, a clear
// and fresh pages every time.
void OpenGlDevice::fit_vertex_buffer(size_t vertices)
{
    if (vertices <= vbo_vertices_) return;
    vbo_vertices_ = std::max(vertices, 2 * vbo_vertices_);
    gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbo_vertices_ * sizeof(HostTLVertex)), nullptr,
                     GL_STREAM_DRAW);
}

// Gives the picture its depth buffer, holding what it would hold had it been
// there all along: draws without the depth test write no depth, so that is
// the depth of the last clear.
void OpenGlDevice::attach_depth()
{
    gl_.glGenRenderbuffers(1, &depth_);
    gl_.glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl_.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, PICTURE_WIDTH, PICTURE_HEIGHT);
    gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    gl_.glDepthMask(GL_TRUE);
    gl_.glClearDepth(cleared_z_);
    gl_.glClear(GL_DEPTH_BUFFER_BIT);
    gl_.glDepthMask(applied_.z_write ? GL_TRUE : GL_FALSE);
}

// Gives the depth buffer back while it holds nothing but the last clear's
// depth, which attach_depth puts back when a draw tests depth again.
void OpenGlDevice::detach_depth()
{
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, picture_);
    gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl_.glDeleteRenderbuffers(1, &depth_);
    depth_ = 0;
}

// A texture about to change (or go) is first drawn with by every recorded
// command that uses it.
void OpenGlDevice::before_texture_change(GlTexture* texture)
{
    if (texture->pending_batch == batch_) run_recorded();
}

// Draws the picture into the window's back buffer and has the driver start
// on it at once: one that draws on its own threads (Mesa's llvmpipe) then
// finishes the frame and this copy while the pacer sleeps, and the swap
// after the sleep finds them done.
void OpenGlDevice::draw_to_window(int width, int height)
{
    const bool main_window = window_ == as_sdl(host_window());
    // On the main window the picture keeps its 4:3 shape, centred.
    HostRect shown = main_window ? host_picture_rect() : HostRect{0, 0, width, height};
    // GL counts rows from the bottom.
    int x = shown.x, y = height - shown.y - shown.h;
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_.glViewport(0, 0, width, height);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (shown.w != width || shown.h != height) {
        gl_.glClearColor(0, 0, 0, 1);
        gl_.glClear(GL_COLOR_BUFFER_BIT);
    }
    if (shown.w == PICTURE_WIDTH && shown.h == PICTURE_HEIGHT) {
        // At its own size the picture is copied as it is, texel for pixel:
        // far cheaper than a draw where the driver draws on the processor.
        gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_);
        gl_.glBlitFramebuffer(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, x, y, x + PICTURE_WIDTH, y + PICTURE_HEIGHT,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, picture_);
        gl_.glFlush();
        return;
    }
    gl_.glViewport(x, y, shown.w, shown.h);
    gl_.glDisable(GL_DEPTH_TEST);
    gl_.glDisable(GL_BLEND);
    gl_.glDisable(GL_CULL_FACE);
    // Through the game's own vertex shader and vertex layout, as a draw of
    // the picture's texture alone: a driver that compiles on the processor
    // (Mesa's llvmpipe) builds no second vertex and set-up code for it.
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl_.glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof k_cover, k_cover);
    use_program(program_key(true, false, false, k_texture_alone));
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, colour_);
    gl_.glBindSampler(0, present_sampler_);
    gl_.glDrawArrays(GL_TRIANGLES, 0, 3);
    gl_.glFlush();

    // Back to the picture, with GL's state as the recorded draws left it.
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, picture_);
    gl_.glBindSampler(0, sampler_);
    applied_texture_known_ = false;
    if (applied_.z_enable) gl_.glEnable(GL_DEPTH_TEST);
    if (applied_.blend) gl_.glEnable(GL_BLEND);
    if (applied_.cull != HOST_CULL_NONE) gl_.glEnable(GL_CULL_FACE);
}

bool OpenGlDevice::present()
{
    const bool main_window = window_ == as_sdl(host_window());
    // The picture is already there when this frame asked for nothing, or for
    // exactly what the frame on the screen asked for from a clear on.
    bool unchanged = frame_.command_count == 0;
    if (!unchanged) {
        const bool keyed = !frame_.ran;
        const FrameKey key = frame_.whole_key();
        unchanged = keyed && shown_valid_ && frame_.begins_with_clear && key == shown_;
        if (!unchanged) {
            run_recorded();
            shown_ = key;
            shown_valid_ = keyed;
        }
    }
    frame_.begin();
    ++batch_;
    // A picture at rest for a second gives back the memory drawing it (and
    // loading what it shows) let go of, which would stay resident, unused,
    // until the next change; and the depth buffer, when nothing has tested
    // depth since the last clear (a menu after a match, the pause menu).
    if (!unchanged) {
        frames_at_rest_ = 0;
    } else if (++frames_at_rest_ == k_rest_frames) {
        if (depth_ && !depth_drawn_) detach_depth();
        host_return_free_memory();
    }

    std::string shot;
    if (main_window && host_take_screenshot_request(&shot)) {
        std::vector<uint32_t> pixels(size_t(PICTURE_WIDTH) * PICTURE_HEIGHT);
        if (!read_picture(pixels.data()) || !host_write_png(shot, pixels.data(), PICTURE_WIDTH, PICTURE_HEIGHT))
            std::fprintf(stderr, "screenshot: cannot write %s\n", shot.c_str());
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    const bool swap = !unchanged || width != shown_width_ || height != shown_height_ || host_take_window_repaint();
    if (swap) draw_to_window(width, height);
    uint64_t slept = 0;
    if (const uint64_t wait = pacer_.wait_us(real_clock_us(), swap)) {
        const uint64_t before = real_clock_us();
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
        slept = real_clock_us() - before;
    }
    if (swap) {
        SDL_GL_SwapWindow(window_);
        shown_width_ = width;
        shown_height_ = height;
    }
    const uint64_t now = real_clock_us();
    pacer_.shown(now, swap);
    if (main_window) {
        host_clock_frame_shown();
        host_note_frame_shown();
        FrameStats::Second second;
        if (report_frames_ && frame_stats_.frame(now, slept, thread_cpu_us(), &second))
            std::fprintf(stderr, "frames a second: %.1f, frame work median %.2f ms, processor %.2f ms\n",
                         second.frames_per_second, second.work_median_ms, second.cpu_median_ms);
    }
    return true;
}

HostPixelFormat OpenGlDevice::texture_format(int index) const
{
    if (index < 0 || index >= texture_format_count()) return {};
    return k_texture_formats[index];
}

HostTexture* OpenGlDevice::create_texture(uint32_t width, uint32_t height, const HostPixelFormat& format)
{
    const int layout = listed_format(format);
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || layout < 0) return nullptr;
    auto* texture = new GlTexture;
    texture->layout = layout;
    texture->id = next_texture_id_++;
    texture->width = width;
    texture->height = height;
    texture->format = format;
    texture->texels.assign(static_cast<size_t>(width) * height, 0);
    return texture;
}

void OpenGlDevice::write_texture(HostTexture* base, const uint16_t* texels)
{
    auto* texture = static_cast<GlTexture*>(base);
    if (!texture || !texels) return;
    before_texture_change(texture);
    texture->texels.assign(texels, texels + size_t(texture->width) * texture->height);
    texture->on_gl = false;
    ++texture->version;
}

void OpenGlDevice::set_colour_key(HostTexture* base, uint16_t key)
{
    auto* texture = static_cast<GlTexture*>(base);
    if (!texture) return;
    before_texture_change(texture);
    if (texture->on_gl) {
        texture->texels.resize(size_t(texture->width) * texture->height);
        read_gl_texels(texture, texture->texels.data());
    }
    texture->keyed = true;
    texture->key = key;
    texture->on_gl = false;
    ++texture->version;
}

bool OpenGlDevice::read_texture(HostTexture* base, uint16_t* texels)
{
    auto* texture = static_cast<GlTexture*>(base);
    if (!texture || !texels) return false;
    const size_t count = size_t(texture->width) * texture->height;
    if (!texture->on_gl) {
        if (texture->texels.size() != count) return false;
        std::memcpy(texels, texture->texels.data(), count * sizeof(uint16_t));
        return true;
    }
    read_gl_texels(texture, texels);
    return gl_.glGetError() == GL_NO_ERROR;
}

// The texels of a texture already on GL: GL holds them as they were given,
// but for a keyed texel, which is the key.
void OpenGlDevice::read_gl_texels(GlTexture* texture, uint16_t* texels)
{
    const size_t count = size_t(texture->width) * texture->height;
    const GlLayout& layout = k_texture_layouts[texture->layout];
    std::vector<uint8_t> mask;
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 2);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, texture->name);
    gl_.glGetTexImage(GL_TEXTURE_2D, 0, layout.format, layout.type, texels);
    if (texture->keyed) {
        mask.resize(count);
        gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl_.glActiveTexture(GL_TEXTURE1);
        gl_.glBindTexture(GL_TEXTURE_2D, texture->key_mask);
        gl_.glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, mask.data());
        gl_.glActiveTexture(GL_TEXTURE0);
        for (size_t i = 0; i < count; ++i)
            if (mask[i]) texels[i] = texture->key;
    }
    applied_texture_known_ = false;
}

void OpenGlDevice::upload(GlTexture* texture)
{
    const size_t w = texture->width, h = texture->height;
    std::vector<uint8_t> mask;
    if (texture->keyed) {
        // A keyed texel takes the colour of a drawn neighbour: filtering then
        // blends a shape's edge with its own colour, not with the key's.
        const std::vector<uint16_t>& texels = texture->texels;
        const uint16_t alpha = static_cast<uint16_t>(texture->format.alpha_mask);
        mask.resize(texels.size());
        for (size_t i = 0; i < texels.size(); ++i) mask[i] = texels[i] == texture->key ? 255 : 0;
        std::vector<uint16_t> padded(texels);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                const size_t i = y * w + x;
                if (!mask[i]) continue;
                const size_t neighbours[4] = {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i, y > 0 ? i - w : i, y + 1 < h ? i + w : i};
                for (size_t n : neighbours)
                    if (!mask[n]) {
                        padded[i] = static_cast<uint16_t>((texels[i] & alpha) | (texels[n] & ~alpha));
                        break;
                    }
            }
        texture->texels.swap(padded);
        gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (!texture->key_mask) gl_.glGenTextures(1, &texture->key_mask);
        gl_.glActiveTexture(GL_TEXTURE1);
        gl_.glBindTexture(GL_TEXTURE_2D, texture->key_mask);
        gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RED,
                         GL_UNSIGNED_BYTE, mask.data());
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    const GlLayout& layout = k_texture_layouts[texture->layout];
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    if (!texture->name) gl_.glGenTextures(1, &texture->name);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, texture->name);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout.internal), static_cast<GLsizei>(w),
                     static_cast<GLsizei>(h), 0, layout.format, layout.type, texture->texels.data());
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    applied_texture_known_ = false;
    texture->on_gl = true;
    std::vector<uint16_t>().swap(texture->texels);
}

void OpenGlDevice::release_texture(HostTexture* base)
{
    auto* texture = static_cast<GlTexture*>(base);
    if (!texture) return;
    before_texture_change(texture);
    if (texture_ == texture) texture_ = nullptr;
    if (applied_texture_ == texture) applied_texture_known_ = false;
    if (texture->name) gl_.glDeleteTextures(1, &texture->name);
    if (texture->key_mask) gl_.glDeleteTextures(1, &texture->key_mask);
    delete texture;
}

void OpenGlDevice::set_texture(uint32_t stage, HostTexture* base)
{
    if (stage != 0) return;
    texture_ = static_cast<GlTexture*>(base);
}

bool OpenGlDevice::read_picture(uint32_t* pixels)
{
    if (!pixels) return false;
    run_recorded();
    std::vector<uint8_t> rgba(size_t(PICTURE_WIDTH) * PICTURE_HEIGHT * 4);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, picture_);
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.glReadPixels(0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int row = 0; row < PICTURE_HEIGHT; ++row) {
        const uint8_t* src = &rgba[size_t(PICTURE_HEIGHT - 1 - row) * PICTURE_WIDTH * 4];
        for (int x = 0; x < PICTURE_WIDTH; ++x, src += 4)
            pixels[size_t(row) * PICTURE_WIDTH + x] =
                0xFF000000u | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
    }
    return gl_.glGetError() == GL_NO_ERROR;
}

// --- The machine's provider: one primary driver with one hardware device
// that textures in perspective, the 640 x 480 modes and a 16-bit depth format.

class OpenGlProvider final : public HostDisplayProvider {
public:
    int driver_count() const override { return 1; }
    HostDriverDesc driver(int) const override
    {
        HostDriverDesc d{};
        d.has_guid = false;
        std::strcpy(d.description, "Primary Display Driver");
        std::strcpy(d.name, "display");
        d.caps2 = HOST_CAPS2_CANRENDERWINDOWED;
        d.opens = true;
        return d;
    }
    int device_count(int) const override { return 1; }
    HostDeviceDesc device(int, int) const override
    {
        HostDeviceDesc d{};
        static const uint8_t guid[16] = {0x4b, 0x4f, 0x42, 0x39, 0x39, 0x2d, 0x47, 0x4c,
                                         0x2d, 0x48, 0x41, 0x4c, 0x00, 0x00, 0x00, 0x01};
        std::memcpy(d.guid, guid, 16);
        std::strcpy(d.name, "OpenGL Hardware Device");
        d.hardware = {1, HOST_COLOURMODEL_RGB, 0, HOST_TEXCAPS_PERSPECTIVE,
                      HOST_BITDEPTH_16 | HOST_BITDEPTH_32, HOST_BITDEPTH_16};
        return d;
    }
    int mode_count(int) const override { return 2; }
    HostDisplayMode mode(int, int index) const override
    {
        return {uint32_t(PICTURE_WIDTH), uint32_t(PICTURE_HEIGHT), index == 0 ? 16u : 32u};
    }
    HostDisplayMode desktop_mode() const override { return {uint32_t(PICTURE_WIDTH), uint32_t(PICTURE_HEIGHT), 32}; }
    int zbuffer_format_count(int, int) const override { return 1; }
    HostPixelFormat zbuffer_format(int, int, int) const override { return {HOST_PF_ZBUFFER, 16, 0, 0, 0, 0}; }
    HostRenderDevice* create_device(int, int, HostWindow* window, bool) override
    {
        if (!window) return nullptr;
        auto* device = new OpenGlDevice;
        if (!device->open(as_sdl(window))) {
            delete device;
            return nullptr;
        }
        return device;
    }
    void release_device(HostRenderDevice* device) override { delete device; }
};

OpenGlProvider g_machine_provider;
HostDisplayProvider* g_provider = nullptr;

} // namespace

void host_keep_gl_library_loaded()
{
    static bool held = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)held;
}

HostDisplayProvider* host_display_provider() { return g_provider ? g_provider : &g_machine_provider; }
void host_set_display_provider(HostDisplayProvider* provider) { g_provider = provider; }
