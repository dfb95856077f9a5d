/*
 * Checks the message box from its table of codes to its drawing on a recording 3D device. A code
 * is turned into a text, a set of buttons and a focused answer; the Box tests open real boxes from
 * the frame function of a small parent screen, press keys on chosen frames and read the answers.
 * The palette tests work on the 256 colour entries without opening a box. The parent takes its
 * orders from globals, so g_code must be set and g_answers emptied before it runs.
 */
#include "front_end_fixture.h"
#include "hardware_front_end_fixture.h"

#include "frontend/controller_config.h"
#include "gl3d/gl_fixture.h"
#include "gl3d/hw_camera.h"
#include "gl3d/render_state.h"
#include "gl3d/sprite_sets.h"
#include "gl3d/texture_cache.h"
#include "gl3d/texture_manager.h"
#include "host/host_test_hooks.h"
#include "host/paths.h"
#include "platform/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Extra text is joined with " : " when the table has a message of its own, as in "File cannot be
// opened : kob.frm"; for -31 and -30 the extra text stands alone. A code without an entry becomes
// "System Error" and its number.
TEST(MessageTable, CodesChooseTheMessageAndButtons)
{
    const std::string long_name(3000, 'n');
    const struct {
        int32_t code;
        const char* extra;
        std::string message;
        bool ok, yes_no;
        uint8_t focus;
    } cases[] = {
        {1, nullptr, "Quit to Windows?", false, true, 4},
        {-31, "Save the ladder?", "Save the ladder?", false, true, 4},
        {-30, "Nothing here", "Nothing here", true, false, 1}, // an empty message takes no separator
        {-15, "kob.frm", "File cannot be opened : kob.frm", true, false, 1},
        {39, nullptr, "Replay Deleted Successfully", true, false, 3},
        {7, nullptr, "System Error 7", true, false, 1}, // a gap in the table
        {500, "x", "System Error 500 : x", true, false, 1},
    };
    for (const auto& c : cases) {
        MessageBoxLayout b = message_for_code(c.code, c.extra);
        EXPECT_EQ(b.message, c.message) << c.code;
        EXPECT_EQ(b.ok, c.ok) << c.code;
        EXPECT_EQ(b.yes && b.no, c.yes_no) << c.code;
        EXPECT_EQ(b.focus_kind, c.focus) << c.code;
    }
    // The table's text and 3000 letters together overrun the buffer. The length stops one short of
    // MESSAGE_BUFFER_BYTES, the place a C string needs for its closing null.
    MessageBoxLayout b = message_for_code(-15, long_name.c_str());
    EXPECT_EQ(b.message.size(), size_t(MESSAGE_BUFFER_BYTES - 1)) << "a long file name is cut to the buffer";
}

// A parent screen that opens a box from its frame and records the answer.
int32_t g_code;
const char* g_extra;
// Holds the result of each box, and also tells the parent's frame function that its question has
// been put.
std::vector<uint8_t> g_answers;
// Called on the parent's frames. The first call opens the box, which runs frames of its own until
// it is answered and only then returns here. If the parent goes on running, the next call finds an
// answer stored and ends it with result 1.
void open_box_frame(menu_screen*)
{
    if (!g_answers.empty()) {
        front_end_state.result = 1;
        return;
    }
    if (g_code == 1) {
        confirm_quit();
    } else {
        report_error(g_code, g_extra, nullptr, nullptr, nullptr);
    }
    // Read straight after the box returns, before a later frame can overwrite the result.
    g_answers.push_back(front_end_state.result);
    if (front_end_state.result == 0) front_end_state.result = 0; // the parent runs on
}
// A real screen with one text icon, enough to see what a box does to the icons beneath it.
menu_icon g_parent_icon = text_icon("Parent", 8);
menu_screen_entry g_parent_entries[1] = {{1, &g_parent_icon, 100, 100, nullptr}};
menu_screen g_parent = {1, SCREEN_MENU & ~SCREEN_PICTURE, nullptr, nullptr, 0, &g_parent_entries[0], nullptr, nullptr,
                        open_box_frame, nullptr, 0, 0, 0, 0, 0, 0, g_parent_entries};

// Installs the common frames on top of the base fixture, since the box's answer buttons are drawn
// from them.
struct Box : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        install_common_frames();
    }
    // Returns once the parent has closed, so a test can read g_answers and message_box_layout at
    // once. The callback gets the parent's frames as well as the box's and has to tell them apart
    // by the screen.
    void run(int32_t code, const char* extra, std::function<void(menu_screen*, int)> keys)
    {
        g_code = code;
        g_extra = extra;
        g_answers.clear();
        PointerScript::start(std::move(keys));
        run_front_end_screen(&g_parent);
    }
};

