// Match effects and the crowd, heard through the mixed output.
#include "platform/sound_fixtures.h"

#include "display/match_sound.h"
#include "platform/files.h"
#include "match/match_records.h"

#include <numeric>

namespace match_sound_test {
namespace {

using namespace fixtures;

// A sample image of a constant level: easy to tell apart in the mix.
std::vector<uint8_t> level_image(int16_t level, size_t n = 2000)
{
    // By default 2000 samples of 16 bits make 4000 bytes of sound, the figure the message about a
    // cut file quotes.
    return sample_image(22050, SAMPLE_16BIT, pcm16(std::vector<int16_t>(n, level)));
}

// Absolute values are summed, so a negative level counts as much as a positive one and zero means
// true silence. The int64_t start value sets the width of the sum.
int64_t energy(const std::vector<int16_t>& v)
{
    return std::accumulate(v.begin(), v.end(), int64_t{0}, [](int64_t a, int16_t s) { return a + std::abs(s); });
}

// The base fixture is set up first and torn down last, and the match's sounds are let go in
// between. The effect files are written here but not loaded, so a test can change a file or a
// setting before it calls load_match_effects or start_crowd_loops.
class MatchSoundTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        clear_game_state_block();
        reset_match_sound();
        match_globals.ticks_last_frame = 1;
        match_globals.pending_cut_state = -1;
        active_sound_levels = ActiveSoundLevels{1, 1, 1, 127, 127, 127};
        fs::create_directories(dir / "KOB99_SFX");
        // Effects 14 to 16 are written at a positive level and 17 and 18 at a negative one, so the
        // sign of the mixed output tells a cheer from a boo.
        for (int id = 0; id < MATCH_EFFECT_COUNT; ++id)
            write_file(std::string("KOB99_SFX/") + match_effects[id].file + ".LKA",
                       level_image(id >= 14 && id <= 16 ? 8000 : (id == 17 || id == 18 ? -8000 : 3000)));
        write_file("KOB99_SFX/CROWD.WAV", kit_wav_mono16(22050, std::vector<int16_t>(4000, 500)));
    }
    void TearDown() override
    {
        stop_crowd_loops();
        free_match_effects();
        reset_match_sound();
        clear_game_state_block();
        SoundTest::TearDown();
    }
};

