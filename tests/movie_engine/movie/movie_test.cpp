/*
 * Plays small generated movies through play_movie and stream_movie and checks the figures left in
 * moviestats, the sound that reaches the output device and the draw calls sent to the graphics
 * device. The helpers build a movie as a byte vector, so a test can join, cut or damage its chunks
 * before the fixture writes it to a temporary directory. The fixture swaps the player's clock for
 * one that moves when it is read, and HeardMovies adds a sound device that counts frames instead
 * of playing them. These hooks and counters are globals, so each fixture sets them up before a
 * test and puts them back after it.
 */
#include "movie_engine/movie/movie.h"
#include "host/quoted.h"

#include "movie_engine/cmn/libtest.h"
#include "host/host_test_hooks.h"
#include "lib/mad_write.h"
#include "movie_engine/mix/outlib.h"
#include "movie_engine/win/grfreq.h"
#include "movie_engine/win/mainwindow.h"
#include "movie_engine/win/tempdir.h"
#include "movie_engine/win/wind.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {

// The picture is flat: every luma sample is level and both chroma planes are zero. All three
// planes have w * h entries, chroma included.
KitMoviePicture shade(int32_t w, int32_t h, double level)
{
    KitMoviePicture p;
    p.width = w, p.height = h;
    size_t n = static_cast<size_t>(w) * h;
    p.y.assign(n, level), p.cb.assign(n, 0), p.cr.assign(n, 0);
    return p;
}