// Presses a key on a frame of the box (not of its parent).
std::function<void(menu_screen*, int)> in_box(std::vector<std::pair<int, uint8_t>> presses)
{
    // The presses are captured by value because the callback is used after this function has
    // returned.
    return [presses](menu_screen* s, int frame) {
        if (s == &g_parent) return;
        // Each pair is a frame of the box and the key put down on it; 0x80 marks a key as down.
        for (auto [when, key] : presses)
            if (frame == when) key_state[key] = 0x80;
    };
}

// Enter on frame 3 takes the focused No. In the second run Right on frame 3 moves the focus first,
// and Enter on frame 6 then takes Yes, which gives 3.
TEST_F(Box, TheQuitQuestionAnsweredNoLeavesTheScreenRunningAndYesGivesThree)
{
    run(1, nullptr, in_box({{3, KEY_ENTER}}));
    // Stops the test if no box was answered; reading g_answers[0] from an empty vector would be
    // undefined.
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0], 0) << "No, the focused answer, keeps the parent running";
    EXPECT_EQ(front_end_state.quit_to_windows, 1);

    run(1, nullptr, in_box({{3, KEY_RIGHT}, {6, KEY_ENTER}}));
    EXPECT_EQ(g_answers[0], 3);
    EXPECT_EQ(front_end_state.error_hook, error_control_callback) << "the engine's box is back";
}

// report_error leaves the button's own result in place, so No reads as 4 here, while in the quit
// test above, which goes through confirm_quit, it reads as 0.
TEST_F(Box, EscAnswersNoInAYesNoBoxAndOkInAnOkBox)
{
    const struct {
        int32_t code;
        uint8_t answer;
    } cases[] = {{2, 4}, {23, 1}, {40, 1}}; // 40 names a Yes its box has not: OK answers
    for (const auto& c : cases) {
        run(c.code, nullptr, in_box({{3, KEY_ESCAPE}}));
        ASSERT_EQ(g_answers.size(), 1u);
        EXPECT_EQ(g_answers[0], c.answer) << c.code;
    }
}

TEST_F(Box, ItsParentIsInertUnderItAndComesBackAfter)
{
    // The checks run inside the box on frame 3, while both screens are open. The live state is in
    // the entry's copy, not in g_parent_icon. Enter then closes the box so that the run can end.
    run(23, nullptr, [](menu_screen* s, int frame) {
        if (s == &g_parent || frame != 3) return;
        menu_icon* parent = g_parent_entries[0].copy;
        EXPECT_EQ(parent->state, ICON_INACTIVE);
        EXPECT_TRUE(parent->flags & ICON_INERT);
        EXPECT_NE(active_icon_table.focus_icon, parent);
        key_state[KEY_ENTER] = 0x80;
    });
    EXPECT_EQ(g_answers[0], 1);
    EXPECT_EQ(active_icon_table.count, 0) << "the parent closed after";
}

TEST_F(Box, AShortMessageMakesANarrowBoxAndTwoLinesAWideOne)
{
    run(23, nullptr, in_box({{2, KEY_ENTER}}));
    EXPECT_EQ(message_box_layout.lines, 1);
    EXPECT_LT(message_box_layout.width, 354);
    // Centred on a screen 640 wide: a box of 254, for example, would stand at (640 - 254) / 2 =
    // 193.
    EXPECT_EQ(message_box_layout.x, (640 - message_box_layout.width) / 2);
    run(16, nullptr, in_box({{2, KEY_ESCAPE}}));
    EXPECT_GE(message_box_layout.lines, 2);
    EXPECT_EQ(message_box_layout.width, 354);
}

TEST_F(Box, TheEngineBoxShowsACopyOfItsMessage)
{
    // A writable array, so a change made in place would show in the comparison below. The line
    // break becomes a space in the box's own copy.
    const char message[] = "DISK FULL\nTRY AGAIN";
    g_answers.clear();
    PointerScript::start(in_box({{2, KEY_ENTER}}));
    EXPECT_EQ(error_control_callback(message, 0), 0);
    EXPECT_STREQ(message, "DISK FULL\nTRY AGAIN") << "the caller's text is not edited";
    EXPECT_EQ(message_box_layout.message, "DISK FULL TRY AGAIN");
    EXPECT_EQ(message_box_layout.width, 254);
    EXPECT_EQ(front_end_state.result, 1);
}

