/*
 * Takes sound samples through their whole life, from a memory image, a WAV file or a sample file
 * to playing, voice control and freeing, and compares the mixed output with known numbers or with
 * a reference buffer. PCM goes into a buffer when installed; ADPCM stays packed and is decoded
 * when played into one of a shared set of entries, which another slot may take once it stops
 * sounding. Sound moves on only as a test mixes frames, so the position of each voice can be
 * counted. Slots, entries and the buffer count are global, and the tests check that freeing brings
 * them back to empty.
 */
#include "sound_fixtures.h"
#include "host/host_test_hooks.h"

#include "platform/files.h"
#include "platform/settings_targets.h"

#include <cstdlib>
#include <cstring>

namespace samples_test {
namespace {

using namespace fixtures;

// Channels, bits and rate, in that order. It matches most of the images built here, so a reference
// buffer in this format runs at the sample's own rate.
const HostSoundFormat MONO16{1, 16, 22050};
constexpr uint8_t PCM16 = SAMPLE_16BIT;
constexpr uint8_t ADPCM16 = SAMPLE_16BIT | SAMPLE_ADPCM;

// Time as the tests set it. A play notes its start time, and those times decide which voice is cut
// when none is free.
uint32_t g_now = 0;
uint32_t fake_clock() { return g_now; }

// Slot -1 takes the first free slot. The tag is fixed at 7, which the tests look for in the slot
// afterwards.
int32_t install(const std::vector<uint8_t>& image, int32_t slot = -1)
{
    return install_sample(image.data(), static_cast<uint32_t>(image.size()), slot, 7);
}

// Each byte holds two 4-bit codes, so the output has twice as many samples as the input has bytes,
// and the count handed to the decoder is in samples.
std::vector<int16_t> decoded(const std::vector<uint8_t>& adpcm)
{
    std::vector<int16_t> out(adpcm.size() * 2);
    decode_adpcm(adpcm.data(), out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

TEST(VolumeTable, HundredthsOfADecibelFromQuietestToFull)
{
    // This test has no fixture to set up the sound, so it does so itself: manual output is chosen
    // before the sound starts and put back after it is shut down.
    host_sound_set_manual_output(true);
    ASSERT_EQ(init_direct_sound(), 0);
    // The steps are nearly even, about 39 each: 2461 over the first 63, 2460 over the next 63, and
    // 40 for the last.
    EXPECT_EQ(volume_table[0], -4961);
    EXPECT_EQ(volume_table[63], -2500);
    EXPECT_EQ(volume_table[126], -40);
    EXPECT_EQ(volume_table[127], 0);
    for (int i = 1; i < 128; ++i) EXPECT_GT(volume_table[i], volume_table[i - 1]) << i;
    shutdown_direct_sound();
    host_sound_set_manual_output(false);
}

TEST(DecodeAdpcm, KnownVectors)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        uint32_t count;
        std::vector<int16_t> expected;
    };
    // In the last case 0xF0 starts with code 15, which is 7 with the sign bit: -(7 + 3 + 1) gives
    // -11 and moves the index to 8. There the step is 16, so the 0 code adds 16 >> 3 = 2 and gives
    // -9.
    const Case cases[] = {
        // 7: 0 + 7 + 3 + 1 = 11, index to 8; 0: 16 >> 3 = 2; 0: 14 >> 3 = 1; 8: -(13 >> 3).
        {"high nibble first, step taken before the index moves", {0x70, 0x08}, 4, {11, 13, 14, 13}},
        {"an odd count stops after a high nibble", {0x70, 0x08}, 3, {11, 13, 14, 0}},
        {"down, then a zero nibble adds", {0xF0}, 2, {-11, -9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with 0 to show a decoder that writes past its count: with a count of 3 the fourth
        // sample must stay 0 and not become 13.
        std::vector<int16_t> out(c.expected.size(), 0);
        decode_adpcm(c.in.data(), out.data(), c.count);
        EXPECT_EQ(out, c.expected);
    }
    // Held at both ends; the index stays in the table.
    std::vector<uint8_t> up(60, 0x77), down(60, 0xFF);
    // The index climbs 8 a code, so the 120 codes here reach the end of the step table after
    // eleven and then go on pushing against both limits.
    EXPECT_EQ(decoded(up).back(), 32767);
    EXPECT_EQ(decoded(down).back(), -32768);
    // Every call starts again from predictor 0 and index 0.
    EXPECT_EQ(decoded({0x70, 0x08}), decoded({0x70, 0x08}));
    EXPECT_EQ(decoded({0x70})[0], 11);
}

class Samples : public SoundTest {};

// The arguments of play_sample are slot, voice (-1 picks one), frequency (0 keeps the buffer's),
// volume, pan (0 keeps it) and whether to loop.
TEST_F(Samples, PlaysAnInstalledSampleSampleForSample)
{
    std::vector<int16_t> sound = ramp(300);
    int32_t slot = install(sample_image(22050, PCM16, pcm16(sound)));
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(sample_slots[slot].tag, 7u);
    // Volume 0 plays at full volume.
    EXPECT_EQ(play_sample(slot, -1, 0, 0, 0, 0), 0);
    // Ten frames more than the sound has, so that its end is heard too: frame 305 must be silent.
    std::vector<int16_t> out = mix(310);
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), out.begin()));
    EXPECT_EQ(out[305], 0);
}

TEST_F(Samples, VolumeFrequencyAndPanReachTheVoice)
{
    const std::vector<uint8_t> bytes = pcm16(ramp(200, -3000, 29));
    const int32_t slot = install(sample_image(22050, PCM16, bytes));
    struct Case {
        const char* what;
        std::function<void()> play;
        HostSoundFormat format;
        int32_t volume, pan;
        uint32_t frequency;
    };
    // The cases share one slot and voice 0, and what one sets on the voice is still there for the
    // next, so their order matters. For the low byte, 256 + 63 is 0x13F, which leaves 63 and so
    // -2500.
    const Case cases[] = {
        {"volume 63", [&] { play_sample(slot, 0, 0, 63, 0, 0); }, MONO16, -2500, 0, 22050},
        {"volume above 127 is full", [&] { play_sample(slot, 0, 0, 200, 0, 0); }, MONO16, 0, 0, 22050},
        {"volume is its low byte", [&] { play_sample(slot, 0, 0, 256 + 63, 0, 0); }, MONO16, -2500, 0, 22050},
        {"set volume 0 is the quietest",
         [&] {
             // Played with volume 0 the sample would be at full volume; the quietest table entry,
             // -4961, is reached only by setting the volume afterwards.
             play_sample(slot, 0, 0, 127, 0, 0);
             set_sample_volume(slot, 0, 0);
         },
         MONO16, -4961, 0, 22050},
        {"frequency 50 plays at 100", [&] { play_sample(slot, 0, 50, 127, 0, 0); }, MONO16, 0, 0, 100},
        {"frequency 0 keeps the buffer's",
         [&] {
             set_sample_frequency(slot, 0, 44100);
             play_sample(slot, 0, 0, 127, 0, 0);
         },
         MONO16, 0, 0, 44100},
        {"frequency above the top is held", [&] { play_sample(slot, 0, 200000, 127, 0, 0); }, MONO16, 0, 0, 100000},
        {"pan 0 keeps the pan",
         [&] {
             // This call takes hundredths of a decibel, -10000 being fully left, unlike the pan of
             // play_sample. The pan stays on the voice, so a case added after this one would start
             // with it.
             set_sample_pan(slot, 0, -10000);
             // The frequency is given outright because the case before left the voice at 100000,
             // which 0 would keep.
             play_sample(slot, 0, 22050, 127, 0, 0);
         },
         MONO16, 0, -10000, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.play();
        std::vector<int16_t> got = mix(220);
        // The voice must be silent before the reference is heard, as both go into the same mix. At
        // frequency 100 the 220 frames cover about one of the 200 samples, so it would still be
        // sounding.
        stop_sample(slot);
        HostSoundBuffer* o = oracle(bytes, c.format, c.volume, c.pan);
        host_sound_set_frequency(o, c.frequency);
        EXPECT_EQ(got, hear_oracle(o, 220));
    }
}

TEST_F(Samples, PanChangesSidesAtSixtyFour)
{
    const std::vector<uint8_t> bytes = pcm16(std::vector<int16_t>(50, 20000));
    const int32_t slot = install(sample_image(22050, PCM16, bytes));
    // All the samples are 20000, so a single frame shows the level. The lowest pan tried is 1,
    // because 0 would keep the pan of the play before.
    auto level = [&](uint32_t pan) {
        play_sample(slot, 0, 0, 127, pan, 0);
        return mix(1)[0];
    };
    // Far to either side is quiet on the mono output; near the middle loud.
    EXPECT_LT(level(1), 11000);
    EXPECT_LT(level(127), 11000);
    EXPECT_GT(level(63), 19000);
    EXPECT_GT(level(64), 19000);
    EXPECT_EQ(level(200), level(127)) << "held to 127";
}

TEST_F(Samples, AFourthPlayCutsTheVoiceStartedFirst)
{
    // With a clock set by hand, each start time is known and two plays share one only where the
    // test wants it.
    host_set_clock(fake_clock);
    const std::vector<int16_t> sound = ramp(400);
    const int32_t slot = install(sample_image(22050, PCM16, pcm16(sound)));
    int32_t voices[3];
    for (int i = 0; i < 3; ++i) {
        // The voices start at 100, 200 and 300. As 10 frames are mixed after each, they end up 30,
        // 20 and 10 frames in.
        g_now = 100 * (i + 1);
        voices[i] = play_sample(slot, -1, 0, 127, 0, 1);
        mix(10);
    }
    EXPECT_EQ(voices[0], 0);
    EXPECT_EQ(voices[1], 1);
    EXPECT_EQ(voices[2], 2);
    g_now = 400;
    EXPECT_EQ(play_sample(slot, -1, 0, 127, 0, 1), 0);
    // Voice 0 starts again; 1 and 2 are 20 and 10 frames in.
    EXPECT_EQ(mix(1)[0], sound[0] + sound[20] + sound[10]);
    g_now = 500;
    EXPECT_EQ(play_sample(slot, -1, 0, 127, 0, 1), 1) << "now voice 1 is the oldest";

    // Equal start times: the lowest voice.
    for (int i = 0; i < 3; ++i) sample_slots[slot].voice_start[i] = 50;
    EXPECT_EQ(play_sample(slot, -1, 0, 127, 0, 1), 0);
    // A free voice is taken before any is cut.
    host_sound_stop(sample_slots[slot].voice[2]);
    // By age alone voice 1 would be cut, since its start time of 50 is the earliest among the
    // voices still sounding.
    EXPECT_EQ(play_sample(slot, -1, 0, 127, 0, 0), 2);
}

// Installing makes the buffer of voice 0 only; voices 1 and 2 get theirs when first played. A
// request for voice 2 must therefore make the buffer and not fail for want of one.
TEST_F(Samples, AGivenVoiceWithoutABufferIsMadeNotMissed)
{
    const std::vector<int16_t> sound = ramp(50);
    const int32_t slot = install(sample_image(22050, PCM16, pcm16(sound)));
    EXPECT_EQ(play_sample(slot, 2, 0, 127, 0, 0), 2);
    EXPECT_EQ(mix(1)[0], sound[0]);
    EXPECT_EQ(play_sample(slot, 3, 0, 127, 0, 0), -1) << "no such voice";
}

TEST_F(Samples, AdpcmSampleIsDecodedWhenPlayed)
{
    const std::vector<uint8_t> adpcm = {0x70, 0x08, 0x31, 0x9A, 0x44, 0x0C, 0x25, 0x77};
    const int32_t slot = install(sample_image(22050, ADPCM16, adpcm));
    EXPECT_EQ(sample_slots[slot].voice[0], nullptr) << "nothing decoded until played";
    EXPECT_EQ(play_sample(slot, -1, 0, 127, 0, 0), 0);
    std::vector<int16_t> want = decoded(adpcm);
    // The 8 bytes decode to 16 samples; the seventeenth frame is the silence after the end.
    want.push_back(0);
    EXPECT_EQ(mix(17), want);
    EXPECT_EQ(decoded_entries[sample_slots[slot].decoded_entry].owner, slot);
}

TEST_F(Samples, AllDecodedEntriesSoundingLeavesNothingToPlay)
{
    std::vector<uint8_t> adpcm(16, 0x11);
    // One slot more than there are entries, hence the <=. Installing takes no entry, so all of
    // them fit.
    for (int32_t slot = 0; slot <= DECODED_ENTRY_COUNT; ++slot) install(sample_image(22050, ADPCM16, adpcm), slot);
    // Looped, so that no entry falls free by itself. Played in order from an empty table, slot 5
    // gets entry 5, which the checks below rely on.
    for (int32_t slot = 0; slot < DECODED_ENTRY_COUNT; ++slot) ASSERT_EQ(play_sample(slot, -1, 0, 127, 0, 1), 0);
    EXPECT_EQ(play_sample(DECODED_ENTRY_COUNT, -1, 0, 127, 0, 0), -1);
    // Once one of them stops, its entry is taken.
    stop_sample(5);
    EXPECT_EQ(play_sample(DECODED_ENTRY_COUNT, -1, 0, 127, 0, 0), 0);
    EXPECT_EQ(sample_slots[DECODED_ENTRY_COUNT].decoded_entry, 5);
    // The old owner's link is cleared when its entry is taken; left at 5, it would lead slot 5 to
    // another sample's sound.
    EXPECT_EQ(sample_slots[5].decoded_entry, -1);
}

// A slot whose decoded entry was taken over must neither play the new
// owner's sound nor free it.
TEST_F(Samples, ATakenDecodedEntryLeavesItsOldOwner)
{
    const std::vector<uint8_t> a = {0x31, 0x31, 0x31, 0x31}, b = {0x13, 0x9B, 0x13, 0x9B, 0x13, 0x9B};
    const int32_t slot_a = install(sample_image(22050, ADPCM16, a));
    const int32_t slot_b = install(sample_image(22050, ADPCM16, b));
    play_sample(slot_a, -1, 0, 127, 0, 0);
    mix(20); // a has ended
    play_sample(slot_b, -1, 0, 127, 0, 1);
    EXPECT_EQ(sample_slots[slot_b].decoded_entry, 0) << "a's stopped entry is taken";

    // Entry 0 now belongs to b and is sounding, so a has to be decoded again into another entry.
    // Both start from their first sample in the next mix, a with 8 samples and b with 12.
    play_sample(slot_a, -1, 0, 127, 0, 0);
    const std::vector<int16_t> da = decoded(a), db = decoded(b);
    std::vector<int16_t> out = mix(8);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], da[i] + db[i % db.size()]) << i;

