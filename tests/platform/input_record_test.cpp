/*
 * Checks that controller input written to numbered files plays back as it was recorded. File 0
 * holds the headers, with the controller records as they stood at the start, and files from 1 on
 * hold a stream of three-byte input records. begin_input_recording or load_input_recording_header
 * has to come before the frames, and input_mode decides which of them may act. The tests go from
 * single records and file limits, through damaged and leftover files, to a whole session recorded
 * and replayed.
 */
#include "input_fixture.h"
#include "host/host_test_hooks.h"

#include "host/paths.h"
#include "host/quoted.h"
#include "platform/settings_targets.h"

#include <filesystem>
#include <fstream>

namespace input_record_test {
namespace {

using namespace input_test;
namespace fs = std::filesystem;

// Gives each test an empty user directory for its recordings and a fixed key binding.
class InputRecording : public InputTest {
protected:
    void SetUp() override
    {
        // If the base skips or fails, it returns only from its own SetUp. The lines below still
        // run, so the directory exists for TearDown to remove.
        InputTest::SetUp();
        dir = fs::temp_directory_path() / ("kob_rec_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        host_set_user_dir(dir.string());
        // The file number and read offset are kept outside the fixture, so without this a test
        // would go on where the one before it stopped.
        reset_recording_file_number();
        recording_read_offset = 0;
        const uint32_t keys[8] = {200, 208, 203, 205, 44, 45, 46, 47};
        bind_keys(keys);
    }
    void TearDown() override
    {
        host_set_user_dir("");
        fs::remove_all(dir);
        InputTest::TearDown();
    }
    // The name must match the recorder's own, with five digits: file(1) is input_record_00001.log.
    fs::path file(int n) const
    {
        char name[40];
        std::snprintf(name, sizeof name, "input_record_%05d.log", n);
        return dir / name;
    }
    // A missing file and an empty one both give 0; tests that need to tell them apart ask
    // fs::exists.
    uintmax_t size_of(int n) const { return fs::exists(file(n)) ? fs::file_size(file(n)) : 0; }
    fs::path dir;
};

TEST_F(InputRecording, HeaderRecordIsWrittenFieldByField)
{
    controller_record c;
    // Clears padding too, since the records are compared with memcmp at the end.
    std::memset(&c, 0, sizeof c);
    c.index = 3;
    c.kind = CONTROLLER_JOYSTICK;
    c.side = -1;
    c.button_map[0] = 1, c.button_map[3] = 128;
    c.raw_dirs = DIR_LEFT;
    c.axis_x = -1;
    c.button_hold[3] = -1;
    c.dir_count[3].idle = 0x01020304;
    c.dirs_pressed = 9;
    c.dir_flags = 17;
    // Any pointer that is not null will do; it is never followed, only expected to be stored as
    // zeros.
    c.men[0] = reinterpret_cast<PlayerSlot*>(&c);
    c.rest[107] = 0xEE;
    uint8_t bytes[RECORDING_RECORD_BYTES];
    // Filled so that a byte the writer skips shows up as 0xAA where a field expects something
    // else.
    std::memset(bytes, 0xAA, sizeof bytes);
    put_recording_record(bytes, c);
    struct Field {
        size_t offset;
        std::vector<uint8_t> value;
    };
    // Numbers are stored low byte first, so 0x01020304 is 4, 3, 2, 1 and -1 is four bytes of 0xFF.
    // The last entry, rest[107] at 247, puts the start of rest at 140, right after the twelve
    // reference bytes.
    const Field fields[] = {
        {8, {3, 0, 0, 0}},          {16, {1, 0, 0, 0}},   {20, {0xFF, 0xFF, 0xFF, 0xFF}}, {32, {1, 0, 0, 128}},
        {36, {0, DIR_LEFT, 0, 0}},  {40, {0xFF, 0xFF, 0xFF, 0xFF}}, {76, {0xFF, 0xFF, 0xFF, 0xFF}},
        {108, {4, 3, 2, 1}},        {120, {9, 0, 0, 0}},  {124, {17, 0, 0, 0}},
        {128, std::vector<uint8_t>(12, 0)},  // references are never stored
        {247, {0xEE}},
    };
    for (const Field& f : fields)
        EXPECT_EQ(std::vector<uint8_t>(bytes + f.offset, bytes + f.offset + f.value.size()), f.value) << f.offset;

    controller_record back;
    // The fill exposes a field the reader leaves out, and the pointer set next must come back as
    // null.
    std::memset(&back, 0x55, sizeof back);
    back.men[1] = reinterpret_cast<PlayerSlot*>(&c);
    get_recording_record(bytes, &back);
    // The reference was not stored, so it is cleared here before the two are compared.
    c.men[0] = nullptr;
    EXPECT_EQ(std::memcmp(&back, &c, offsetof(controller_record, rest) + sizeof c.rest), 0);
}

TEST_F(InputRecording, OnlyTheRightModeStartsOrLoads)
{
    // Each wrong mode has its own result: starting gives -1 when live and 1 in playback, loading
    // gives -2 when live and -1 while recording. None of them may create a file.
    input_mode = INPUT_LIVE;
    EXPECT_EQ(begin_input_recording(), -1);
    EXPECT_EQ(load_input_recording_header(), -2);
    input_mode = INPUT_RECORDING;
    EXPECT_EQ(load_input_recording_header(), -1);
    EXPECT_FALSE(fs::exists(file(0)));
    input_mode = INPUT_PLAYBACK;
    EXPECT_EQ(begin_input_recording(), 1);
    EXPECT_FALSE(fs::exists(file(0)));
}

TEST_F(InputRecording, AFileEndsJustPast1024Bytes)
{
    input_mode = INPUT_RECORDING;
    ASSERT_EQ(begin_input_recording(), 0);
    // 341 records make 1023 bytes, still under 1024, so the 342nd goes into the same file and
    // brings it to 1026. Only the record after that opens file 2, so no record is split between
    // files.
    for (int i = 0; i < 342; ++i) {
        input_record r{uint8_t(i), uint8_t(i >> 8), 7};
        ASSERT_EQ(write_input_records(&r, 1), 1);
    }
    EXPECT_EQ(size_of(1), 1026u);
    EXPECT_FALSE(fs::exists(file(2)));
    input_record r{1, 2, 3};
    write_input_records(&r, 1);
    EXPECT_EQ(size_of(1), 1026u);
    EXPECT_EQ(size_of(2), 3u);
}

TEST_F(InputRecording, TwoRecordingsAppendTwoHeadersAndPlaybackTakesTheFirst)
{
    start();
    input_mode = INPUT_RECORDING;
    controllers[0].side = 1;
    controllers[1].side = -1;
    ASSERT_EQ(begin_input_recording(), 0);
    // Changed between the two starts so that the headers differ: side 1 after loading can only
    // come from the first.
    controllers[0].side = 0;
    ASSERT_EQ(begin_input_recording(), 0);
    EXPECT_EQ(size_of(0), 2u * RECORDING_HEADER_BYTES);
    EXPECT_TRUE(fs::exists(file(1)));

    // Cleared so that the sides checked below must come from the file.
    controllers[0].side = controllers[1].side = 0;
    input_mode = INPUT_PLAYBACK;
    ASSERT_EQ(load_input_recording_header(), 0);
    EXPECT_EQ(controllers[0].side, 1);
    EXPECT_EQ(controllers[1].side, -1);
}

TEST_F(InputRecording, AShortHeaderLeavesTheRecordsAlone)
{
    // One byte short of a header. Had any of it been applied, the side set on the next line would
    // no longer be -1.
    std::ofstream(file(0), std::ios::binary) << std::string(RECORDING_HEADER_BYTES - 1, '\x01');
    controllers[2].side = -1;
    input_mode = INPUT_PLAYBACK;
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_input_recording_header(), RECORDING_FILE_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "load_input_recording_header: " + host_quoted_path(file(0).string()) +
                  "\nthe file holds 1487 bytes, fewer than a header's 1488\n")
        << "a cut header says which file and why";
    EXPECT_EQ(controllers[2].side, -1);
    // A missing file gives the same result as a short one, but prints nothing.
    fs::remove(file(0));
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_input_recording_header(), RECORDING_FILE_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no recording is no fault";
}

TEST_F(InputRecording, StreamReadsAcrossFilesThenKeepsTheLastRecord)
{
    // Two whole records here, then one more and a single stray byte in file 2, so the third read
    // has to change files.
    std::ofstream(file(1), std::ios::binary) << std::string("\x01\x02\x03\x04\x05\x06", 6);
    std::ofstream(file(2), std::ios::binary) << std::string("\x07\x08\x09\x0A", 4);  // a cut-off record at the end
    input_record r{};
    // The bytes of a record are actions, directions and controller number, in that order.
    const uint8_t expected[][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (const auto& e : expected) {
        ASSERT_EQ(read_input_record(&r), 1);
        EXPECT_EQ(r.actions, e[0]);
        EXPECT_EQ(r.dirs, e[1]);
        EXPECT_EQ(r.controller, e[2]);
    }
    testing::internal::CaptureStderr();
    // Past the end each read returns 0 and leaves r as it was. Three reads show that this lasts
    // and that the message is not repeated.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read_input_record(&r), 0);
        EXPECT_EQ(r.actions, 7);
        EXPECT_EQ(r.controller, 9);
    }
    // The cut record is reported once, naming the file, and passed over.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "read_input_record: " + host_quoted_path(file(2).string()) +
                  "\nthe last record, at offset 3, holds 1 of its 3 bytes: it is passed over\n");
}

TEST_F(InputRecording, PlaybackAppliesTheKeyboardRecordWhateverItsNumber)
{
    // Actions 2, directions 1, controller 0x11, which is 17.
    std::ofstream(file(1), std::ios::binary) << std::string("\x02\x01\x11", 3);  // controller 17
    start();
    keyboard().side = -1;
    press(KEY_Z);  // live keys count for nothing in playback
    input_mode = INPUT_PLAYBACK;
    update_input_frame();
    EXPECT_EQ(keyboard().buttons, ACTION_2);
    EXPECT_EQ(keyboard().raw_dirs, DIR_UP);
    EXPECT_EQ(keyboard().pressed, ACTION_2);
    // The number in the record is not used to pick the controller: the keyboard took the input and
    // 17 got none.
    EXPECT_EQ(controllers[17].buttons, 0u);
}

TEST_F(InputRecording, ANewRecordingDoesNotRunOnIntoAnOlderOne)
{
    // Stands for a longer recording made earlier. Playback goes on from file to file, so files 2
    // and 3 left in place would be read as part of the new one.
    std::ofstream(file(2), std::ios::binary) << "old";
    std::ofstream(file(3), std::ios::binary) << "old";
    start();
    input_mode = INPUT_RECORDING;
    ASSERT_EQ(begin_input_recording(), 0);
    EXPECT_FALSE(fs::exists(file(2)));
    EXPECT_FALSE(fs::exists(file(3)));
    EXPECT_EQ(size_of(1), 0u);
}

// A scripted session recorded frame by frame, then played back: every frame
// gives the same records and the same controller state, over several files.
TEST_F(InputRecording, ASessionPlaysBackIdentically)
{
    start(2);
    keyboard().side = -1;
    controllers[0].side = 1;
    controllers[1].side = 0;  // not playing: not recorded
    // Set before the recording starts, because the header saves the button map; button 2 gets
    // action 4, which is checked after loading.
    set_controller_keys(0, 1, 2, 4, 8);
    input_mode = INPUT_RECORDING;
    ASSERT_EQ(begin_input_recording(), 0);

    const uint8_t keys[] = {KEY_UP, KEY_Z, KEY_LEFT, KEY_X};
    struct Seen {
        std::vector<input_record> records;
        uint32_t kb_buttons, kb_pressed, pad_buttons;
        uint8_t kb_dirs, pad_dirs;
        int32_t kb_hold;
    };
    // The values are listed in the order of Seen's members; a member moved there must be moved
    // here too.
    auto seen = [&] {
        Seen s{std::vector<input_record>(input_frame.records, input_frame.records + input_frame.count),
               keyboard().buttons, keyboard().pressed, controllers[0].buttons, keyboard().raw_dirs,
               controllers[0].raw_dirs, keyboard().button_hold[0]};
        return s;
    };
    // A file takes 342 records, so even one record a frame runs into a second file.
    const int frames = 400;
    std::vector<Seen> recorded;
    for (int f = 0; f < frames; ++f) {
        // Every seventh frame changes one key. The first four changes press the four keys in turn
        // and the next four release them: KEY_UP goes down at frame 0, up at 28 and down again at
        // 56.
        if (f % 7 == 0) key(keys[(f / 7) % 4], (f / 7) % 8 < 4);
        // The stick and buttons repeat over 50, 30, 11 and 13 frames, so they keep meeting in new
        // combinations.
        stick(pads[0], f % 50 < 25 ? -30000 : 0, f % 30 < 10 ? 30000 : 0);
        button(pads[0], 0, f % 11 < 5);
        button(pads[0], 2, f % 13 == 0);
        update_input_frame();
        // Taken after the update and before the tick; the playback loop must look at the same
        // point for the hold counts to agree.
        recorded.push_back(seen());
        count_held_buttons();
    }
    EXPECT_GT(size_of(2), 0u) << "the session spans several files";

    // Back to the start: the records as they were when the header was written.
    for (uint8_t k : keys) release(k);
    // With the live devices at rest, a match can come only from the files.
    stick(pads[0], 0, 0);
    button(pads[0], 0, false);
    button(pads[0], 2, false);
    // Wiped and set up afresh before the header is loaded, so that sides and button maps have to
    // come from it.
    std::memset(controllers, 0, sizeof controllers);
    init_controllers();
    input_frame = {};
    input_mode = INPUT_PLAYBACK;
    ASSERT_EQ(load_input_recording_header(), 0);
    EXPECT_EQ(keyboard().side, -1);
    EXPECT_EQ(controllers[0].button_map[2], 4);
    for (int f = 0; f < frames; ++f) {
        update_input_frame();
        Seen s = seen();
        const Seen& r = recorded[f];
        // ASSERT, because the loop below indexes both lists by the length of one.
        ASSERT_EQ(s.records.size(), r.records.size()) << "frame " << f;
        for (size_t i = 0; i < s.records.size(); ++i) {
            EXPECT_EQ(s.records[i].actions, r.records[i].actions) << "frame " << f;
            EXPECT_EQ(s.records[i].dirs, r.records[i].dirs) << "frame " << f;
            EXPECT_EQ(s.records[i].controller, r.records[i].controller) << "frame " << f;
        }
        EXPECT_EQ(s.kb_buttons, r.kb_buttons) << "frame " << f;
        EXPECT_EQ(s.kb_pressed, r.kb_pressed) << "frame " << f;
        EXPECT_EQ(s.kb_dirs, r.kb_dirs) << "frame " << f;
        EXPECT_EQ(s.kb_hold, r.kb_hold) << "frame " << f;
        EXPECT_EQ(s.pad_buttons, r.pad_buttons) << "frame " << f;
        EXPECT_EQ(s.pad_dirs, r.pad_dirs) << "frame " << f;
        // Playback needs the tick as well, or the hold counts would drift from the recorded ones.
        count_held_buttons();
        // One wrong frame tends to upset those after it, so the first is enough to report.
        if (HasFailure()) break;
    }
}

} // namespace
} // namespace input_record_test