// The box's palette work: the backdrop darkens entries 80 to 127 a
// quarter, and the flag colours come back into 81 to 127 afterwards.
struct BoxPalette : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        // The entries all get the same colour, so an entry's number alone decides whether it
        // should change. 63 is the highest level of a 6-bit palette.
        for (int i = 0; i < 256; ++i) working_palette[i][0] = 63, working_palette[i][1] = 40, working_palette[i][2] = 3;
        set_palette_6bit(&working_palette[0][0], 0, 256);
    }
    void TearDown() override
    {
        keyboard_config.used_shown = keyboard_config.reserved_shown = 0;
        host_set_data_dir("");
        // own_data is filled by flag_file alone, so a test that wrote no file deletes nothing.
        if (!own_data.empty()) std::filesystem::remove_all(own_data);
        FrontEnd::TearDown();
    }
    // Writes a palette file of the given length, three bytes to a colour, where colour i is (i,
    // 10, 20), and points the data directory at it. The red level thus tells which colour landed
    // in an entry.
    void flag_file(size_t colours)
    {
        own_data = host_user_dir() + "/flag-palette-data";
        std::filesystem::remove_all(own_data);
        host_set_data_dir(own_data);
        const std::filesystem::path file = host_data_file(FLAG_PALETTE);
        std::filesystem::create_directories(file.parent_path());
        std::string bytes;
        for (size_t i = 0; i < colours; ++i) bytes += char(i), bytes += char(10), bytes += char(20);
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string own_data;
};

TEST_F(BoxPalette, DimmingTakesAQuarterOffEntries80To127UnlessAKeyWarningShows)
{
    dim_palette();
    for (int i : {80, 100, 127}) {
        EXPECT_EQ(working_palette[i][0], 48) << i; // 63 - 15
        EXPECT_EQ(working_palette[i][1], 30) << i;
        EXPECT_EQ(working_palette[i][2], 3) << i << ": a quarter of 3 rounds down to nothing";
        // The display keeps four times the 6-bit level, so 48 is shown as 192.
        EXPECT_EQ(display_palette[i].red, 48 * 4) << i << " is on the display";
    }
    // The entries just outside the range on either side, which must keep their 63.
    for (int i : {79, 128}) {
        EXPECT_EQ(working_palette[i][0], 63) << i;
        EXPECT_EQ(display_palette[i].red, 63 * 4) << i;
    }
    // Each flag is tried alone. Were the palette dimmed again, entry 100 would fall from 48 to 36.
    for (uint8_t* flag : {&keyboard_config.used_shown, &keyboard_config.reserved_shown}) {
        *flag = 1;
        dim_palette();
        EXPECT_EQ(working_palette[100][0], 48) << "unchanged while a key warning shows";
        *flag = 0;
    }
}

TEST_F(BoxPalette, TheFlagColoursGoBackIntoEntries81To127)
{
    // 47 colours fill entries 81 to 127 exactly: colour 0 goes into 81 and colour 46 into 127,
    // which is why the red levels below are 0 and 46.
    flag_file(47);
    load_flag_palette();
    EXPECT_EQ(working_palette[81][0], 0);
    EXPECT_EQ(working_palette[127][0], 46);
    EXPECT_EQ(working_palette[127][2], 20);
    EXPECT_EQ(display_palette[127].red, 46 * 4);
    EXPECT_EQ(working_palette[80][0], 63);
    EXPECT_EQ(working_palette[128][0], 63);
    // A longer file gives no more than 47; a shorter one is refused naming
    // the file, before any colour of it is taken.
    flag_file(60);
    // Copied without a bound, 60 colours would run on to entry 140, so 128 keeping its 63 shows
    // where the load stops.
    load_flag_palette();
    EXPECT_EQ(working_palette[128][0], 63);
    // Red goes back to 63 throughout, so the last check can tell whether the refused file changed
    // anything: its colour 0 would put 0 into entry 81.
    for (int i = 0; i < 256; ++i) working_palette[i][0] = 63;
    flag_file(10);
    // The refusal ends the program with a message; run_trapped catches that end so the text can be
    // read. Ten colours of three bytes are the 30 bytes it names.
    const Ending e = run_trapped([] { load_flag_palette(); });
    EXPECT_TRUE(e.ended);
    EXPECT_NE(e.box_text.find(std::string("load_flag_palette: ") + FLAG_PALETTE + " (" + quoted_path(host_data_file(FLAG_PALETTE)) +
                              ")\nthe file holds 30 bytes, fewer than the 47 colours (141 bytes) it must give"),
              std::string::npos)
        << e.box_text;
    EXPECT_EQ(working_palette[81][0], 63);
}

// The box on the 3D display against the recording device, with the kit's
// fonts, common set and backdrop texture.
struct HardwareBox : HardwareFrontEnd {};