// An effect whose sample does not fit its file is named with the fault and
// not heard; the others are.
TEST_F(MatchSoundTest, AnEffectCutShortIsNamedAndNotHeard)
{
    std::vector<uint8_t> cut = level_image(3000);
    // Two bytes are one sample: the header still promises 4000 bytes and 3998 remain.
    cut.resize(cut.size() - 2);
    write_file(std::string("KOB99_SFX/") + match_effects[5].file + ".LKA", cut);
    reset_missing_data_files();
    testing::internal::CaptureStderr();
    // One unusable file does not fail the loading as a whole. Its effect is left with the sound
    // number -1 while its neighbour gets a real one.
    EXPECT_EQ(load_match_effects(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("KOB99_SFX\\") + match_effects[5].file + ".LKA (" +
                  quoted_path((dir / "KOB99_SFX" / (std::string(match_effects[5].file) + ".LKA")).string()) +
                  ") cannot be used: the sample's 4000 bytes of sound run past the 3998 it holds; this sound effect is "
                  "not heard.\n");
    EXPECT_EQ(match_effects[5].sound, -1);
    EXPECT_GE(match_effects[4].sound, 0);
    reset_missing_data_files();
}

TEST_F(MatchSoundTest, EffectsSwitchedOffLoadNothing)
{
    active_sound_levels.sfx = 0;
    EXPECT_EQ(load_match_effects(), 0);
    // Playing an effect that was not loaded must be accepted and give silence.
    play_effect(EFFECT_CATCH, 0, 127);
    EXPECT_EQ(energy(mix(512)), 0);
}

TEST_F(MatchSoundTest, EffectVolumesScaleByTheSetting)
{
    struct Case {
        uint8_t setting;
        int32_t volume, expected;
    } cases[] = {
        {127, 128, 128}, {127, 64, 64}, {127, 0, 127}, {127, -5, 127}, {127, 300, 127}, {0, 127, 0}, {63, 127, 63},
    };
    // The rows agree with (setting + 1) * volume >> 7: for 63 and 127 that is 64 * 127 >> 7 = 63,
    // and a setting of 0 gives 0. Volumes of 0, below 0 and 300 count as 127 first, while 128 is
    // kept.
    for (const Case& c : cases) {
        active_sound_levels.sfx_volume = c.setting;
        EXPECT_EQ(effect_volume(c.volume), c.expected) << int(c.setting) << " " << c.volume;
    }
}

TEST_F(MatchSoundTest, AnEffectIsHeardAtItsVolumeAndSilentAtZero)
{
    ASSERT_EQ(load_match_effects(), 1);
    play_effect(EFFECT_KICK, 0, 0); // the kick: 0 means full
    const int64_t full = energy(mix(512));
    EXPECT_GT(full, 0);
    // The stop and the long mix clear the first kick out of the output, or its remains would be
    // counted with the quieter one.
    stop_effect(10);
    mix(4096);
    play_effect(EFFECT_KICK, 0, 32);
    const int64_t quiet = energy(mix(512));
    EXPECT_GT(quiet, 0);
    EXPECT_LT(quiet, full);
    stop_effect(10);
    mix(4096);
    active_sound_levels.sfx_volume = 0;
    play_effect(EFFECT_KICK, 0, 127);
    EXPECT_EQ(energy(mix(512)), 0) << "a setting of 0 is silence, not full";
}

TEST_F(MatchSoundTest, AScheduledEffectWaitsItsTicks)
{
    ASSERT_EQ(load_match_effects(), 1);
    // One tick passes per service here, so a delay of 3 stays silent for two calls and sounds on
    // the third, which leaves the delay at -1.
    schedule_effect(EFFECT_WHISTLE, 0, 127, 3);
    service_scheduled_effect();
    service_scheduled_effect();
    EXPECT_EQ(energy(mix(256)), 0);
    service_scheduled_effect();
    EXPECT_EQ(match_sound.scheduled.delay, -1);
    EXPECT_GT(energy(mix(256)), 0);
}

TEST_F(MatchSoundTest, TheCrowdFollowsTheBallWithoutJumps)
{
    ASSERT_EQ(start_crowd_loops(), 1);
    crowd_react(CROWD_RUN);
    // The loop comes in at the crowd's volume, 0 (about -50 dB), not at full.
    const int64_t at_start = energy(mix(256));
    ball_state.x = 12288 << 16;
    match_globals.ticks_last_frame = 3;
    // With the ball at 12288 this is 128 * (16 + 97) * 127 >> 14 = 112.
    const int32_t level = ((127 + 1) * (12288 / 768 + 97) * 127) >> 14;
    int32_t previous = match_sound.crowd.volume;
    // At 6 or less a call, the climb from 0 to 112 needs at least 19 calls, so 40 leave time to
    // arrive and to show that the level then holds.
    for (int i = 0; i < 40; ++i) {
        crowd_react(CROWD_FOLLOW_BALL);
        EXPECT_LE(match_sound.crowd.volume - previous, 6);
        previous = match_sound.crowd.volume;
    }
    EXPECT_EQ(match_sound.crowd.volume, level);
    EXPECT_EQ(match_sound.crowd.frequency, 12288 / 8 + 20715);
    EXPECT_GT(energy(mix(256)), 50 * at_start);
}

TEST_F(MatchSoundTest, StoppingTheCrowdTwiceIsHarmless)
{
    ASSERT_EQ(start_crowd_loops(), 1);
    crowd_react(CROWD_RUN);
    crowd_react(CROWD_STOP);
    EXPECT_EQ(match_sound.crowd.mode, CROWD_STOPPED);
    // A volume put in by hand after the stop shows that a second stop still clears it, though the
    // mode is already stopped.
    match_sound.crowd.volume = 9;
    crowd_react(CROWD_STOP);
    EXPECT_EQ(match_sound.crowd.volume, 0);
    mix(8192);
    EXPECT_EQ(energy(mix(512)), 0);
}

TEST_F(MatchSoundTest, RivalRegionsBooAndNeighboursCheer)
{
    ASSERT_EQ(load_match_effects(), 1);
    ASSERT_EQ(start_crowd_loops(), 1);
    struct Case {
        int8_t home, away;
        int32_t flag;
        bool boo;
    } cases[] = {
        {0, 2, 1, true},   // regions 1 and 2
        {0, 1, 1, false},  // both region 1
        {0, 2, 0, false},  // no flag: a cheer
    };
    for (const Case& c : cases) {
        game_settings.home_team = c.home;
        game_settings.away_team = c.away;
        crowd_react_to_play(CROWD_CHEER, c.flag);
        std::vector<int16_t> out = mix(256);
        EXPECT_EQ(out[10] < 0, c.boo) << int(c.home) << " " << int(c.away) << " " << c.flag;
        // Which cheer or boo was played is a random choice, so all five are stopped, and the long
        // mix empties the output before the next row reads a sample's sign.
        for (int id = 14; id <= 18; ++id) stop_effect(id);
        mix(8192);
    }
    crowd_react_to_play(CROWD_BOO, 1);
    EXPECT_EQ(energy(mix(256)), 0) << "only a cheer reacts";
}

// The crowd plays sound only: its random choices (the cheer, the chant, the
// chant timer) leave the match's own random numbers where they were, so a
// match plays the same with the crowd heard as without it.
TEST_F(MatchSoundTest, TheCrowdDrawsNoneOfTheMatchsRandomNumbers)
{
    ASSERT_EQ(load_match_effects(), 1);
    // Both state words get known values before the crowd starts, so a single draw by a reaction
    // below would show at the end.
    match_globals.random_state_a = 0x1234567;
    match_globals.random_state_b = 0x7654321;
    ASSERT_EQ(start_crowd_loops(), 1);
    crowd_react(CROWD_RUN);
    crowd_react(CROWD_CHEER);
    crowd_react(CROWD_BOO);
    crowd_react(CROWD_CHANT);
    // With the timer at its last tick, the next call that follows the ball plays a chant and so
    // takes the path that sets a new time.
    match_sound.crowd.chant_timer = 1;
    crowd_react(CROWD_FOLLOW_BALL);
    EXPECT_GT(match_sound.crowd.chant_timer, 1) << "a chant played and the timer restarted";
    EXPECT_EQ(match_globals.random_state_a, 0x1234567u);
    EXPECT_EQ(match_globals.random_state_b, 0x7654321u);
}

} // namespace
} // namespace match_sound_test
