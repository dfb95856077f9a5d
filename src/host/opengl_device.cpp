// The 3D device over OpenGL 3.3 core: a 640 x 480 picture in a framebuffer
// object, drawn with one small shader pair that takes pre-transformed
// vertices, and shown letterboxed (4:3 kept) on the window by the same pair
// drawing the picture's texture over it.
// This file: the device opened and closed, the picture shown on the window and paced, the picture
// read back, and the machine's provider of the device; the other services are in opengl_*.cpp.
#include "host/opengl_device.h"
#include "host/file_util.h"
#include "host/host_test_hooks.h"
#include "host/quoted.h"
#include "host/process.h"
#include "host/window.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <time.h>

namespace opengl_device {

namespace {

// The picture's own texture drawn alone, to show it scaled.
const uint32_t k_texture_alone[6] = {HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT,
                                     HOST_TOP_SELECTARG1, HOST_TA_TEXTURE, HOST_TA_CURRENT};

// One triangle covering the viewport, in the picture's pixels as the
// vertex shader takes them (its half-pixel shift undone, so the corners fall
// exactly on the viewport's): the picture's texture rows as they lie in it.
constexpr float k_shift = 0.5f - 1.0f / 256.0f;
const HostTLVertex k_cover[3] = {
    {-k_shift, PICTURE_HEIGHT - k_shift, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0.0f, 0.0f},
    {2 * PICTURE_WIDTH - k_shift, PICTURE_HEIGHT - k_shift, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 2.0f, 0.0f},
    {-k_shift, -PICTURE_HEIGHT - k_shift, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0.0f, 2.0f},
};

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
        memory_refused_ = 0;
        auto* device = new OpenGlDevice;
        if (!device->open(as_sdl(window))) {
            memory_refused_ = device->memory_refused();
            delete device;
            return nullptr;
        }
        return device;
    }
    uint64_t memory_refused() const override { return memory_refused_; }
    void release_device(HostRenderDevice* device) override { delete device; }

private:
    uint64_t memory_refused_ = 0;
};

OpenGlProvider g_machine_provider;
HostDisplayProvider* g_provider = nullptr;

} // namespace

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
    // A driver refused the memory for the picture has no room for it: the
    // device is there, the memory is not (said as memory, not as a device).
    if (gl_.glGetError() == GL_OUT_OF_MEMORY) {
        memory_refused_ = uint64_t(PICTURE_WIDTH) * PICTURE_HEIGHT * 4;
        std::fprintf(stderr, "OpenGL picture buffer (%d x %d): %llu bytes: %s\n", PICTURE_WIDTH, PICTURE_HEIGHT,
                     static_cast<unsigned long long>(memory_refused_), std::strerror(ENOMEM));
        return false;
    }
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

// Draws the picture into the window's back buffer and has the driver start
// on it at once: one that draws on its own threads (Mesa's llvmpipe) then
// finishes the frame and this copy while the pacer sleeps, and the swap
// after the sleep finds them done.
void OpenGlDevice::draw_to_window(int width, int height)
{
    const bool main_window = window_ == as_sdl(host_window());
    // On the main window the picture keeps its 4:3 shape, centred.
    HostRect shown = main_window ? host_picture_rect_in(width, height) : HostRect{0, 0, width, height};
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
        if (!read_picture(pixels.data()))
            std::fprintf(stderr, "screenshot: %s: the picture could not be read back; none is written\n",
                         host_quoted_path(shot).c_str());
        else if (!host_write_png(shot, pixels.data(), PICTURE_WIDTH, PICTURE_HEIGHT))
            std::fprintf(stderr, "screenshot: cannot write %s: %s\n", host_quoted_path(shot).c_str(),
                         host_save_error_text(errno, shot).c_str());
    }
    int width = 0, height = 0;
    host_window_drawable_size(as_host(window_), &width, &height);
    // Any picture shown answers the window's call to be shown again: taken
    // only when nothing else called for a swap, a call left over from before
    // a new picture would show the next unchanged one again, for nothing.
    const bool repaint = host_take_window_repaint();
    const bool swap = !unchanged || width != shown_width_ || height != shown_height_ || repaint;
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

} // namespace opengl_device

using opengl_device::g_machine_provider;
using opengl_device::g_provider;

void host_keep_gl_library_loaded()
{
    static bool held = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)held;
}

HostDisplayProvider* host_display_provider() { return g_provider ? g_provider : &g_machine_provider; }
void host_set_display_provider(HostDisplayProvider* provider) { g_provider = provider; }