TEST_F(HardwareBox, TheShadeIsDrawnUnderTheBoxNotOverIt)
{
    g_code = 1;
    g_answers.clear();
    // Enter waits until frame 6, so several frames of the box are recorded before it closes.
    PointerScript::start(in_box({{6, KEY_ENTER}}));
    run_front_end_screen(&g_parent);
    ASSERT_EQ(g_answers.size(), 1u);
    const MessageBoxLayout& b = message_box_layout;
    // Judges a draw by the mean of its vertices, so a quad counts by its centre. The draw must
    // have at least one vertex, as the sum is divided by their number.
    const auto inside_box = [&](const RecordedCall& d) {
        float cx = 0, cy = 0;
        for (const HostTLVertex& v : d.vertices) cx += v.x, cy += v.y;
        cx /= float(d.vertices.size()), cy /= float(d.vertices.size());
        return cx > b.x && cx < b.x + b.width && cy > b.y && cy < b.y + b.height;
    };
    // Each frame of the box: the shade (its vertices a quarter see-through),
    // then the question and the two answers over it.
    int shaded_frames = 0;
    for (size_t i = 0; i < device.calls.size(); ++i) {
        const RecordedCall& d = device.calls[i];
        // The top byte of the diffuse colour is its alpha. A first vertex with 192 picks out the
        // shade among the draws.
        if (d.kind != RecordedCall::DRAW || d.vertices.empty() || d.vertices[0].diffuse >> 24 != 192) continue;
        ++shaded_frames;
        // Counts from the shade up to the end of its scene, so draws of the next frame are left
        // out. Anything drawn before the shade is not counted either, which is what proves the
        // order.
        int over = 0;
        for (size_t k = i + 1; k < device.calls.size() && device.calls[k].kind != RecordedCall::END_SCENE; ++k)
            if (device.calls[k].kind == RecordedCall::DRAW && !device.calls[k].vertices.empty() && inside_box(device.calls[k]))
                ++over;
        EXPECT_GE(over, 2) << "the text and the buttons come after the shade in frame " << shaded_frames;
    }
    // The loop above checks nothing when no shade is found, so that case has to fail here.
    EXPECT_GT(shaded_frames, 0) << "the box was shaded";
}

// Without the common set's frames no question could be answered (its answer
// buttons are the set's): the front end's start ends naming the file and
// why, missing or damaged, instead of standing at the first question for
// good; a damaged one is not said to be done without first.
TEST_F(HardwareBox, WithoutTheCommonSetTheFrontEndDoesNotStart)
{
    namespace fs = std::filesystem;
    const std::string set = "front_en\\front_end_gfx\\animation_files\\common\\common.sph";
    const struct {
        const char* what;
        bool there;
        const char* said; // after the file's name and path
    } cases[] = {
        {"missing", false, "No such file or directory"},
        {"empty", true, "the file is shorter than its frame count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // What the fixture loaded is dropped first, with the record of missing files, so that the
        // load below starts afresh in both cases.
        front_end_shutdown();
        reset_front_end_resources();
        reset_sprite_sets();
        reset_missing_data_files();
        const std::string kit = host_data_dir();
        // The process id keeps two test programs running at once from sharing the folder.
        const fs::path copy = fs::path(host_user_dir()) / ("no_common_" + std::to_string(::getpid()));
        fs::remove_all(copy);
        fs::copy(kit, copy, fs::copy_options::recursive | fs::copy_options::create_hard_links);
        const std::string on_disk = host_resolve_path(copy.string(), set.c_str());
        // The file is a hard link to the kit's own, so emptying it in place would empty the kit's
        // file too. It is removed first, and the empty case then creates a new one.
        fs::remove(on_disk);
        if (c.there) std::ofstream(on_disk, std::ios::binary).flush();
        host_set_data_dir(copy.string());
        const Ending e = run_trapped([] { load_front_end_resources(); });
        // Taken while the data directory still points at the copy, because the message names the
        // path there.
        const std::string path = host_data_file(set.c_str());
        host_set_data_dir(kit);
        fs::remove_all(copy);
        EXPECT_TRUE(e.ended && e.code == 1);
        EXPECT_NE(e.box_text.find("load_front_end_resources: " + set + " (" + quoted_path(path) + ")\n" + c.said), std::string::npos)
            << e.box_text;
        EXPECT_EQ(e.box_text.find("none of its sprites is drawn"), std::string::npos) << e.box_text;
        front_end_loaded = 1; // what the broken-off load took is given back
        front_end_shutdown();
        reset_front_end_resources();
        reset_sprite_sets();
    }
    load_front_end_resources(); // as the fixture's end expects
}

} // namespace
