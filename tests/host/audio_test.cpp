/*
 * Checks the host sound mixer, periodic timers and real audio output against exact expected
 * results. The mixer tests share a fixture that opens sound in manual output mode, so sound
 * advances only when a test asks for frames, and each test follows the same path: fill a buffer
 * through lock and unlock, set it playing, pull frames and compare samples. The timer tests count
 * callbacks, either from running timers or, in manual mode, from explicit runs. The last test
 * leaves manual mode off and compares what a capture hook receives with the sound that was played.
 */
#include "host/audio.h"
#include "host/host_test_hooks.h"
#include "host/host_sdl.h"
#include "host/periodic_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Fields are channels, bits per sample and rate; at this rate one source frame makes one output
// frame.
const HostSoundFormat MONO16{1, 16, HOST_SOUND_RATE};

class HostAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Manual mode is chosen before opening, and TearDown closes before switching it off, so
        // the mode never changes while sound is open.
        host_sound_set_manual_output(true);
        ASSERT_TRUE(host_sound_open());
    }
    void TearDown() override
    {
        host_sound_close();
        host_sound_set_manual_output(false);
    }
    // Sizes are in bytes, not frames. A lock of the whole buffer from offset 0 does not wrap, so
    // the first piece takes all the data and the second is left alone.
    static HostSoundBuffer* buffer_of(const std::vector<uint8_t>& bytes, HostSoundFormat format = MONO16)
    {
        HostSoundBuffer* b = host_sound_create_buffer(format, static_cast<uint32_t>(bytes.size()));
        void *p1, *p2;
        uint32_t n1, n2;
        EXPECT_EQ(host_sound_lock(b, 0, static_cast<uint32_t>(bytes.size()), &p1, &n1, &p2, &n2), HOST_SOUND_OK);
        std::memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(host_sound_unlock(b, p1, n1, p2, n2), HOST_SOUND_OK);
        return b;
    }
    // Low byte first: -2000 is 0xF830 and becomes 0x30, 0xF8.
    static std::vector<uint8_t> le16(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> out;
        for (int16_t s : samples) out.push_back(static_cast<uint8_t>(s)), out.push_back(static_cast<uint8_t>(s >> 8));
        return out;
    }
    // Each call carries on where the last one stopped, so a test can change buffers between two
    // calls and see the effect from the next frame.
    static std::vector<int16_t> mix(uint32_t frames)
    {
        std::vector<int16_t> out(frames);
        host_sound_mix(out.data(), frames);
        return out;
    }
};

// Both 16-bit extremes stand side by side, so interpolating between them would show an overflow,
// and the small odd value at the end shows which way halves are rounded.
const std::vector<int16_t> SOUND = {1000, -2000, 16000, 32767, -32768, 5};