// Frame i has luma i * 4 - 40, so frames differ in brightness and can be told apart. Sound is
// 22050 / 15 = 1470 samples a frame, 14,700 for ten frames, all at the constant 1000, so that none
// of it can be mistaken for silence.
std::vector<uint8_t> movie(int frames, bool sound, int32_t w = 32, int32_t h = 32, uint32_t compression = 0)
{
    KitMovie m;
    for (int i = 0; i < frames; ++i) m.frames.push_back(shade(w, h, i * 4 - 40));
    m.compression = compression;
    if (sound) m.sound.assign(22050 * frames / 15, 1000);
    return kit_mad(m);
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The caller must make sure that four bytes exist at the offset, as nothing is checked here. The
// top byte is widened to unsigned before the shift, because a byte of 0x80 or more would otherwise
// reach the sign bit of an int.
uint32_t le32_at(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// Shared by both clocks below and set to zero by the fixture before each test.
uint32_t clock_now = 0;
// Each reading moves time on by 20, so the movie's time depends on how often the player asks and
// not on the speed of the machine.
uint32_t step_clock()
{
    return clock_now += 20;
}
// The number of decoded frames after which Esc is pressed; a negative value means no key press is
// waiting.
int escape_after = -1;
// The player reads the clock while a movie runs, which gives the test a place to act in the middle
// of play. The key press is disarmed as soon as it is sent, so that later readings do not send it
// again.
uint32_t escaping_clock()
{
    if (moviestats.decoded >= escape_after && escape_after >= 0) {
        sendwinmessage(WM_KEYDOWN, 1u | 1u << 16, 0, 0);
        escape_after = -1;
    }
    return clock_now += 20;
}

class Movies : public ::testing::Test {
protected:
    void SetUp() override
    {
        NEEDS_A_DISPLAY();
        resetmovie();
        clock_now = 0;
        setmovieclock(step_clock);
    }
    void TearDown() override { resetmovie(); }
    // Each call writes the same m.mad, so a test may play several movies in turn. The result is 1
    // for a file that could be opened, even when its contents are refused, and 0 for a missing
    // one.
    int32_t play(const std::vector<uint8_t>& bytes)
    {
        return play_movie(dir.write("m.mad", bytes).c_str(), nullptr, 1, 0, 0);
    }
    // Runs body with the movie's hardware output recorded: the libraries up
    // (a first movie brings them), the row tables the tiles' drawing window
    // needs and a 640 x 480 display.
    template <typename Body> void withtiles(Body body)
    {
        ASSERT_EQ(play(movie(1, false)), 1);
        RecordingDevice device;
        setmoviedevice(&device);
        // Row tables that were already there are left alone: they are made here only if missing,
        // and freed at the end only if they were made here.
        const bool rows = rowspaceready();
        if (!rows) {
            ASSERT_EQ(initrow(), 1);
        }
        const DisplayInfo saved = displayinfo;
        // The tests' expected positions are worked out from this display size, so it must not
        // depend on the real one.
        displayinfo.width = 640, displayinfo.height = 480;
        // A failed ASSERT in a body that is a lambda returns from that lambda alone, so the lines
        // below still restore the display and detach the device.
        body(device);
        displayinfo = saved;
        // The device is a local object, so the player must let go of it before this function ends.
        setmoviedevice(nullptr);
        if (!rows) freerowspace();
    }
    TempDir dir;
};

TEST(MovieLevels, TheClockChoosesTheLevel)
{
    struct Case { uint64_t hz; bool intel, file2; MovieLevel want; };
    // The clock speeds sit on either side of a limit: 132999999 and 133000000 must give different
    // levels, and so must 233000000 and 233000001 when file2 is set. Cut to 32 bits, 4400000000
    // would become 105032704, which lies below the lowest limit and would choose the lowest level
    // instead of 3.
    const Case cases[] = {
        {132999999, true, false, {1, 1, 0}},  {133000000, true, false, {2, 0, 0}},
        {200000000, true, false, {3, 0, 0}},  {233000001, true, true, {0, 0, 1}},
        {233000000, true, true, {3, 0, 0}},   {165999999, false, false, {1, 1, 0}},
        {233000000, false, false, {3, 0, 0}}, {266000001, false, true, {0, 0, 1}},
        {4400000000ull, true, false, {3, 0, 0}}, // past 32 bits
    };
    for (const Case& c : cases) {
        MovieLevel l = choosemovielevel(c.hz, c.intel, c.file2);
        EXPECT_EQ(l.level, c.want.level) << c.hz;
        EXPECT_EQ(l.dropdelta, c.want.dropdelta) << c.hz;
        EXPECT_EQ(l.usefile2, c.want.usefile2) << c.hz;
    }
}

TEST_F(Movies, AKitMoviePlaysEveryKeyFrameAndGivesTheDisplayBack)
{
    ASSERT_EQ(play(movie(10, true)), 1);
    EXPECT_EQ(moviestats.width, 32);
    EXPECT_EQ(moviestats.height, 32);
    EXPECT_EQ(moviestats.decoded, 10);
    // The number shown depends on timing, so one is enough here, while the number decoded must be
    // exact.
    EXPECT_GE(moviestats.shown, 1);
    EXPECT_GE(moviestats.soundid, 0) << "the sound plays through the sound library";
    EXPECT_EQ(moviestats.escaped, 0);
    EXPECT_NE(graphicsstate(), 7);
    // A second movie in the same process plays the same way.
    ASSERT_EQ(play(movie(3, false)), 1);
    EXPECT_EQ(moviestats.decoded, 3);
}

// The sound library's output taken as it is put out, in real time as the
// device would take it: the frames of it that carry the movie's sound.
struct Heard {
    // Guards the two fields below, since the device's functions may be called on another thread
    // than the test that reads the count.
    std::mutex mutex;
    int channels = 0;
    int64_t sounding = 0; // frames not silent
};
Heard g_heard;
// The entries are plain function pointers, so the lambdas capture nothing and keep their state in
// g_heard.
const SndOutputDevice heard_device = {
    [] { return true; },
    [](uint32_t, int bits, int channels) {
        std::lock_guard<std::mutex> hold(g_heard.mutex);
        g_heard.channels = channels;
        // Other sample sizes are refused, because the counting below reads the data as 16-bit
        // samples.
        return bits == 16;
    },
    [] {},
    [] { return 0u; },
    [](const void* data, uint32_t n) {
        std::lock_guard<std::mutex> hold(g_heard.mutex);
        const auto* samples = static_cast<const int16_t*>(data);
        // One channel is assumed until a format has been set, which also keeps the division below
        // from dividing by zero.
        const int channels = g_heard.channels ? g_heard.channels : 1;
        // n is in bytes: 4096 bytes of stereo are 2048 samples, or 1024 frames. A frame is judged
        // by its first channel alone.
        for (uint32_t f = 0; f < n / 2 / channels; ++f)
            if (samples[f * channels] != 0) ++g_heard.sounding;
        return true;
    },
    [] {
        using namespace std::chrono;
        // Real time in microseconds, unlike the stepped clock that drives the pictures.
        return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    },
    nullptr,
};
class HeardMovies : public Movies {
protected:
    void SetUp() override
    {
        Movies::SetUp();
        sndsetoutputdevice(&heard_device);
    }
    void TearDown() override
    {
        // The counting device is detached first, before the base fixture resets the movie.
        sndsetoutputdevice(nullptr);
        Movies::TearDown();
    }
    int64_t heard()
    {
        std::lock_guard<std::mutex> hold(g_heard.mutex);
        return g_heard.sounding;
    }
    // The count runs on from one movie to the next, so it must be cleared before each play that is
    // measured. The channel number stays as it was last set.
    void forget()
    {
        std::lock_guard<std::mutex> hold(g_heard.mutex);
        g_heard.sounding = 0;
    }
};

// 10 frames at 15 a second: 666 ms, 14,700 frames of sound at 22,050 Hz,
// heard whole however late the machine lets the player look at its status
// (the last it saw says at most that much).
constexpr int64_t TEN_FRAMES_SOUND = 22050 * 10 / 15;

TEST_F(HeardMovies, ItsSoundPlaysToTheEndPlainOrCompressed)
{
    for (uint32_t compression : {0u, 7u}) {
        SCOPED_TRACE(compression);
        forget();
        ASSERT_EQ(play(movie(10, true, 32, 32, compression)), 1);
        EXPECT_GE(moviestats.soundid, 0);
        // The margin of 256 frames on each side accepts 14,444 to 14,956 frames. The limit on
        // soundplayed is 14,700 / 22,050 s, or 666.7 ms, rounded up.
        EXPECT_GE(heard(), TEN_FRAMES_SOUND - 256);
        EXPECT_LE(heard(), TEN_FRAMES_SOUND + 256);
        EXPECT_LE(moviestats.soundplayed, 667);
    }
}

TEST_F(HeardMovies, AHeaderClaimingMoreSoundThanTheMovieHoldsDoesNotHoldItsEnd)
{
    std::vector<uint8_t> bytes = movie(10, true);
    const std::vector<uint8_t> honest = kit_mad_sound_header(22050, 1, 0, 22050 * 10 / 15);
    const std::vector<uint8_t> claims = kit_mad_sound_header(22050, 1, 0, 22050 * 10);
    // The honest header is found by its bytes and overwritten where it stands, so no chunk moves.
    // The new one claims 220,500 samples, while the movie still carries 14,700.
    auto at = std::search(bytes.begin(), bytes.end(), honest.begin(), honest.end());
    ASSERT_NE(at, bytes.end());
    std::copy(claims.begin(), claims.end(), at);
    const std::vector<uint8_t> end = kit_mad_sound_end();
    // Makes sure that the last 8 bytes really are the end chunk before the second variant cuts
    // them off.
    ASSERT_TRUE(std::equal(end.begin(), end.end(), bytes.end() - 8));
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 8);
    // as_const gives both pointers the same type, which the braced list needs in order to be
    // deduced.
    for (const std::vector<uint8_t>* file : {&std::as_const(bytes), &cut}) {
        SCOPED_TRACE(file == &cut ? "and no end chunk" : "with its end chunk");
        Deadline deadline(300, "a movie whose sound header claims ten seconds");
        forget();
        ASSERT_EQ(play(*file), 1);
        EXPECT_GE(moviestats.soundid, 0);
        EXPECT_GE(heard(), TEN_FRAMES_SOUND - 256);
        EXPECT_LE(heard(), TEN_FRAMES_SOUND + 256) << "no more than the 10 frames' sound is heard";
        EXPECT_LE(moviestats.soundplayed, 667);
    }
}

TEST_F(Movies, SoundThatFillsTheStreamWithoutASoundLibraryDoesNotStallThePictures)
{
    // More sound than the movie's 1 MiB stream holds, between the first
    // picture and the rest: with nobody to play it, it must be thrown away.
    std::vector<int16_t> samples(30000, 500);
    std::vector<uint8_t> data(samples.size() * 2);
    std::memcpy(data.data(), samples.data(), data.size());
    // The header promises all 600,000 samples at once; the loop then adds them as 20 chunks of
    // 60,000 bytes, 1,200,000 bytes in all against the 1,048,576 of the stream.
    std::vector<uint8_t> bytes = join({movie(1, false), kit_mad_sound_header(22050, 1, 0, 30000 * 20)});
    for (int i = 0; i < 20; ++i)
        bytes = join({bytes, kit_mad_sound_data(30000, data)});
    bytes = join({bytes, movie(5, false), kit_mad_sound_end()});
    ASSERT_GT(bytes.size(), 1u << 20);
    AbortCatcher aborts;
    snddllregister("vtcsnd.dll", nullptr, 0); // the outside library is missing
    {
        Deadline deadline(300, "a movie whose sound fills its stream");
        EXPECT_EQ(play(bytes), 1);
    }
    // Undoes the registration above, so that later tests find the sound library again.
    snddllreset();
    EXPECT_TRUE(aborts.saw("iSNDloaddll - COULDN'T LOAD/FIND VTCSND.DLL."));
    EXPECT_EQ(moviestats.soundid, -1);
    // One picture before the sound and five after it: the later five are reached only if the sound
    // has been got out of the way.
    EXPECT_EQ(moviestats.decoded, 6);
}

TEST_F(Movies, EscEndsTheMovie)
{
    // The key goes out at the first clock reading after two frames are decoded. The test asks for
    // fewer than 40 frames and not for exactly two, since more may be decoded before the key is
    // noticed.
    escape_after = 2;
    setmovieclock(escaping_clock);
    ASSERT_EQ(play(movie(40, true)), 1);
    EXPECT_EQ(moviestats.escaped, 1);
    EXPECT_LT(moviestats.decoded, 40);
}

TEST_F(Movies, PicturesTheBuffersCannotHoldPlayNothing)
{
    // Each movie the player cannot show is named with the reason, and the
    // game goes on without it.
    struct Case {
        std::vector<uint8_t> bytes;
        std::string says;
    };
    std::vector<Case> cases;
    // Each size breaks one rule: 40 and 24 are not multiples of 16, 656 and 496 are multiples but
    // exceed 640 and 480, and -16 is a multiple but negative.
    for (auto [w, h] : {std::pair{40, 32}, {32, 24}, {656, 32}, {32, 496}, {-16, 32}})
        cases.push_back({kit_mad_video_chunk("MADk", 65536 * 66, w, h, 8, {0, 0}),
                         "its picture is " + std::to_string(w) + " x " + std::to_string(h) +
                             ", not whole 16-pixel blocks within 640 x 480"});
    cases.push_back({{'M', 'A', 'D', 'k', 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     "its first video chunk holds 16 bytes, fewer than its 24-byte header"});
    cases.push_back({{'S', 'C', 'H', 'l', 8, 0, 0, 0, 'X', 'Y', 'Z', 'W', 8, 0, 0, 0}, "the file holds no video chunk"});
    // Damaged files the stream itself would end the game on, unnamed.
    cases.push_back({std::vector<uint8_t>(4096, 0), "its chunk at byte 0 claims 0 bytes, not 8 to "});
    std::vector<uint8_t> damaged = movie(3, false);
    // A chunk starts with a 4-byte type and a 4-byte size that counts the whole chunk, so the
    // first chunk's size is also the offset of the second.
    const size_t second = le32_at(damaged, 4);
    // Byte 6 of a chunk is the third byte of its little-endian size, so 0x40 there stands for
    // 0x400000, far past the end of the file.
    damaged[second + 6] = 0x40; // the second chunk claims 4 MiB more
    cases.push_back({damaged, "its chunk at byte " + std::to_string(second) + " claims "});
    std::vector<uint8_t> reserved = movie(2, false);
    // Only the four type bytes are overwritten; the size stays valid, so the type alone is the
    // reason for refusing the chunk.
    std::fill_n(reserved.begin() + static_cast<long>(le32_at(reserved, 4)), 4, 0xFF);
    cases.push_back({reserved, "its chunk at byte " + std::to_string(le32_at(reserved, 4)) +
                                   " has the type 4294967295, which the stream keeps for itself"});
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        ASSERT_EQ(play(c.bytes), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the given text.
        EXPECT_EQ(said.rfind("stream_movie: " + host_quoted_path(dir.path("m.mad")) + "\n" + c.says, 0), 0u) << said;
        EXPECT_TRUE(said.ends_with("; it is not played\n")) << said;
        EXPECT_EQ(moviestats.decoded, 0) << c.says;
    }
    // A file that cannot be found is told apart from one that is refused: it returns 0, not 1.
    EXPECT_EQ(play_movie(dir.path("missing.mad").c_str(), nullptr, 1, 0, 0), 0);
}

TEST_F(Movies, AFrameTooShortForItsHeaderIsDroppedUnread)
{
    // Its quantiser would lie past the chunk: it is skipped like a late frame.
    for (const char* type : {"MADe", "MADk"}) {
        // The chunk is its type and size alone, 8 bytes, with no picture header behind them.
        const std::vector<uint8_t> stub = {uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]), uint8_t(type[3]),
                                           8, 0, 0, 0};
        const std::vector<uint8_t> first = movie(1, false), second = movie(1, false);
        ASSERT_EQ(play(join({first, stub, second})), 1);
        EXPECT_EQ(moviestats.decoded, 2) << type;
        EXPECT_EQ(moviestats.skipped, 1) << type;
    }
}

