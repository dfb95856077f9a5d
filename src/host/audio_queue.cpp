/*
 * Plays PCM by pushing it into an SDL device opened without a callback. A caller opens the device
 * with a format, puts data, may watch the number of bytes still waiting, and drains before closing
 * if the tail is to be heard. One mutex guards the device and its figures; drain releases it
 * between polls, so other threads can still put or close.
 */
#include "host/audio_queue.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

std::mutex g_mutex;
SDL_AudioDeviceID g_device = 0;
bool g_system = false;
uint32_t g_rate = 0, g_framebytes = 0, g_buffer_frames = 0; // of the open device

} // namespace

bool host_audio_queue_init()
{
    std::lock_guard<std::mutex> hold(g_mutex);
    if (g_system) return true;
    g_system = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return g_system;
}

bool host_audio_queue_open(uint32_t rate, int bits, int channels)
{
    std::lock_guard<std::mutex> hold(g_mutex);
    if (g_device) {
        SDL_CloseAudioDevice(g_device);
        g_device = 0;
    }
    // SDL counts subsystem starts, so g_system keeps this to one; it stays up when the device is
    // closed.
    if (!g_system && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    g_system = true;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 512;
    want.callback = nullptr; // queue mode
    SDL_AudioSpec have{};
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!g_device) return false;
    g_rate = rate;
    g_framebytes = static_cast<uint32_t>(bits / 8 * channels);
    g_buffer_frames = have.samples;
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void host_audio_queue_close()
{
    std::lock_guard<std::mutex> hold(g_mutex);
    if (g_device) SDL_CloseAudioDevice(g_device);
    g_device = 0;
    g_rate = g_framebytes = g_buffer_frames = 0;
}

bool host_audio_queue_isopen()
{
    std::lock_guard<std::mutex> hold(g_mutex);
    return g_device != 0;
}

uint32_t host_audio_queue_bytes()
{
    std::lock_guard<std::mutex> hold(g_mutex);
    return g_device ? SDL_GetQueuedAudioSize(g_device) : 0;
}

// SDL copies the data into its queue, so the caller may reuse its memory at once.
bool host_audio_queue_put(const void* data, uint32_t bytes)
{
    std::lock_guard<std::mutex> hold(g_mutex);
    return g_device && SDL_QueueAudio(g_device, data, bytes) == 0;
}

void host_audio_queue_drain()
{
    uint32_t queued, rate, framebytes, buffer;
    {
        std::lock_guard<std::mutex> hold(g_mutex);
        if (!g_device || !g_rate || !g_framebytes) return;
        queued = SDL_GetQueuedAudioSize(g_device);
        // Copied out because a close during the wait zeroes the shared values, and the rate is
        // still a divisor below.
        rate = g_rate, framebytes = g_framebytes, buffer = g_buffer_frames;
    }
    // What is queued, then the device's buffer the last of it went into, and
    // a little over for a device that runs late.
    const uint64_t frames = queued / framebytes + 2ull * buffer;
    // With 11025 frames queued at 22050 Hz and a 512-frame buffer, that is 12049 frames, or 596439
    // microseconds with the margin. The limit keeps a stalled device from blocking the caller for
    // good.
    const uint64_t limit_us = frames * 1000000 / rate + 50000;
    const uint64_t start = host_audio_clock_us();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(g_mutex);
            if (!g_device || SDL_GetQueuedAudioSize(g_device) == 0) break;
        }
        if (host_audio_clock_us() - start >= limit_us) return;
        SDL_Delay(1);
    }
    // The queue is empty; the device still plays the buffer it took last.
    SDL_Delay(static_cast<Uint32>(uint64_t{buffer} * 1000 / rate + 1));
}

uint64_t host_audio_clock_us()
{
    using namespace std::chrono;
    // A steady clock, so changes to the system time cannot stretch or cut short the drain.
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