    free_sample(slot_a);
    out = mix(12);
    // b is 8 frames in, so the first 4 frames here finish its loop and the fifth is its first
    // sample again.
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], db[(8 + i) % db.size()]) << "b plays on, " << i;
    EXPECT_EQ(host_sound_buffer_count(), 2u) << "b's decoded sound and its voice";
    free_sample(slot_b);
    EXPECT_EQ(host_sound_buffer_count(), 0u);
}

TEST_F(Samples, ImageByteCountIsCheckedAgainstTheImage)
{
    const int32_t kept = install(sample_image(22050, PCM16, pcm16(ramp(8))), 3);
    std::vector<uint8_t> longer_than_image = sample_image(22050, PCM16, pcm16(ramp(8)));
    // The image starts with its byte count, lowest byte first. The 8 samples take 16 bytes, so 17
    // claims one too many; below, a 1 in the second byte adds 256 to 3.
    longer_than_image[0] = 17;
    std::vector<uint8_t> adpcm_too_long = sample_image(22050, ADPCM16, {1, 2, 3});
    adpcm_too_long[1] = 1; // 259 bytes claimed
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    const Case cases[] = {
        {"count past the end", longer_than_image},
        {"ADPCM count past the end", adpcm_too_long},
        {"shorter than its header", {4, 0, 0, 0, 0x22}},
        {"nothing in it", sample_image(22050, PCM16, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad image is aimed at a slot already in use, so the checks must all come before the
        // old sample is freed. Otherwise a refused image would cost the slot its sound.
        expect_fatal(216, "install_sample", [&] { install(c.image, kept); });
        EXPECT_NE(sample_slots[kept].voice[0], nullptr) << "the slot is left as it was";
        EXPECT_EQ(host_sound_buffer_count(), 1u);
    }
}

TEST_F(Samples, LoadsAWavFile)
{
    const std::vector<uint8_t> data = {10, 50, 128, 200, 255, 0, 90};
    write_file("bounce.wav", kit_wav(1, 11025, 8, data));
    const int32_t slot = load_sample("bounce.wav", -1, 2);
    ASSERT_EQ(slot, 0);
    play_sample(slot, -1, 0, 127, 0, 0);
    // The 7 samples at 11025 Hz last 14 frames at the output's 22050, so 16 frames take in the end
    // as well.
    std::vector<int16_t> got = mix(16);
    EXPECT_EQ(got, hear_oracle(oracle(data, HostSoundFormat{1, 8, 11025}, 0), 16));

    // A given slot is freed first.
    EXPECT_EQ(load_sample("bounce.wav", slot, 2), slot);
    // A second buffer here would mean that the first sample was replaced without being released.
    EXPECT_EQ(host_sound_buffer_count(), 1u);
}

// The codes tell the failures apart: 215 for a file that is missing or is no WAVE file, 216 for
// one whose sound cannot be used, and 217 for a bad slot.
TEST_F(Samples, LoadFailuresAreFatal)
{
    write_file("adpcm.wav", wav_non_pcm(kit_wav(1, 22050, 16, {1, 2, 3, 4}), 17, 0));
    write_file("broken.wav", {'R', 'I', 'F', 'F', 1, 0, 0, 0});
    write_file("empty.wav", {});
    write_file("no_sound.wav", kit_wav(1, 22050, 16, {}));

    expect_fatal(215, "missing.wav", [] { load_sample("missing.wav", -1, 0); });
    expect_fatal(215, "broken.wav", [] { load_sample("broken.wav", -1, 0); });
    std::vector<uint8_t> cut = kit_wav(1, 22050, 16, {1, 2, 3, 4, 5, 6});
    cut.resize(cut.size() / 2);
    write_file("cut.wav", cut);
    expect_fatal(215, "cut.wav (" + quoted_path(data_file_on_disk("cut.wav")) + ")\nnot a RIFF WAVE file", [] { load_sample("cut.wav", -1, 0); });
    expect_fatal(215, "empty.wav", [] { load_sample("empty.wav", -1, 0); });
    expect_fatal(216, "load_sample", [] { load_sample("adpcm.wav", -1, 0); });
    expect_fatal(216, "load_sample", [] { load_sample("no_sound.wav", -1, 0); }); // no buffer of no bytes
    // This file would fail with 216 in a good slot, so 217 shows that the slot is checked before
    // the format.
    expect_fatal(217, "load_sample", [] { load_sample("adpcm.wav", SAMPLE_SLOT_COUNT, 0); });
}

TEST_F(Samples, SlotsRunOut)
{
    const std::vector<uint8_t> image = sample_image(22050, PCM16, pcm16(ramp(4)));
    for (int32_t i = 0; i < SAMPLE_SLOT_COUNT; ++i) ASSERT_EQ(install(image), i);
    expect_fatal(217, "", [&] { install(image); });
    // With every slot taken, the one just freed is the only one that can be found.
    free_sample(200);
    EXPECT_EQ(first_free_sample_slot(), 200);
}

TEST_F(Samples, MissingSamplesAndVoices)
{
    // Nothing is installed yet, so slot 4 is empty. Playing or setting a missing sample is fatal,
    // while stopping or freeing a slot number out of range, as further down, does nothing.
    expect_fatal(218, "play_sample", [] { play_sample(4, -1, 0, 127, 0, 0); });
    expect_fatal(218, "set_sample_volume", [] { set_sample_volume(4, 0, 100); });
    expect_fatal(218, "set_sample_frequency", [] { set_sample_frequency(-1, 0, 100); });
    const int32_t slot = install(sample_image(22050, PCM16, pcm16(ramp(4))));
    // Voices outside 0..2, or not made yet, are left alone.
    set_sample_volume(slot, 5, 10);
    set_sample_pan(slot, 1, 100);
    stop_sample(SAMPLE_SLOT_COUNT);
    free_sample(-3);
    // Still only voice 0: setting the pan of voice 1 did not make a buffer for it.
    EXPECT_EQ(host_sound_buffer_count(), 1u);
}

TEST_F(Samples, FreeSampleReportsAFailedStatusAsItself)
{
    const int32_t slot = install(sample_image(22050, PCM16, pcm16(ramp(4))));
    host_sound_release(sample_slots[slot].voice[0]); // behind the slot's back
    expect_fatal(215, "free_sample", [&] { free_sample(slot); });
    // The slot still points to the buffer released above; clearing it keeps later cleanup from
    // releasing that buffer again.
    sample_slots[slot].voice[0] = nullptr;
}

TEST_F(Samples, FreeingReleasesEveryBufferAndBlock)
{
    const int32_t pcm = install(sample_image(22050, PCM16, pcm16(ramp(40))));
    const int32_t adpcm = install(sample_image(22050, ADPCM16, {1, 2, 3, 4}));
    for (int i = 0; i < 3; ++i) play_sample(pcm, -1, 0, 127, 0, 1), play_sample(adpcm, -1, 0, 127, 0, 1);
    // Three voices for the PCM sample, three for the ADPCM one, and the decoded sound those three
    // were made from.
    EXPECT_EQ(host_sound_buffer_count(), 7u);
    free_sample(pcm);
    free_sample(adpcm);
    EXPECT_EQ(host_sound_buffer_count(), 0u);
    EXPECT_EQ(first_free_sample_slot(), 0);
    EXPECT_EQ(sample_slots[adpcm].adpcm_data, nullptr);
    EXPECT_EQ(decoded_entries[0].owner, -1);
    EXPECT_EQ(mix(4), std::vector<int16_t>(4, 0));
}

// A sample kept in its file sounds as the same image installed from memory,
// whether the image is the whole file or lies inside a larger one.
TEST_F(Samples, ASampleKeptInItsFileSoundsAsTheImageInstalled)
{
    const std::vector<uint8_t> adpcm = {0x70, 0x08, 0x31, 0x9A, 0x44, 0x0C, 0x25, 0x77, 0x13, 0x9B};
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        std::vector<uint8_t> before, after; // the file's other bytes
    };
    // The offsets of 13 and 3 are odd, so the image must be found at any byte of the file, and the
    // bytes around it must not be heard.
    const Case cases[] = {
        {"ADPCM, the whole file", sample_image(22050, ADPCM16, adpcm), {}, {}},
        {"ADPCM inside a file", sample_image(11025, ADPCM16, adpcm), std::vector<uint8_t>(13, 0x5A), {9, 9, 9}},
        {"PCM inside a file", sample_image(22050, PCM16, pcm16(ramp(12))), {1, 2, 3}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = c.before;
        file.insert(file.end(), c.image.begin(), c.image.end());
        file.insert(file.end(), c.after.begin(), c.after.end());
        write_file("voice.dat", file);
        const int32_t kept = install(c.image);
        const int32_t from_file =
            install_sample_file("voice.dat", static_cast<uint32_t>(c.before.size()), static_cast<uint32_t>(c.image.size()), -1, 7);
        ASSERT_GE(from_file, 0);
        EXPECT_EQ(sample_slots[from_file].tag, 7u);
        // Byte 6 of an image holds its flags, which decide whether the slot keeps the file open to
        // later reading or is done with it.
        if (c.image[6] & SAMPLE_ADPCM) {
            EXPECT_NE(sample_slots[from_file].adpcm_file, nullptr) << "the sound stays in its file";
            EXPECT_EQ(std::memcmp(sample_slots[from_file].adpcm_data, c.image.data(), SAMPLE_IMAGE_HEADER), 0);
        } else {
            EXPECT_EQ(sample_slots[from_file].adpcm_file, nullptr) << "a PCM buffer is its sound";
        }
        // The longest is 10 bytes, or 20 samples, which last 40 frames at 11025 Hz. The first
        // sound is thus over before the second is played into the same output.
        const uint32_t frames = 64; // longer than any of them at 11,025 Hz
        ASSERT_EQ(play_sample(kept, -1, 0, 127, 0, 0), 0);
        const std::vector<int16_t> want = mix(frames);
        ASSERT_EQ(play_sample(from_file, -1, 0, 127, 0, 0), 0);
        EXPECT_EQ(mix(frames), want);
        // Two silent outputs would also be equal, so this makes sure that something was heard.
        EXPECT_NE(want, std::vector<int16_t>(frames, 0));
        free_sample(kept);
        free_sample(from_file);
        EXPECT_EQ(sample_slots[from_file].adpcm_file, nullptr);
        EXPECT_EQ(host_sound_buffer_count(), 0u);
    }
}

// Its decoded sound given to another sample, a file's sample is read and
// decoded again for its next play, and sounds the same.
TEST_F(Samples, AFileSampleIsReadAgainAfterItsDecodedSoundWasTaken)
{
    const std::vector<uint8_t> a = {0x31, 0x9A, 0x44, 0x0C}, b = {0x13, 0x9B, 0x13, 0x9B};
    write_file("a.lka", sample_image(22050, ADPCM16, a));
    const int32_t slot_a = load_sample_image_file("test", "a.lka", -1, 7, nullptr);
    const int32_t slot_b = install(sample_image(22050, ADPCM16, b));
    play_sample(slot_a, -1, 0, 127, 0, 0);
    const std::vector<int16_t> first = mix(10);
    // The 4 bytes give 8 samples; the other 2 frames mixed let the sound end, which frees its
    // entry for b.
    EXPECT_EQ(std::vector<int16_t>(first.begin(), first.begin() + 8), decoded(a));
    play_sample(slot_b, -1, 0, 127, 0, 0);
    mix(10);
    ASSERT_EQ(sample_slots[slot_a].decoded_entry, -1) << "b took a's stopped entry";
    play_sample(slot_a, -1, 0, 127, 0, 0);
    EXPECT_EQ(mix(10), first);
}

// A file that no longer holds the sound plays nothing and says why; the
// game goes on.
TEST_F(Samples, AFileSampleWhoseFileWentPlaysNothing)
{
    const std::vector<uint8_t> image = sample_image(22050, ADPCM16, {0x70, 0x08, 0x31, 0x9A});
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"removed", [&] { fs::remove(dir / "gone.lka"); }},
        {"cut short", [&] { write_file("gone.lka", std::vector<uint8_t>(image.begin(), image.end() - 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("gone.lka", image);
        uint32_t bytes = 0;
        const int32_t slot = load_sample_image_file("test", "gone.lka", -1, 7, &bytes);
        // The count handed back is of the sound alone, 4 bytes, without the 8-byte header.
        EXPECT_EQ(bytes, 4u);
        // The file is spoiled only after it was loaded, so the failure comes at the play, which
        // has to read the sound again. It returns -1 there and is not fatal.
        c.spoil();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(play_sample(slot, -1, 0, 127, 0, 0), -1);
        int16_t out[8] = {};
        EXPECT_FALSE(decode_sample_sound(slot, 4, out));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(quoted_path(data_file_on_disk("gone.lka"))), std::string::npos) << said;
        EXPECT_NE(said.find("can no longer be read"), std::string::npos) << said;
        EXPECT_EQ(mix(4), std::vector<int16_t>(4, 0));
        free_sample(slot);
        EXPECT_EQ(host_sound_buffer_count(), 0u);
        EXPECT_EQ(first_free_sample_slot(), 0);
    }
}

TEST_F(Samples, DecodesASlotsSoundForTheCaller)
{
    const std::vector<uint8_t> adpcm = {0x70, 0x08, 0x31, 0x9A};
    write_file("p.lka", sample_image(22050, ADPCM16, adpcm));
    const int32_t in_memory = install(sample_image(22050, ADPCM16, adpcm));
    const int32_t in_file = load_sample_image_file("test", "p.lka", -1, 7, nullptr);
    const int32_t pcm = install(sample_image(22050, PCM16, pcm16(ramp(4))));
    for (int32_t slot : {in_memory, in_file}) {
        std::vector<int16_t> out(8, 0);
        // The count is in pairs of samples, one pair to an ADPCM byte: 3 gives 6 samples, the
        // sound's 4 bytes allow up to 4, and 5 is refused.
        EXPECT_TRUE(decode_sample_sound(slot, 3, out.data())) << slot;
        const std::vector<int16_t> all = decoded(adpcm);
        EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 6), std::vector<int16_t>(all.begin(), all.begin() + 6));
        EXPECT_EQ(out[6], 0) << "no more than asked";
        EXPECT_FALSE(decode_sample_sound(slot, 5, out.data())) << "longer than the sound";
    }
    int16_t out[2] = {};
    // A PCM slot has no packed sound to decode, so it is refused just as an empty slot is.
    EXPECT_FALSE(decode_sample_sound(pcm, 1, out));
    EXPECT_FALSE(decode_sample_sound(SAMPLE_SLOT_COUNT - 1, 1, out)) << "an empty slot";
}

// A sample file is checked as an image is.
TEST_F(Samples, SampleFilesAreCheckedAsImagesAre)
{
    std::vector<uint8_t> too_long = sample_image(22050, ADPCM16, {1, 2, 3});
    too_long[1] = 1;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason;
    };
    const Case cases[] = {
        {"count past the end", too_long, "run past the 3 it holds"},
        {"shorter than its header", {4, 0, 0, 0, 0x22}, "fewer than its 8-byte header"},
        {"nothing in it", sample_image(22050, ADPCM16, {}), "holds no sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("bad.lka", c.file);
        // The same bad file is reported in two ways: the loader ends with 202 and puts its
        // caller's name first, while install_sample_file ends with 216 under its own name.
        expect_fatal(202, std::string("loader: bad.lka (") + quoted_path(data_file_on_disk("bad.lka")) + ")\nthe sample",
                     [] { load_sample_image_file("loader", "bad.lka", -1, 7, nullptr); });
        expect_fatal(216, "install_sample_file: bad.lka",
                     [&] { install_sample_file("bad.lka", 0, static_cast<uint32_t>(c.file.size()), -1, 7); });
        EXPECT_EQ(first_free_sample_slot(), 0) << "no slot taken";
    }
    expect_fatal(196, "missing.lka", [] { load_sample_image_file("loader", "missing.lka", -1, 7, nullptr); });
}

TEST(NoSoundDevice, EverySampleCallDoesNothing)
{
    // SDL takes the audio driver's name from this variable, and with a name it does not know no
    // device can be opened.
    ScopedEnv no_device("SDL_AUDIODRIVER", "no_such_driver");
    EXPECT_EQ(init_direct_sound(), 1);
    EXPECT_EQ(sound_available, 0u);
    EXPECT_EQ(play_sample(0, -1, 0, 127, 77, 0), -1) << "no voice, not the pan";
    // With sound available a missing file is fatal; without it the call returns -1 before that
    // matters, so the game can run silent.
    EXPECT_EQ(load_sample("anything.wav", -1, 0), -1);
    EXPECT_EQ(install_sample_file("anything.lka", 0, 100, -1, 0), -1);
    set_sample_volume(0, 0, 10);
    stop_sample(0);
    free_sample(0);
    EXPECT_NE(open_stream_wav("anything.wav"), 0);
    shutdown_direct_sound();
}

TEST(SoundSettings, ReachTheLevelsTheGameReads)
{
    // The three switches come first, then the three volumes in the same order. 0x1FF is cut to
    // 0xFF and not held to 127, the top of the volume table.
    apply_sound_settings(1, 0, 1, 100, 0x1FF, 127);
    EXPECT_EQ(active_sound_levels.commentary, 1u);
    EXPECT_EQ(active_sound_levels.sfx, 0u);
    EXPECT_EQ(active_sound_levels.crowd, 1u);
    EXPECT_EQ(active_sound_levels.commentary_volume, 100);
    EXPECT_EQ(active_sound_levels.sfx_volume, 0xFF) << "the low byte";
    EXPECT_EQ(active_sound_levels.crowd_volume, 127);
}

} // namespace
} // namespace samples_test