TEST_F(Movies, DeltaFramesBeforeTheFirstKeyFrameAreSkipped)
{
    KitMadBits copy;
    // A 32 x 32 picture has four 16-pixel blocks. Each gets a set bit, two zero bits for no
    // motion, and six zero bits, one for each of its four luma and two chroma parts, which leave
    // the copy unchanged.
    for (int m = 0; m < 4; ++m) copy.put(1, 1), copy.put(0, 2), copy.put(0, 6);
    std::vector<uint8_t> bytes = kit_mad_video_chunk("MADm", 65536 * 66, 32, 32, 8, copy.bytes());
    std::vector<uint8_t> rest = movie(2, false);
    std::vector<uint8_t> delta = kit_mad_video_chunk("MADm", 65536 * 66, 32, 32, 8, copy.bytes());
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    bytes.insert(bytes.end(), delta.begin(), delta.end());
    ASSERT_EQ(play(bytes), 1);
    // The leading delta has no picture to copy from and is skipped, while the same delta after the
    // key frames is decoded.
    EXPECT_EQ(moviestats.skipped, 1);
    EXPECT_EQ(moviestats.decoded, 3) << "two key frames and the delta after them";
}

TEST_F(Movies, HardwareOutputDrawsEachTileAsATexturedQuad)
{
    withtiles([&](RecordingDevice& device) {
        const std::string file = dir.write("tiles.mad", movie(3, false, 96, 80));
        const struct {
            int32_t level;
            // The 96 x 80 picture is centred on 640 x 480: (640 - 96) / 2 = 272 and (480 - 80) / 2
            // = 200. At level 1 it is drawn doubled, as 192 x 160, which gives 224 and 160 and
            // tiles of 128.
            float left, top, size;
        } cases[] = {{0, 272, 200, 64}, {1, 224, 160, 128}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.level);
            // Clears the calls recorded for the previous level, as the counts below are for one
            // movie.
            device.forget();
            int32_t drop = 0;
            ASSERT_EQ(stream_movie(file.c_str(), &drop, 1, c.level, 0), 1);
            EXPECT_EQ(device.of_kind(RecordedCall::CREATE_TEXTURE).size(), 4u) << "2 x 2 tiles for 96 x 80";
            auto draws = device.of_kind(RecordedCall::DRAW);
            ASSERT_GE(draws.size(), 4u);
            EXPECT_EQ(draws.size() % 4, 0u);
            // Four quads make one picture, so the draws must agree with the player's own count of
            // pictures shown.
            EXPECT_EQ(draws.size() / 4, size_t(moviestats.shown));
            // The first frame's four quads: whole tiles, then the trimmed column and row.
            const float scale = c.size / 64;
            // The right column is 32 of 64 texels wide and the bottom row 16 of 64 high, hence 0.5
            // and 0.25. At level 1 the right column runs from 352 to 416, which is 224 + 192.
            const struct {
                float x0, y0, x1, y1, u, v;
            } want[4] = {{c.left, c.top, c.left + c.size, c.top + c.size, 1, 1},
                         {c.left + c.size, c.top, c.left + c.size + 32 * scale, c.top + c.size, 0.5f, 1},
                         {c.left, c.top + c.size, c.left + c.size, c.top + c.size + 16 * scale, 1, 0.25f},
                         {c.left + c.size, c.top + c.size, c.left + c.size + 32 * scale,
                          c.top + c.size + 16 * scale, 0.5f, 0.25f}};
            for (int i = 0; i < 4; ++i) {
                const auto& v = draws[size_t(i)].vertices;
                ASSERT_EQ(v.size(), 4u);
                // Vertices 0 and 2 are opposite corners, top left and bottom right, and so fix the
                // whole rectangle.
                EXPECT_FLOAT_EQ(v[0].x, want[i].x0) << i;
                EXPECT_FLOAT_EQ(v[0].y, want[i].y0) << i;
                EXPECT_FLOAT_EQ(v[2].x, want[i].x1) << i;
                EXPECT_FLOAT_EQ(v[2].y, want[i].y1) << i;
                EXPECT_FLOAT_EQ(v[2].u, want[i].u) << i;
                EXPECT_FLOAT_EQ(v[2].v, want[i].v) << i;
                EXPECT_FLOAT_EQ(v[0].z, 0.99998474f);
                EXPECT_FLOAT_EQ(v[0].rhw, 1.5259022e-05f);
                EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
            }
            // A flat picture: every tile holds the same colour inside the picture.
            auto writes = device.of_kind(RecordedCall::WRITE_TEXTURE);
            ASSERT_GE(writes.size(), 4u);
            const uint16_t grey = writes[0].texels[0];
            // Textures are 64 texels wide, so 31 is the last picture column of a right-hand tile,
            // 15 * 64 the start of the last picture row of a bottom tile, and 15 * 64 + 31 the
            // picture's last corner.
            EXPECT_EQ(writes[1].texels[31], grey);
            EXPECT_EQ(writes[2].texels[15 * 64], grey);
            EXPECT_EQ(writes[3].texels[15 * 64 + 31], grey);
            EXPECT_EQ(device.live_textures, 0) << "every texture released";
        }
    });
}

