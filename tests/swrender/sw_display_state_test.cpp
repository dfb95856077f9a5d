// The software display's record: modes, drivers, the choice between them,
// the device with its fall-backs and texture formats, the palette flags.
#include "sw_fixture.h"

#include "platform/command_line.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs the display record's mode, driver, device, texture format and palette code against a
// machine made of plain lists. A test fills `machine`, the callbacks in `k_fake` play those lists
// back, and the code under test leaves its results in `display_state` and a few other globals,
// which the test reads. Modes are enumerated before drivers, because the driver choice also yields
// an index into the sorted mode list, and the device is started last. These globals outlive a
// test, so the fixture empties the machine and resets the record each time.
struct FakeDriver {
    const char* name;
    sw_device_desc hardware, emulation;
};

struct FakeMachine {
    // Width, height and bits per pixel, in the order the mode callback takes them.
    std::vector<std::array<int32_t, 3>> modes;
    std::vector<FakeDriver> drivers;
    std::vector<sw_pixel_format> formats;
    // The one device kind whose creation succeeds; other kinds are refused, which forces the
    // fall-back.
    int32_t working_kind = 0;
    std::vector<int32_t> kinds_tried;
};
FakeMachine machine;

// The lambdas capture nothing and reach their data through the global `machine`. The three listing
// callbacks stop as soon as the receiver returns 0, so the code under test can end a listing
// early.
const SwDisplayServices k_fake{
    [](SwModeCallback cb, void* c) {
        for (const auto& m : machine.modes)
            if (!cb(m[0], m[1], m[2], c)) return;
    },
    [](SwDriverCallback cb, void* c) {
        uint8_t guid[16] = {};
        for (const FakeDriver& d : machine.drivers)
            if (!cb(guid, d.name, d.name, d.hardware, d.emulation, c)) return;
    },
    [](SwTextureFormatCallback cb, void* c) {
        for (const sw_pixel_format& f : machine.formats)
            if (!cb(f, c)) return;
    },
    [](int32_t kind, Surface* target) {
        // Logged before the outcome is known, so refused kinds show up in the list too.
        machine.kinds_tried.push_back(kind);
        return kind == machine.working_kind ? sw_device_create(target, kind) : 0;
    },
    [](void*, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
        *x = 100;
        *y = 50;
        *w = 800;
        *h = 600;
    },
};

// A zeroed description stands for the half, hardware or emulation, that a driver lacks.
const sw_device_desc k_none{};
const sw_device_desc k_mono{SW_COLOR_MODEL_MONO, 0, DDBD_8 | DDBD_16, 0};
const sw_device_desc k_rgb{SW_COLOR_MODEL_RGB, SW_PTEXTURECAPS_PERSPECTIVE, DDBD_16 | DDBD_32, DDBD_16};
// Has no 8 or 16 bit depth, so it can't be paired with the 8-bit modes below.
const sw_device_desc k_only32{SW_COLOR_MODEL_RGB, 0, DDBD_32, 0};

class DisplayStateTest : public SwTest {
protected:
    void SetUp() override
    {
        SwTest::SetUp();
        machine = FakeMachine{};
        // Must follow the base SetUp, which installs a null service table.
        set_sw_display_services(&k_fake);
        reset_display_state(nullptr, 3, 4);
    }
};

} // namespace

TEST_F(DisplayStateTest, ModesAreListedSortedAndChosen)
{
    machine.modes = {{640, 480, 8}, {1280, 1024, 16}, {640, 480, 16}, {800, 600, 16}, {640, 480, 32}};
    enum_display_modes();
    const DisplayState& s = display_state;
    ASSERT_EQ(s.mode_count, 4); // 1280 x 1024 is not listed
    // Deeper modes come first, and at equal depth the larger one: 800 x 600 x 16 precedes 640 x
    // 480 x 16.
    const int32_t expect[4][3] = {{640, 480, 32}, {800, 600, 16}, {640, 480, 16}, {640, 480, 8}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.modes[i].width, expect[i][0]) << i;
        EXPECT_EQ(s.modes[i].height, expect[i][1]) << i;
        EXPECT_EQ(s.modes[i].bits, expect[i][2]) << i;
    }
    // 640 x 480 x 8 is chosen although it sorts last; the next list has no such mode, and there
    // the choice is entry 0.
    EXPECT_EQ(s.chosen_mode, 3);
    EXPECT_EQ(s.current_mode.bits, 8);

    machine.modes = {{640, 480, 16}, {800, 600, 16}};
    enum_display_modes();
    EXPECT_EQ(display_state.chosen_mode, 0);
    EXPECT_EQ(display_state.current_mode.width, 800);

    // Identical modes are not merged: 51 are offered and the list stops at 50.
    machine.modes.assign(51, {640, 480, 16});
    enum_display_modes();
    EXPECT_EQ(display_state.mode_count, 50);
}

