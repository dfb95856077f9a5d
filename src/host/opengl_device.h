// The OpenGL device's record and what its files share: GL's functions, the textures, the draw
// state, the recorded frame and the device's class. For the host's own files only.
#pragma once

#include "host/render_device.h"
#include "host/frame_pacer.h"
#include "host/host_sdl.h"

#include <SDL.h>
#include <GL/glcorearb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace opengl_device {

// GL's functions, loaded through SDL by load_gl: alike on a desktop context and on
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

bool load_gl(GlFunctions& gl);

// The fragment program a draw needs, as a key of its choices.
uint32_t program_key(bool textured, bool keyed, bool flat, const uint32_t* stage);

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

inline void add_to_key(KeyMaker& k, const FrameCommand& c, const HostTLVertex* vertices)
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

// Draws and clears are recorded and run on GL when the frame is shown (or
// earlier, when a texture they use changes or the picture is read). A frame
// that asks for exactly what the frame on the screen asked for is neither
// drawn nor swapped again: a menu at rest costs almost nothing.
class OpenGlDevice final : public HostRenderDevice {
public:
    ~OpenGlDevice() override;
    bool open(SDL_Window* window);
    // After an open that failed: the bytes of the picture GL was refused
    // memory for, or 0 when it failed for another reason.
    uint64_t memory_refused() const { return memory_refused_; }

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
    uint64_t memory_refused_ = 0;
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

} // namespace opengl_device