TEST_F(HostAudio, MixesEachBufferAtItsVolumePanAndFrequency)
{
    // Volume is in hundredths of a decibel, with 0 the loudest, and pan runs from -10000 to 10000.
    struct Case {
        const char* what;
        int32_t volume, pan;
        uint32_t frequency;
        std::vector<int16_t> expected;
    };
    // Results round downwards: half of 32767 is 16383, and at half rate the step between 32767 and
    // -32768 gives -1. The last sample has no successor, so at half rate it is held, giving 5
    // twice. Every list ends with at least one zero frame past the sound, which takes the buffer
    // to its end and lets it stop.
    const Case cases[] = {
        {"as it is", 0, 0, 22050, {1000, -2000, 16000, 32767, -32768, 5, 0}},
        {"-20 dB", -2000, 0, 22050, {100, -201, 1600, 3276, -3277, 0, 0}},
        {"silence at the bottom", -10000, 0, 22050, {0, 0, 0, 0, 0, 0, 0}},
        // The output is mono: one side alone is half the level.
        {"fully right", 0, 10000, 22050, {500, -1000, 8000, 16383, -16384, 2, 0}},
        {"fully left", 0, -10000, 22050, {500, -1000, 8000, 16383, -16384, 2, 0}},
        {"double rate", 0, 0, 44100, {1000, 16000, -32768, 0, 0, 0, 0}},
        {"half rate, in-between samples interpolated", 0, 0, 11025,
         {1000, -500, -2000, 7000, 16000, 24383, 32767, -1, -32768, -16382, 5, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostSoundBuffer* b = buffer_of(le16(SOUND));
        ASSERT_EQ(host_sound_set_volume(b, c.volume), HOST_SOUND_OK);
        ASSERT_EQ(host_sound_set_pan(b, c.pan), HOST_SOUND_OK);
        ASSERT_EQ(host_sound_set_frequency(b, c.frequency), HOST_SOUND_OK);
        ASSERT_EQ(host_sound_play(b, false), HOST_SOUND_OK);
        EXPECT_EQ(mix(static_cast<uint32_t>(c.expected.size())), c.expected);
        // Starts at a value no check accepts, so a status that was never written cannot pass as
        // stopped.
        uint32_t status = 99;
        host_sound_get_status(b, &status);
        EXPECT_EQ(status, 0u) << "a sound played once stops at its end";
        host_sound_release(b);
    }
}

TEST_F(HostAudio, SumsBuffersAndHoldsTheSumToSixteenBits)
{
    HostSoundBuffer* a = buffer_of(le16({30000, -30000, 100}));
    HostSoundBuffer* b = buffer_of(le16({30000, -30000, -300}));
    host_sound_play(a, false);
    host_sound_play(b, false);
    // The sums are 60000, -60000 and -200; the first two are clamped to the range instead of
    // wrapping round.
    EXPECT_EQ(mix(3), (std::vector<int16_t>{32767, -32768, -200}));
}

TEST_F(HostAudio, ReadsEightBitAndStereoSoundsAsMono)
{
    // 8-bit is unsigned around 128; stereo is the mean of the two sides.
    HostSoundBuffer* b = buffer_of({255, 1, 200, 200, 128, 0}, HostSoundFormat{2, 8, HOST_SOUND_RATE});
    host_sound_play(b, false);
    // The first frame is 127 and -127 about the centre, mean 0; the second is 72 * 256 = 18432;
    // the third is the mean of 0 and -32768. The fourth lies past the end.
    EXPECT_EQ(mix(4), (std::vector<int16_t>{0, 18432, -16384, 0}));
}

TEST_F(HostAudio, LoopingBufferWrapsAndKeepsPlaying)
{
    HostSoundBuffer* b = buffer_of(le16({1, 2, 3}));
    host_sound_play(b, true);
    EXPECT_EQ(mix(7), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
    uint32_t status = 0, play = 0;
    host_sound_get_status(b, &status);
    EXPECT_EQ(status, HOST_SOUND_PLAYING | HOST_SOUND_LOOPING);
    host_sound_get_position(b, &play);
    EXPECT_EQ(play, 2u) << "one frame into the next round, in bytes";
}

TEST_F(HostAudio, DuplicateSharesTheSoundButPlaysOnItsOwn)
{
    HostSoundBuffer* a = buffer_of(le16({100, 200, 300, 400}));
    HostSoundBuffer* d = host_sound_duplicate(a);
    ASSERT_NE(d, nullptr);
    host_sound_play(a, false);
    host_sound_play(d, false);
    // Both play from the start together, so each frame is doubled: 100 + 100, then 200 + 200.
    EXPECT_EQ(mix(2), (std::vector<int16_t>{200, 400}));
    host_sound_stop(a);
    EXPECT_EQ(mix(1), (std::vector<int16_t>{300}));

    // What is written through one reaches the other.
    void *p1, *p2;
    // Byte offset 6 is frame 3, the very next one the duplicate will play after three mixed
    // frames.
    uint32_t n1, n2;
    ASSERT_EQ(host_sound_lock(a, 6, 2, &p1, &n1, &p2, &n2), HOST_SOUND_OK);
    std::memcpy(p1, le16({-7}).data(), 2);
    ASSERT_EQ(host_sound_unlock(a, p1, n1, p2, n2), HOST_SOUND_OK);
    EXPECT_EQ(mix(1), (std::vector<int16_t>{-7}));
    EXPECT_EQ(host_sound_buffer_count(), 2u);
}

TEST_F(HostAudio, LockWrapsPastTheEndIntoTheStart)
{
    HostSoundBuffer* b = buffer_of(le16({1, 2, 3, 4}));
    void *p1, *p2;
    uint32_t n1, n2;
    // The buffer holds 8 bytes, so 4 bytes from offset 6 come as two at the end and two at the
    // start.
    ASSERT_EQ(host_sound_lock(b, 6, 4, &p1, &n1, &p2, &n2), HOST_SOUND_OK);
    EXPECT_EQ(n1, 2u);
    EXPECT_EQ(n2, 2u);
    ASSERT_NE(p2, nullptr);
    std::memcpy(p1, le16({40}).data(), 2);
    std::memcpy(p2, le16({10}).data(), 2);
    // A second lock while one is out is refused.
    void *q1, *q2;
    uint32_t m1, m2;
    EXPECT_NE(host_sound_lock(b, 0, 2, &q1, &m1, &q2, &m2), HOST_SOUND_OK);
    ASSERT_EQ(host_sound_unlock(b, p1, n1, p2, n2), HOST_SOUND_OK);
    host_sound_play(b, false);
    EXPECT_EQ(mix(4), (std::vector<int16_t>{10, 2, 3, 40}));
}

TEST_F(HostAudio, RefusesWhatCannotBePlayed)
{
    EXPECT_EQ(host_sound_create_buffer(HostSoundFormat{3, 16, 22050}, 64), nullptr);
    EXPECT_EQ(host_sound_create_buffer(HostSoundFormat{1, 12, 22050}, 64), nullptr);
    EXPECT_EQ(host_sound_create_buffer(HostSoundFormat{1, 16, 0}, 64), nullptr);
    EXPECT_EQ(host_sound_create_buffer(MONO16, 2), nullptr);
    EXPECT_FALSE(host_sound_set_primary_format(HostSoundFormat{2, 16, 44100}));
    EXPECT_TRUE(host_sound_set_primary_format(MONO16));

    HostSoundBuffer* b = buffer_of(le16({1, 2}));
    void *p1, *p2;
    uint32_t n1, n2, status;
    // Offset 4 equals the size of this two-frame buffer, so it is the first one out of range; the
    // same bound applies to the position below.
    EXPECT_NE(host_sound_lock(b, 4, 2, &p1, &n1, &p2, &n2), HOST_SOUND_OK) << "offset past the end";
    EXPECT_NE(host_sound_lock(b, 0, 6, &p1, &n1, &p2, &n2), HOST_SOUND_OK) << "more than the buffer";
    EXPECT_NE(host_sound_set_frequency(b, 99), HOST_SOUND_OK);
    EXPECT_NE(host_sound_set_volume(b, 1), HOST_SOUND_OK);
    EXPECT_NE(host_sound_set_pan(b, -10001), HOST_SOUND_OK);
    EXPECT_NE(host_sound_set_position(b, 4), HOST_SOUND_OK);
    ASSERT_EQ(host_sound_release(b), HOST_SOUND_OK);
    // A released buffer is gone for every call.
    EXPECT_NE(host_sound_get_status(b, &status), HOST_SOUND_OK);
    EXPECT_NE(host_sound_release(b), HOST_SOUND_OK);
    EXPECT_EQ(host_sound_duplicate(b), nullptr);
}

// Waits for the condition, as long as a loaded machine could take (a limit
// for a timer that never runs, not a measure of its pace).
template <class Done> void wait_until(Done done)
{
    // Running out of time is not reported, so callers check their condition again afterwards.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(HostTimer, RunsUntilKilledAndNotAfter)
{
    // Static because a lambda passed as a plain function pointer cannot capture, and therefore
    // reset before use in case the test is repeated in one process.
    static std::atomic<int> calls;
    calls = 0;
    uint32_t id = host_timer_start(5, [](uint32_t, void*) { ++calls; }, nullptr);
    ASSERT_NE(id, 0u);
    wait_until([] { return calls >= 3; });
    host_timer_kill(id);
    // Read after the kill, since a callback may still run between the wait and the kill.
    int seen = calls;
    EXPECT_GE(seen, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, seen) << "no callback runs after kill returns";
}

TEST(HostTimer, CallbackCanKillItsOwnTimer)
{
    static std::atomic<int> calls;
    calls = 0;
    uint32_t id = host_timer_start(
        5,
        [](uint32_t self, void*) {
            // The kill comes from inside the callback, so it must not wait for that callback to
            // finish, or it would wait for itself.
            ++calls;
            host_timer_kill(self);
        },
        nullptr);
    wait_until([] { return calls >= 1; });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, 1);
    host_timer_kill(id); // reaps the stopped thread
}

TEST(HostTimer, ManualTimersRunOnlyWhenAsked)
{
    // A plain int is enough here, as the callbacks run inside host_timer_run_manual on the test's
    // own thread.
    static int calls;
    calls = 0;
    host_sound_set_manual_output(true);
    uint32_t id = host_timer_start(200, [](uint32_t, void*) { ++calls; }, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(calls, 0);
    // Each run calls the timer once whatever its period: two runs back to back give two calls
    // despite the 200 ms.
    host_timer_run_manual();
    host_timer_run_manual();
    EXPECT_EQ(calls, 2);
    host_timer_kill(id);
    host_timer_run_manual();
    EXPECT_EQ(calls, 2);
    host_sound_set_manual_output(false);
}

// The real output (the dummy device when headless) carries the sound, sample
// for sample, to the capture hook.
TEST(HostAudioDevice, PlaysThroughTheDevice)
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned. The variable is put back
    // before the assertion on opening, so a failure there does not leave it changed.
    std::string saved = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool opened = host_sound_open();
    if (driver)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(opened);
    static std::mutex m;
    static std::vector<int16_t> heard;
    heard.clear();
    host_sound_set_capture(
        [](const int16_t* frames, uint32_t count, void*) {
            // The hook may run on the audio thread, so the lock guards the samples heard.
            std::lock_guard<std::mutex> lock(m);
            heard.insert(heard.end(), frames, frames + count);
        },
        nullptr);
    std::vector<int16_t> sound(2000);
    // A ramp from 1 to 2000 has no zeros and no repeats, so the first 1 heard marks the start of
    // the sound after any leading silence.
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int16_t>(i + 1);
    HostSoundBuffer* b = host_sound_create_buffer(MONO16, 4000);
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(host_sound_lock(b, 0, 4000, &p1, &n1, &p2, &n2), HOST_SOUND_OK);
    std::memcpy(p1, sound.data(), 4000);
    host_sound_unlock(b, p1, n1, p2, n2);
    host_sound_play(b, false);
    wait_until([b] {
        uint32_t status = 1;
        host_sound_get_status(b, &status);
        return status == 0;
    });
    // The hook is removed and the device closed before the samples are examined.
    host_sound_set_capture(nullptr, nullptr);
    host_sound_close();
    std::lock_guard<std::mutex> lock(m);
    auto first = std::find(heard.begin(), heard.end(), int16_t{1});
    ASSERT_NE(first, heard.end());
    // Guarantees a full 2000 samples from the start found, without which the comparison would read
    // past the end.
    ASSERT_GE(heard.end() - first, 2000);
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), first));
}

} // namespace