TEST_F(DisplayStateTest, TheBestDriverAndItsMode)
{
    struct Case {
        const char* what;
        std::vector<FakeDriver> drivers;
        int32_t best;
    };
    const Case cases[] = {
        {"hardware over both software drivers", {{"plain", k_none, k_rgb}, {"mono", k_none, k_mono}, {"hal", k_rgb, k_none}}, 2},
        {"mono over plain software", {{"plain", k_none, k_rgb}, {"mono", k_none, k_mono}}, 1},
        {"the first of equals", {{"a", k_none, k_rgb}, {"b", k_none, k_rgb}}, 0},
    };
    for (const Case& c : cases) {
        machine.drivers = c.drivers;
        reset_display_state(nullptr, 0, 0);
        // Both arguments go in as requests and come back as the chosen indices.
        int32_t d = SW_CHOOSE, m = SW_CHOOSE;
        machine.modes = {{640, 480, 16}};
        enum_display_modes();
        EXPECT_EQ(enum_d3d_drivers(&d, &m), 1) << c.what;
        EXPECT_EQ(d, c.best) << c.what;
        EXPECT_EQ(m, 0) << c.what;
    }

    // Six drivers are offered and five kept. Modes are not listed again after this reset, so just
    // the count is checked.
    machine.drivers.assign(6, FakeDriver{"x", k_none, k_mono});
    reset_display_state(nullptr, 0, 0);
    int32_t d = SW_CHOOSE, m = SW_CHOOSE;
    enum_d3d_drivers(&d, &m);
    EXPECT_EQ(display_state.driver_count, 5);
}

TEST_F(DisplayStateTest, ChoosingDriverAndModeTogether)
{
    machine.modes = {{640, 480, 8}, {640, 480, 32}, {1024, 768, 32}};
    machine.drivers = {{"mono", k_none, k_mono}, {"only32", k_only32, k_none}};
    enum_display_modes(); // sorted: 1024x768x32, 640x480x32, 640x480x8
    ASSERT_EQ(display_state.chosen_mode, 2);

    // Exclusive start-up: the chosen 8-bit mode picks the driver.
    int32_t d = SW_CHOOSE, m = 2;
    ASSERT_EQ(enum_d3d_drivers(&d, &m), 1);
    // Mode 2 is 8 bits deep and only "mono" has that depth, hence driver 0.
    EXPECT_EQ(d, 0);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(display_state.client_width, 640);

    // A given driver that cannot draw the given mode: the mode is chosen afresh.
    d = 1;
    m = 2;
    ASSERT_EQ(enum_d3d_drivers(&d, &m), 1);
    EXPECT_EQ(d, 1);
    // "only32" needs 32 bits; entry 0, 1024 x 768 x 32, is the first such mode.
    EXPECT_EQ(m, 0);

    // Windowed: no driver draws at the desktop's depth, so a mode is chosen.
    exclusive_mode = 0;
    d = 0;
    m = SW_WINDOWED;
    ASSERT_EQ(enum_d3d_drivers(&d, &m), 1);
    // "mono" draws 8 and 16 bits, and of the depths 32, 32 and 8 only entry 2 fits. The client
    // area now comes from the window callback, not from the mode.
    EXPECT_EQ(m, 2);
    EXPECT_EQ(display_state.client_x, 100);
    EXPECT_EQ(display_state.client_width, 800);
    // Put back by hand, since the fixture does not assign this global itself.
    exclusive_mode = 1;

    // Nothing can draw any listed mode: the choice fails instead of yielding -100.
    machine.modes = {{640, 480, 8}};
    machine.drivers = {{"only32", k_only32, k_none}};
    reset_display_state(nullptr, 0, 0);
    enum_display_modes();
    d = SW_CHOOSE;
    m = 0;
    EXPECT_EQ(enum_d3d_drivers(&d, &m), 0);
    EXPECT_EQ(d, SW_NONE_FOUND);
}