TEST_F(Movies, DeltaFramesThatEmptyTheFreeBuffersNeverTakeTheReference)
{
    // A key frame, then frames that are never references, each the key frame
    // copied a step brighter: all of them must look alike. One decoded into
    // the reference's own buffer would brighten every frame after it.
    KitMadBits brighter;
    for (int m = 0; m < 4; ++m) {
        brighter.put(1, 1), brighter.put(0, 2); // every block copied, no motion
        for (int b = 0; b < 4; ++b)
            brighter.put(0b10, 2), brighter.put(15, 4); // luma + 16
        brighter.put(0, 2);                             // chroma as it was
    }
    std::vector<uint8_t> bytes = movie(1, false);
    // Five fill the pre-roll behind the key frame; the sixth finds only the
    // key frame's buffer free once it has been shown.
    for (int i = 0; i < 12; ++i)
        bytes = join({bytes, kit_mad_video_chunk("MADe", 0, 32, 32, 8, brighter.bytes())});
    const std::string file = dir.write("deltas.mad", bytes);
    withtiles([&](RecordingDevice& device) {
        int32_t drop = 0;
        ASSERT_EQ(stream_movie(file.c_str(), &drop, 1, 0, 0), 1);
        EXPECT_EQ(moviestats.decoded, 13);
        EXPECT_EQ(moviestats.dropped, 0);
        // The set keeps one entry for each different first texel. A copy made from an already
        // brightened picture would add a third value.
        std::set<uint16_t> looks;
        for (const auto& w : device.of_kind(RecordedCall::WRITE_TEXTURE))
            looks.insert(w.texels[0]);
        EXPECT_EQ(looks.size(), 2u) << "the key frame and its brighter copies, nothing brighter still";
    });
}

} // namespace
