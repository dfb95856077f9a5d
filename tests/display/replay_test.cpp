// The replay buffer: recording into a bounded list, applying frames back,
// seeking and stepping, and replay files with hostile ones among them.
#include "display/camera_presets.h"
#include "match/match_flow.h"
#include "display/replay.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "model/anim_table.h"
#include "model/paf.h"
#include "players/anim_names.h"
#include "platform/exit_trap.h"
#include "platform/directory.h"
#include "platform/app_state.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/resource.h>

namespace {

// Exercises the replay buffer and its files. Frames are recorded from the live match globals into
// a bounded list, applied back onto those globals, stepped through by the playback modes, and
// saved to and loaded from disk. The fixture starts each test with an empty buffer of four frames
// and known clubs, and play_tick records a frame whose contents all follow from its tick number,
// so a lost or misplaced frame shows at once. The file tests compare whole files byte by byte and
// expect a refused or failed operation to leave the file and the buffer as they were.
std::vector<uint8_t> read_all(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// True when a save left a temporary file beside path.
bool left_beside(const std::string& path)
{
    const std::filesystem::path p(path);
    // The closing dot keeps the file itself from matching, while a name made by adding a dot and
    // some suffix to it does match, whatever the suffix is.
    const std::string prefix = p.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(p.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

void write_all(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Holds the buffer and file path that the tests below share. The tests rely on its capacity of
// four: a fifth frame pushes out the first.
class Replay : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear_game_state_block();
        clear_match_hooks();
        reset_camera_presets();
        free_replay_node();
        replay_playback = ReplayPlayback{};
        match_globals.men_per_team = 18;
        match_globals.match_state = PLAY_ON;
        game_settings.home_team = 3;
        game_settings.away_team = 11;
        // The 100 spare bytes are too few for another frame and must not count: the capacity is
        // the whole number of frames that fit, here 4.
        new_replay_node(4 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE) + 100);
    }
    void TearDown() override
    {
        free_replay_node();
        // The form with an error code does not throw, which matters because many tests write no
        // file.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        clear_game_state_block();
    }
    // A tick of play: men, ball and state all carry the tick number. The men
    // stand in the first frame of their animations, which every animation has.
    void play_tick(uint32_t tick)
    {
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 18; ++i) {
                PlayerSlot& m = team_records[t].slots[i];
                // The man's index and team go into his position so that swapped men show up. At
                // tick 9, man 4 has x 9 * 10 + 4 = 94, and in the second team y is -9 - 1 = -10.
                m.x = static_cast<int16_t>(tick * 10 + i);
                m.y = static_cast<int16_t>(-static_cast<int32_t>(tick) - t);
                m.z = static_cast<int16_t>(i);
                m.facing = static_cast<uint8_t>(tick);
                // Kept below 300 so that the number stays inside the animation table; the loader
                // refuses a frame with a number past it.
                m.primary_animation = (tick + i) % 300;
                // Positions hold the frame in the high 16 bits and the fraction in the low 16.
                // Tick 9 gives 2304, a small fraction of frame 0, and the frame stays 0 for ticks
                // below 256.
                m.primary_position = static_cast<int32_t>(tick) << 8;
            }
        ball_state.x = static_cast<int32_t>(tick) << 16;
        // Gives states 1 to 70. State 0 must not occur, because a file holding it is refused on
        // loading.
        match_globals.match_state = static_cast<uint8_t>(1 + tick % 70);
        record_replay_frame(tick);
    }
    std::vector<uint32_t> ticks() const
    {
        std::vector<uint32_t> out;
        for (const ReplayNode* n = replay_buffer.head; n; n = n->next) out.push_back(frame_tick(n->frame));
        return out;
    }
    // The saved replay most tests work on. TearDown removes it, so no test finds a file from the
    // one before.
    std::string path = user_path("replay_test.rpl");
};

TEST_F(Replay, ABoundedListDropsTheOldestFrame)
{
    EXPECT_EQ(replay_buffer.capacity, 4u);
    // Five ticks into four places: tick 1 is dropped, and current follows the newest frame as it
    // is recorded. Positions count from 0 at the oldest frame, so the newest is at 3.
    for (uint32_t t = 1; t <= 5; ++t) play_tick(t);
    EXPECT_EQ(ticks(), (std::vector<uint32_t>{2, 3, 4, 5}));
    EXPECT_EQ(replay_buffer.current, replay_buffer.tail);
    EXPECT_EQ(replay_position(), 3u);
    replay_first_node();
    EXPECT_EQ(frame_tick(replay_buffer.current->frame), 2u);
    EXPECT_EQ(replay_position(), 0u);
}

TEST_F(Replay, ResizingKeepsTheNewestFrames)
{
    for (uint32_t t = 1; t <= 4; ++t) play_tick(t);
    // Shrinking to two places keeps ticks 3 and 4 and puts current on the oldest one left, not on
    // the newest.
    new_replay_node(2 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
    EXPECT_EQ(ticks(), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(frame_tick(replay_buffer.current->frame), 3u) << "current is the new head";
    new_replay_node(6 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
    EXPECT_EQ(ticks(), (std::vector<uint32_t>{3, 4}));
    // The two kept frames and these four exactly fill the six places, so nothing may be dropped,
    // which shows that the larger size is in effect.
    for (uint32_t t = 5; t <= 8; ++t) play_tick(t);
    EXPECT_EQ(ticks(), (std::vector<uint32_t>{3, 4, 5, 6, 7, 8}));
}

TEST_F(Replay, AFrameAppliedRestoresMenBallStateAndKeyMen)
{
    // Records tick 9 with every key man set, overwrites the live values with tick 10, then applies
    // the older frame. Whatever matches tick 9 afterwards can only have come from the frame.
    PlayerSlot& holder = team_records[1].slots[7];
    match_globals.ball_holder = &holder;
    match_globals.selected_man = &team_records[1].slots[3];
    match_globals.umpire_with_ball = &official_slots[2];
    team_records[0].slots[5].secondary_data = nullptr;
    play_tick(9);
    const uint8_t* frame = replay_buffer.tail->frame;
    EXPECT_EQ(frame[RF_HOLDER], 7);
    EXPECT_EQ(frame[RF_HOLDER_TEAM], 1);
    // Slot and team share this byte: the slot number is 3, and 0x40 is added for a man of the
    // second team. The ball holder's slot and team have a byte each.
    EXPECT_EQ(frame[RF_CONTROLLED], 3 | 0x40);
    EXPECT_EQ(frame[RF_OFFICIAL], 2);

    play_tick(10);
    // Cleared after tick 10 is recorded, so that the pointers found later must have been rebuilt
    // from the slot numbers in the frame.
    match_globals.ball_holder = nullptr;
    match_globals.selected_man = nullptr;
    match_globals.umpire_with_ball = nullptr;
    replay_first_node();
    apply_current_replay_frame();
    EXPECT_EQ(team_records[0].slots[4].x, 94);
    EXPECT_EQ(team_records[1].slots[4].y, -10);
    EXPECT_EQ(team_records[0].slots[4].primary_animation, 13u);
    EXPECT_EQ(team_records[0].slots[4].primary_position, 9 << 8);
    EXPECT_EQ(team_records[0].slots[4].secondary_animation, 0xFFFFFFFFu) << "none recorded";
    EXPECT_EQ(ball_state.x, 9 << 16);
    // Tick 9 was recorded with state 1 + 9 % 70 = 10, and the live state at this moment is tick
    // 10's, which is 11. Applying moves 11 to the previous state and sets 10.
    EXPECT_EQ(match_globals.match_state, CENTRE_BOUNCE_SETUP);
    EXPECT_EQ(match_globals.previous_match_state, CENTRE_BOUNCE_READY) << "the live state becomes the previous one";
    EXPECT_EQ(match_globals.ball_holder, &holder);
    EXPECT_EQ(match_globals.selected_man, &team_records[1].slots[3]);
    EXPECT_EQ(match_globals.umpire_with_ball, &official_slots[2]);
}

TEST_F(Replay, TurningAnimationsSetTheBlendRowFlag)
{
    // The flag belongs to animations 121 to 128, both ends included, so the list tries each end
    // and its neighbour outside.
    for (uint32_t a : {120u, 121u, 128u, 129u}) {
        team_records[0].slots[0].primary_animation = a;
        team_records[0].slots[0].turning = 0;
        record_replay_frame(1);
        // 7 is neither of the two possible results, so the test passes only if applying writes the
        // flag in both cases, 0 as well as 1.
        team_records[0].slots[0].turning = 7;
        apply_current_replay_frame();
        EXPECT_EQ(team_records[0].slots[0].turning, (a >= 121 && a <= 128) ? 1u : 0u) << a;
    }
}

TEST_F(Replay, ASecondaryAnimationIsKeptWhateverItsFraction)
{
    // Only the number says "none": a position whose low half is 0xFFFF is a
    // real place in the animation.
    static PafAnimation some_animation{};
    // The recorder checks a pose against the length of its animation. Five frames make the place
    // used below, in frame 2, a valid one.
    some_animation.length_noted = 1;
    some_animation.length = 5 * PAF_FRAME_US;
    PlayerSlot& m = team_records[0].slots[2];
    m.secondary_data = &some_animation;
    m.secondary_animation = 57;
    m.secondary_position = 0x0002FFFF;
    record_replay_frame(1);
    // Spoils the live values after recording, so that finding 57 and the full position again
    // proves they were in the frame.
    m.secondary_animation = 0xFFFFFFFFu;
    m.secondary_position = 0;
    apply_current_replay_frame();
    EXPECT_EQ(m.secondary_animation, 57u);
    EXPECT_EQ(m.secondary_position, 0x0002FFFF);
}

TEST_F(Replay, AHeldPoseStillRecordsItsPrimaryAnimation)
{
    // A recycled frame must not show the pose of the tick it held before.
    for (uint32_t t = 1; t <= 4; ++t) play_tick(t);
    // The buffer is full, so the next frame takes over the memory of tick 1. Flag 2 marks the pose
    // as held, and the values differ from what play_tick gave this man.
    PlayerSlot& m = team_records[0].slots[0];
    m.animation_flags = 2;
    m.primary_animation = 200;
    m.primary_position = 3 << 16;
    record_replay_frame(5);
    m.primary_animation = 0;
    apply_current_replay_frame();
    EXPECT_EQ(m.primary_animation, 200u);
    EXPECT_EQ(m.primary_position, 3 << 16);
    EXPECT_EQ(m.secondary_data, nullptr);
}

// A man in a frame his animation does not have is an impossible state: the
// recorder ends the game through the fatal-error routine without a box (code
// 0), the standard error naming him and the file his animation was read from
// (row 250 plays row 96's). A held pose records no animation and is not
// looked at.
TEST_F(Replay, APoseBeyondItsAnimationsLastFrameEndsTheGame)
{
    // Ten frames numbered 0 to 9. The message gives the length as 500000 microseconds, so a frame
    // lasts 50000.
    PafAnimation ten_frames{};
    ten_frames.length_noted = 1;
    ten_frames.length = 10 * PAF_FRAME_US;
    PafAnimation no_keys{}; // read from a file whose tracks hold no keys
    no_keys.length_noted = 1;
    const uint32_t row = 250;
    // The table is global and will point at local variables during the test, so the real entry has
    // to go back before they disappear.
    PafAnimation* const saved = animation_table[row].data;
    const uint32_t kept_path = use_3d_hardware;
    PlayerSlot& m = team_records[1].slots[6];
    m.number = 6;
    // The line names both the path as the table has it and the file on this disk, so the expected
    // text is built with the same path functions instead of being written out.
    const std::string file = "(3d display\\pafs\\temp.paf, " + quoted_path(data_file_on_disk("3d display\\pafs\\temp.paf")) + ")";
    const std::string twin = "(3d display\\safs\\temp.saf, " + quoted_path(data_file_on_disk("3d display\\safs\\temp.saf")) + ")";
    // The first two rows sit on either side of the limit: the last fraction of frame 9 is
    // recorded, and the first moment of frame 10 ends the game.
    const struct {
        const char* what;
        PafAnimation* data;
        bool secondary;
        int32_t position;
        uint8_t flags;
        bool software;
        std::string said; // empty: the frame is recorded
        // At 0 the message ends after the length. Only the last case sets it, and only that one
        // expects the extra words about the gait.
        uint16_t phase_from = 0;
    } cases[] = {
        {"within the last frame", &ten_frames, false, (9 << 16) | 0xFFFF, 0, false, ""},
        {"past the last frame", &ten_frames, false, 10 << 16, 0, false,
         "capture_men_for_replay: man 6's primary animation 250 " + file +
             " is at frame 10, beyond its last frame (the animation lasts 500000 microseconds)\n"},
        {"a held pose past it", &ten_frames, false, 12 << 16, 2, false, ""},
        {"a second animation in its last frame", &ten_frames, true, 9 << 16, 0, false, ""},
        {"a second animation past it", &ten_frames, true, 11 << 16, 0, false,
         "capture_men_for_replay: man 6's secondary animation 250 " + file +
             " is at frame 11, beyond its last frame (the animation lasts 500000 microseconds)\n"},
        {"an animation without keys", &no_keys, false, 1 << 16, 0, false,
         "capture_men_for_replay: man 6's primary animation 250 " + file +
             " is at frame 1, beyond its last frame (the animation lasts 0 microseconds)\n"},
        {"on the software path", &no_keys, true, 1 << 16, 0, true,
         "capture_men_for_replay: man 6's secondary animation 250 " + twin +
             " is at frame 1, beyond its last frame (the animation lasts 0 microseconds)\n"},
        // The place a gait's phase gave him: the gait he changed from is
        // named, as its cycle is where to look.
        {"a frame from the phase of the gait before", &ten_frames, false, 10 << 16, 0, false,
         "capture_men_for_replay: man 6's primary animation 250 " + file +
             " is at frame 10, beyond its last frame (the animation lasts 500000 microseconds); the frame came from "
             "the phase of animation 3 (3d display\\pafs\\L_run_nb.paf, " +
             quoted_path(data_file_on_disk("3d display\\pafs\\L_run_nb.paf")) + "), the gait he changed from\n",
         ANIM_RUN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        animation_table[row].data = c.data;
        // Chooses which of the row's two files the message names: the paf file on the hardware
        // path, the saf file on the software path.
        use_3d_hardware = c.software ? 0 : 1;
        m.animation_flags = c.flags;
        m.primary_animation = row;
        // When the second animation is under test, the primary one stays at frame 0, which passes
        // even for the animation of length 0, so the line can only be about the second.
        m.primary_position = c.secondary ? 0 : c.position;
        m.secondary_data = c.secondary ? c.data : nullptr;
        m.secondary_animation = c.secondary ? row : 0xFFFFFFFFu;
        m.secondary_position = c.secondary ? c.position : 0;
        m.phase_from = c.phase_from;
        reset_replay(); // a frame the end broke off is never given back
        // The trap turns the end of the game into a value, so one test can go through all the
        // cases. The exit code means something only if the game did end.
        const Ending e = run_trapped([] { record_replay_frame(1); });
        EXPECT_EQ(e.ended, !c.said.empty());
        if (e.ended) {
            EXPECT_EQ(e.code, 1);
        }
        EXPECT_EQ(e.box_text, c.said) << "no box, only the line naming him";
    }
    use_3d_hardware = kept_path;
    m.secondary_data = nullptr;
    m.phase_from = 0;
    animation_table[row].data = saved;
}

// A seek goes to the first frame at or beyond the wanted tick in the given direction, and returns
// the ticks actually covered, with their sign. From 20, going back 5 asks for 15; there is none,
// so it lands on 13 and returns -7.
TEST_F(Replay, SeekWalksByTickNumbersEitherWay)
{
    for (uint32_t t : {10u, 12u, 13u, 20u}) play_tick(t);
    replay_first_node();
    ReplayNode* to = nullptr;
    EXPECT_EQ(replay_seek(3, &to), 3);
    EXPECT_EQ(frame_tick(to->frame), 13u);
    // Returns 10 because it still counts from tick 10: the seek before it reported tick 13 but did
    // not move current.
    EXPECT_EQ(replay_seek(100, &to), 10) << "the list ends at its newest frame";
    EXPECT_EQ(frame_tick(to->frame), 20u);
    replay_last_node();
    EXPECT_EQ(replay_seek(-5, &to), -7);
    EXPECT_EQ(frame_tick(to->frame), 13u);
    EXPECT_EQ(replay_seek(0, &to), 0);
    EXPECT_EQ(to, replay_buffer.current);
    free_replay_node();
    EXPECT_EQ(replay_seek(3, &to), 0) << "no buffer";
}

TEST_F(Replay, PlaybackModesMoveByTheirRates)
{
    for (uint32_t t = 1; t <= 4; ++t) play_tick(t);
    // Each row gives the starting tick, the mode, the ticks to run, and the tick and mode expected
    // at the end. The ticks are consecutive from 1 to 4, so here one tick number is one frame.
    struct Case {
        int32_t start_tick, mode, ticks;
        uint32_t end_tick;
        int32_t end_mode;
    } cases[] = {
        {1, 3, 1, 2, 0},   // one frame, then stop
        {3, 14, 5, 2, 0},  // one frame back whatever k is
        {1, 0, 4, 1, 0},   // a pause adds nothing
        {1, 1, 2, 3, 1},
        {3, 1, 5, 4, 0},   // forward at the newest frame stops
        {1, 6, 1, 4, 6},
        {4, 8, 1, 1, 8},
        {2, 2, 4, 1, 0},   // backward at the oldest stops
        {1, 13, 2, 1, 13}, // a third of a frame a tick
        {1, 13, 3, 2, 13},
        {4, 16, 3, 3, 16},
        {1, 9, 3, 1, 9},   // not a mode: nothing moves
    };
    for (const Case& c : cases) {
        replay_buffer.current = replay_buffer.head;
        while (frame_tick(replay_buffer.current->frame) != static_cast<uint32_t>(c.start_tick))
            replay_buffer.current = replay_buffer.current->next;
        // Also drops the part of a frame a slow mode has saved up, which would otherwise make the
        // next case move too early.
        replay_playback = ReplayPlayback{};
        replay_playback.mode = c.mode;
        // One call for each tick, so a slow mode has to carry its thirds from call to call: after
        // two ticks mode 13 is still on frame 1, and the third tick moves it to 2.
        for (int32_t i = 0; i < c.ticks; ++i) step_replay(1, 0);
        EXPECT_EQ(frame_tick(replay_buffer.current->frame), c.end_tick) << "mode " << c.mode;
        EXPECT_EQ(replay_playback.mode, c.end_mode) << "mode " << c.mode;
    }
}

// Playback is paused here, yet the clocks must run. Three ticks at 62 a second add about 48.4 ms
// to the time passed in, and the tick number rises by 3.
TEST_F(Replay, StepsReturnTheTimeAndRunTheClocks)
{
    play_tick(1);
    const uint32_t before = match_tick_record.tick_number;
    // A countdown smaller than the number of ticks: taking 3 from 2 must stop at 0.
    replay_countdowns[1] = 2;
    const double t = step_replay(3, 100.0);
    EXPECT_NEAR(t, 100.0 + 3 * 1000.0 / 62.0, 1e-9);
    EXPECT_EQ(match_tick_record.tick_number, before + 3);
    EXPECT_EQ(replay_countdowns[1], 0) << "not below 0";
}

TEST_F(Replay, AFileRoundTripsByteForByte)
{
    for (uint32_t t = 1; t <= 3; ++t) play_tick(t);
    ASSERT_EQ(save_replay_file(path.c_str(), 0), 1);
    const std::vector<uint8_t> first = read_all(path);
    ASSERT_EQ(first.size(), REPLAY_HEADER_SIZE + 3 * REPLAY_FRAME_SIZE);
    // The header starts with the format number 204, then the home club at byte 4 and the away club
    // at byte 8.
    EXPECT_EQ(first[0], 204);
    EXPECT_EQ(first[4], 3);
    EXPECT_EQ(first[8], 11);
    // Wipes the clubs and the buffer, so that what the load brings back can only have come from
    // the file.
    game_settings.home_team = game_settings.away_team = 0;
    reset_replay();
    ASSERT_EQ(load_replay_file(path.c_str()), 1);
    EXPECT_EQ(game_settings.home_team, 3);
    EXPECT_EQ(game_settings.away_team, 11);
    EXPECT_EQ(ticks(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(replay_buffer.current, replay_buffer.tail);
    // Saving what was just loaded must give the same file, which shows that loading loses nothing
    // a save writes.
    ASSERT_EQ(save_replay_file(path.c_str(), 0), 1);
    EXPECT_EQ(read_all(path), first);
}

// An append writes every frame in the buffer, not just those recorded since the last save. The
// file has tick 1, the buffer 1 and 2, so the result holds 1, 1, 2 behind a single header.
TEST_F(Replay, AppendingWritesFramesOnly)
{
    play_tick(1);
    ASSERT_EQ(save_replay_file(path.c_str(), 0), 1);
    play_tick(2);
    ASSERT_EQ(save_replay_file(path.c_str(), 1), 1);
    EXPECT_EQ(read_all(path).size(), REPLAY_HEADER_SIZE + 3 * REPLAY_FRAME_SIZE);
    reset_replay();
    // The refused save must also leave the existing file alone: the load that follows still finds
    // its three frames.
    EXPECT_EQ(save_replay_file(path.c_str(), 0), 0) << "an empty buffer saves nothing";
    ASSERT_EQ(load_replay_file(path.c_str()), 1);
    EXPECT_EQ(ticks(), (std::vector<uint32_t>{1, 1, 2}));
}

// Runs body with the process unable to grow any file past limit bytes, as on
// a full disc: writes past it fail instead of raising a signal.
template <class Body> void with_file_size_limit(rlim_t limit, Body body)
{
    // Needed to undo the change, because the limit applies to the whole process and would hit
    // every later test.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit low = old;
    // Only the soft limit is lowered. Lowering the hard one could not be undone by an ordinary
    // process.
    low.rlim_cur = limit;
    // Must come before the limit is lowered, because by default this signal ends the process on
    // the first write past it. Ignored, it leaves the write to fail with an error.
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
}

TEST_F(Replay, AFailedWriteLeavesTheOldFileWhole)
{
    for (uint32_t t = 1; t <= 2; ++t) play_tick(t);
    ASSERT_EQ(save_replay_file(path.c_str(), 0), 1);
    const std::vector<uint8_t> old = read_all(path);
    for (uint32_t t = 3; t <= 4; ++t) play_tick(t);
    // The old file has two frames and the buffer four. The first limit stops a new file inside its
    // third frame, the second stops an append while the old contents are being copied, and the
    // third stops it inside the first added frame.
    struct Case {
        const char* what;
        int32_t append;
        rlim_t limit;
    } cases[] = {
        {"a new file cut short", 0, old.size() + REPLAY_FRAME_SIZE / 2},
        {"an append cut short while copying", 1, old.size() / 2},
        {"an append cut short after the copy", 1, old.size() + REPLAY_FRAME_SIZE / 2},
    };
    for (const Case& c : cases) {
        // Starts at a value other than the expected 0, so a save that did not run at all cannot
        // pass for one that failed properly.
        int32_t result = -1;
        with_file_size_limit(c.limit, [&] { result = save_replay_file(path.c_str(), c.append); });
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(read_all(path), old) << c.what;
        EXPECT_FALSE(left_beside(path)) << c.what << ": nothing left beside it";
    }
}

TEST_F(Replay, ALinkPlantedBesideTheFileIsNotWrittenThrough)
{
    // The link has the name a simple temporary file would have. A save that opened that name for
    // writing would follow the link and replace the victim's text, so the test checks both that
    // the text is intact and that the replay is complete.
    const std::string victim = user_path("replay_test_victim.txt");
    write_all(victim, {'k', 'e', 'e', 'p'});
    // Creating a link fails if the name is taken, so anything left there by an interrupted run is
    // removed first.
    std::filesystem::remove(path + ".new");
    std::filesystem::create_symlink(victim, path + ".new");
    play_tick(1);
    EXPECT_EQ(save_replay_file(path.c_str(), 0), 1);
    EXPECT_EQ(read_all(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(read_all(path).size(), REPLAY_HEADER_SIZE + REPLAY_FRAME_SIZE);
    // TearDown removes only the replay itself, so the link and its target are cleaned up here.
    std::filesystem::remove(path + ".new");
    std::filesystem::remove(victim);
}

TEST_F(Replay, AnAppendKeepsTheOldFileAndAddsTheFrames)
{
    for (uint32_t t = 1; t <= 2; ++t) play_tick(t);
    ASSERT_EQ(save_replay_file(path.c_str(), 0), 1);
    const std::vector<uint8_t> old = read_all(path);
    reset_replay();
    // Gives the new frames a different home club from the one in the old file, so the check after
    // loading can tell whose header was kept.
    game_settings.home_team = 5;
    for (uint32_t t = 7; t <= 9; ++t) play_tick(t);
    const std::string fresh = user_path("replay_test_fresh.rpl");
    ASSERT_EQ(save_replay_file(fresh.c_str(), 0), 1);
    const std::vector<uint8_t> whole = read_all(fresh);
    // Saving the same buffer to a second file and cutting off its header gives exactly the bytes
    // the append should add.
    const std::vector<uint8_t> frames(whole.begin() + REPLAY_HEADER_SIZE, whole.end());
    std::filesystem::remove(fresh);

    ASSERT_EQ(save_replay_file(path.c_str(), 1), 1);
    std::vector<uint8_t> expected = old;
    expected.insert(expected.end(), frames.begin(), frames.end());
    EXPECT_EQ(read_all(path), expected) << "the old header and frames, then the new frames";
    ASSERT_EQ(load_replay_file(path.c_str()), 1);
    EXPECT_EQ(game_settings.home_team, 3) << "the old file's clubs";

    // Appending where there is no file yet writes a whole replay.
    ASSERT_FALSE(std::filesystem::exists(fresh));
    // The file written here loads, so the append must have put a header in front of the frames,
    // unlike an append to an existing replay.
    ASSERT_EQ(save_replay_file(fresh.c_str(), 1), 1);
    EXPECT_EQ(load_replay_file(fresh.c_str()), 1);
    std::filesystem::remove(fresh);
}

TEST_F(Replay, AnAppendOntoAFileThatIsNoReplayIsRefused)
{
    play_tick(1);
    ASSERT_EQ(save_replay_file(path.c_str(), 0), 1);
    const std::vector<uint8_t> good = read_all(path);
    // The old file has to have a full header with the right format number and a whole number of
    // frames. The last case is one byte short, and frames added after it would no longer start on
    // a frame boundary.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", {204, 0, 0}},
        {"foreign header", [&] {
             std::vector<uint8_t> b = good;
             b[0] = 7;
             return b;
         }()},
        {"part of a frame", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases) {
        write_all(path, c.bytes);
        EXPECT_EQ(save_replay_file(path.c_str(), 1), 0) << c.what;
        // A refusal leaves even a useless file exactly as it was, the empty one included.
        EXPECT_EQ(read_all(path), c.bytes) << c.what;
        EXPECT_FALSE(left_beside(path)) << c.what;
    }
}

TEST_F(Replay, ALongFileLoadsItsNewestFrames)
{
    // Eight places let all seven frames reach the file. Loading it into four places then drops the
    // oldest three.
    new_replay_node(8 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
    for (uint32_t t = 1; t <= 7; ++t) play_tick(t);
    ASSERT_EQ(save_replay_file(path.c_str(), 0), 1);
    new_replay_node(4 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
    ASSERT_EQ(load_replay_file(path.c_str()), 1);
    EXPECT_EQ(ticks(), (std::vector<uint32_t>{4, 5, 6, 7}));
}

TEST_F(Replay, HostileFilesAreRefused)
{
    for (uint32_t t = 1; t <= 2; ++t) play_tick(t);
    ASSERT_EQ(save_replay_file(path.c_str(), 0), 1);
    const std::vector<uint8_t> good = read_all(path);
    // Each call starts from the good file and changes one byte, so that byte is the only possible
    // reason for the refusal.
    auto with = [&](size_t offset, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[offset] = value;
        return b;
    };
    // Start of the second frame. The damage goes there so that a loader checking just the first
    // frame would not pass.
    const size_t frame1 = REPLAY_HEADER_SIZE + REPLAY_FRAME_SIZE;
    // Each refusal says on the standard error which file and why.
    const std::string bad_man =
        "frame 1 holds an animation, match state, official, ball holder or controlled man";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string says;
    } cases[] = {
        {"empty", {}, "the file holds 0 bytes, fewer than a header and one frame"},
        {"short header", {204, 0, 0, 0, 3}, "the file holds 5 bytes"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + REPLAY_HEADER_SIZE),
         "the file holds 12 bytes"},
        {"wrong format", with(0, 205), "not a replay: its format word is 205, not 204"},
        {"club out of range", with(4, 16), "clubs 16 and"},
        {"animation past the table", with(frame1 + RF_TEAM_A + 31, 0x7F), bad_man},
        {"state 0", with(frame1 + RF_STATE, 0), bad_man},
        {"official past five", with(frame1 + RF_OFFICIAL, 5), bad_man},
        {"holder past the slots", with(frame1 + RF_HOLDER, 30), bad_man},
        {"holder team 3",
         [&] {
             // The good frames have no ball holder, so a valid slot is set as well and the team
             // number is the only thing wrong.
             std::vector<uint8_t> b = with(frame1 + RF_HOLDER_TEAM, 3);
             b[frame1 + RF_HOLDER] = 1;
             return b;
         }(),
         bad_man},
        {"controlled past the slots", with(frame1 + RF_CONTROLLED, 40), bad_man},
    };
    for (const Case& c : cases) {
        write_all(path, c.bytes);
        // Puts a frame in memory that none of the files hold, so a load that replaced the buffer
        // before refusing would show in the comparison below.
        play_tick(9);
        game_settings.home_team = 6;
        game_settings.away_team = 7;
        const std::vector<uint32_t> held = ticks();
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_replay_file(path.c_str()), 0) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        // A search limited to position 0 tests how the message begins. The cases can therefore
        // give only the first words of the reason.
        EXPECT_EQ(said.rfind("load_replay_file: " + quoted_path(path) + "\n" + c.says, 0), 0u) << c.what << ": " << said;
        // A refused file changes nothing: not the next match's clubs, not the
        // instant replay in memory.
        EXPECT_EQ(ticks(), held) << c.what;
        EXPECT_EQ(game_settings.home_team, 6) << c.what;
        EXPECT_EQ(game_settings.away_team, 7) << c.what;
    }
    EXPECT_EQ(load_replay_file(user_path("no_such.rpl").c_str()), 0);

    // A partial frame at the end is left unread.
    std::vector<uint8_t> tail = good;
    // Loading is more lenient than appending here: 100 extra bytes are less than a frame and do
    // not stop the load, while an append to a file with a broken end is refused.
    tail.resize(tail.size() + 100, 0xEE);
    write_all(path, tail);
    ASSERT_EQ(load_replay_file(path.c_str()), 1);
    EXPECT_EQ(ticks(), (std::vector<uint32_t>{1, 2}));
}

} // namespace