TEST_F(DisplayStateTest, DeviceFallsBackAndChoosesATextureFormat)
{
    machine.modes = {{640, 480, 8}, {640, 480, 16}};
    machine.drivers = {{"mono", k_none, k_mono}};
    machine.working_kind = 2;
    machine.formats = {
        {SW_PF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0},          // chosen first
        {SW_PF_RGB | SW_PF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000}, // skipped
        {SW_PF_PALETTEINDEXED8, 8, 0, 0, 0, 0},
        {SW_PF_RGB, 16, 0, 0x07E0, 0x001F, 0},                // an empty mask: skipped
        {SW_PF_PALETTEINDEXED4, 4, 0, 0, 0, 0},               // the last palettised wins
        {SW_PF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    };
    enum_display_modes();
    int32_t d = SW_CHOOSE, m = SW_CHOOSE;
    ASSERT_EQ(enum_d3d_drivers(&d, &m), 1);
    ASSERT_EQ(start_d3d_device(target), 1);
    // Kinds are tried upwards from 0 until one works.
    EXPECT_EQ(machine.kinds_tried, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(sw_device.kind, 2);
    EXPECT_EQ(display_state.device_ready, 1);
    const DisplayState& s = display_state;
    // Six offered less two skipped leaves four, and indices count the kept ones: the 4-bit
    // palettised format is fifth offered but entry 2 here.
    ASSERT_EQ(s.texture_format_count, 4);
    // Bit counts come from the masks: 0xF800 has five bits set, 0x07E0 six.
    EXPECT_EQ(s.texture_formats[0].red_bits, 5);
    EXPECT_EQ(s.texture_formats[0].green_bits, 6);
    EXPECT_EQ(s.chosen_texture_format, 2);
    EXPECT_EQ(current_texture_format.index_bits, 4);
    EXPECT_EQ(s.modes[0].renderable, 1); // 16 bits
    EXPECT_EQ(s.modes[1].renderable, 1); // 8 bits
    EXPECT_EQ(s.current_mode.renderable, 1);

    machine.formats.assign(60, sw_pixel_format{SW_PF_PALETTEINDEXED8, 8, 0, 0, 0, 0});
    enum_texture_formats_again();
    EXPECT_EQ(display_state.texture_format_count, 50);

    machine.working_kind = 5; // no device at all
    EXPECT_EQ(start_d3d_device(target), 0);
}

TEST_F(DisplayStateTest, PaletteFlagsFollowTheDisplayKind)
{
    Surface* deep = surface_new(16, 16, 16, 0xF800, 0x07E0, 0x001F, 0);
    // A 16-bit surface counts as success, yet no palette is attached.
    EXPECT_EQ(attach_display_palette(deep), 1);
    EXPECT_EQ(palette_attached, 0);
    surface_delete(deep);

    exclusive_mode = 1;
    attach_display_palette(target);
    EXPECT_EQ(palette_attached, 1);
    // In exclusive mode the ten entries at each end, 0 to 9 and 246 to 255, are flagged
    // differently from the middle; the checks sit on both sides of each boundary.
    EXPECT_EQ(sw_palette_flags[0], 0x40);
    EXPECT_EQ(sw_palette_flags[9], 0x40);
    EXPECT_EQ(sw_palette_flags[10], 0x41);
    EXPECT_EQ(sw_palette_flags[245], 0x41);
    EXPECT_EQ(sw_palette_flags[246], 0x40);
    exclusive_mode = 0;
    attach_display_palette(target);
    EXPECT_EQ(sw_palette_flags[100], 0x80);
    exclusive_mode = 1;

    reset_display_state(nullptr, 7, 8);
    EXPECT_EQ(palette_attached, 0);
    EXPECT_EQ(display_state.size_words[0], 7);
    // The base SetUp had created a device on `target`, so the null shows that the reset lets go of
    // it.
    EXPECT_EQ(sw_device.target, nullptr);
}

// The note box formats into 256 bytes and ends the line there, however long
// the text; with no display the note goes to stderr.
TEST(D3dMessageBox, FormatsAndEndsTheLineWithinItsBuffer)
{
    // The final 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    testing::internal::CaptureStderr();
    d3d_message_box("%d drivers, %s", 3, "none usable");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[D3DRM Example Message] 3 drivers, none usable\r\n\n");

    const std::string long_text(400, 'x');
    testing::internal::CaptureStderr();
    d3d_message_box("%s", long_text.c_str());
    // 253 characters, the two of the line end and the terminating zero make 256. The last newline
    // is added outside that buffer, as in the short case.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[D3DRM Example Message] " + std::string(253, 'x') + "\r\n\n");
}
