// The set-play overlays: the coin, the kick-out rows, the ring, the blink
// markers, and what the HUD pass draws for them by match state.
#include "display/hud.h"
#include "match/match_flow.h"
#include "display/hud_draw.h"
#include "display/match_scene.h"
#include "match/banners.h"
#include "match/headless_match.h"
#include "match/kick_outs.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "model/anim_table.h"
#include "model/skeleton.h"
#include "platform/app_state.h"
#include "platform/controllers.h"
#include "players/contact_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>
#include <iterator>
#include <tuple>

namespace {

class Overlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear_game_state_block();
        clear_match_hooks();
        reset_hud();
        reset_hud_draw();
        hud_capture = true;
        coin_accumulator = 0;
        rows_ready[0] = rows_ready[1] = 0;
        blink_markers[0] = blink_markers[1] = BlinkMarker{};
        match_globals.ticks_last_frame = 1;
        match_globals.pending_cut_state = -1;
        for (int t = 0; t < 2; ++t) {
            team_records[t].side = static_cast<uint8_t>(t + 1);
            team_records[t].other_team = &team_records[1 - t];
            team_records[t].human_count = 1;
            for (PlayerSlot& m : team_records[t].slots) m.team = &team_records[t];
        }
        // The kicking team's man holds the ball with a controller.
        static controller_record pad;
        PlayerSlot* kicker = &team_records[0].slots[0];
        kicker->contest_group = &pad;
        match_globals.controlled_man_a = match_globals.ball_holder = kicker;
    }
    void TearDown() override
    {
        reset_hud_draw();
        clear_game_state_block();
    }
    std::vector<HudDrawn> sprites(int32_t first, int32_t last) const
    {
        std::vector<HudDrawn> out;
        for (const HudDrawn& d : hud_drawn)
            if (d.set == HUD_PANELS && d.sprite >= first && d.sprite <= last) out.push_back(d);
        return out;
    }
    TeamRecord& a = team_records[0];
    TeamRecord& b = team_records[1];
};

TEST_F(Overlay, TheCoinTurnsToItsRestFrames)
{
    init_team_overlay(&a, OVERLAY_COIN, 2);
    a.overlay.choice = 1;
    match_globals.ticks_last_frame = 21;
    int steps = 0;
    while (a.overlay.choice != 0 && steps < 50) update_team_overlay(&a, OVERLAY_SPIN_COIN, 2), ++steps;
    EXPECT_EQ(a.overlay.coin_frame, 5);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(coin_accumulator, 0);
    EXPECT_EQ(a.overlay.panel_x, 440) << "side 1";

    a.overlay.choice = -1;
    steps = 0;
    while (a.overlay.choice != 0 && steps < 50) update_team_overlay(&a, OVERLAY_SPIN_COIN, 2), ++steps;
    EXPECT_EQ(a.overlay.coin_frame, 0);
    EXPECT_EQ(steps, 5);

    a.overlay.choice = 0;
    update_team_overlay(&a, OVERLAY_SPIN_COIN, 2);
    EXPECT_EQ(a.overlay.coin_frame, 0) << "a still coin";
}

TEST_F(Overlay, TheTossChoiceShowsItsFrame)
{
    init_team_overlay(&b, OVERLAY_TOSS_CHOICE, 2);
    EXPECT_EQ(b.overlay.coin_frame, 1);
    EXPECT_EQ(b.overlay.panel_x, 100);
    b.overlay.choice = 2;
    update_team_overlay(&b, OVERLAY_SHOW_CHOICE, 2);
    EXPECT_EQ(b.overlay.coin_frame, 0);
    // The pointer's slide runs down with the ticks, to 0 and no further.
    b.overlay.slide_timer = 70;
    match_globals.ticks_last_frame = 3;
    update_team_overlay(&b, OVERLAY_SHOW_CHOICE, 2);
    EXPECT_EQ(b.overlay.slide_timer, 67);
    b.overlay.slide_timer = 2;
    update_team_overlay(&b, OVERLAY_SHOW_CHOICE, 2);
    EXPECT_EQ(b.overlay.slide_timer, 0);
}

// The end pointer shows the choice: across the ground until one is made,
// then swung to its end a step a tick, and back over the same 70 steps for
// the other end; the next toss starts across again.
TEST_F(Overlay, TheEndPointerSwingsToTheChosenEnd)
{
    // Frames until the pointer stands at `end`, counting the one it arrives in.
    auto frames_to = [](int32_t choice, int32_t end) {
        int n = 1;
        while (end_pointer_place(choice) != end && n < 100) ++n;
        return n;
    };
    match_globals.match_state = PLAY_ON;
    draw_overlay_by_state();
    EXPECT_EQ(end_pointer_place(0), 35);
    match_globals.ticks_last_frame = 5;
    EXPECT_EQ(end_pointer_place(1), 30);
    EXPECT_EQ(frames_to(1, 0), 6);
    match_globals.ticks_last_frame = 1;
    EXPECT_EQ(frames_to(2, 70), 70) << "the rules' 70 ticks before it may swing back";
    EXPECT_EQ(end_pointer_place(2), 70) << "and there it stays";
    // The toss's own drawing moves it by the winner's choice.
    match_globals.match_state = COIN_TOSS;
    match_globals.toss_winner = 0;
    a.overlay.choice = 1;
    draw_overlay_by_state();
    EXPECT_EQ(end_pointer_place(1), 68);
    match_globals.match_state = PLAY_ON;
    draw_overlay_by_state();
    EXPECT_EQ(end_pointer_place(2), 70) << "a new toss starts where its choice points";
}

TEST_F(Overlay, KickOutRowsEnterInTurnAndAreReadyTheTickAfter)
{
    init_team_overlay(&a, OVERLAY_KICK_OUT_ROW, 8);
    init_team_overlay(&b, OVERLAY_KICK_OUT_ROW_TOP, 8);
    EXPECT_EQ(a.overlay.rows[3].aux, 30) << "left to right";
    EXPECT_EQ(b.overlay.rows[3].aux, 40) << "right to left";
    std::vector<int> arrival(8, -1);
    int tick = 0;
    for (; tick < 400 && !rows_ready[0]; ++tick) {
        update_team_overlay(&a, OVERLAY_ROW_RISES, 8);
        for (int k = 0; k < 8; ++k)
            if (arrival[k] < 0 && a.overlay.rows[k].aux == -1) arrival[k] = tick;
    }
    ASSERT_TRUE(rows_ready[0]);
    for (int k = 1; k < 8; ++k) EXPECT_EQ(arrival[k] - arrival[k - 1], 10) << k;
    EXPECT_EQ(tick - 1, arrival[7] + 1) << "ready only on the tick after the last arrival";
    for (const auto& r : a.overlay.rows) EXPECT_EQ(r.y, 426 << 16);

    for (int i = 0; i < 400 && !rows_ready[1]; ++i) update_team_overlay(&b, OVERLAY_ROW_DROPS, 8);
    EXPECT_TRUE(rows_ready[1]);
    EXPECT_EQ(b.overlay.rows[0].y, 6 << 16);

    for (int i = 0; i < 400 && rows_ready[0]; ++i) update_team_overlay(&b, OVERLAY_ROW_LIFTS, 8);
    EXPECT_FALSE(rows_ready[0]) << "the other team's rows leaving clear the first ready flag as well";
    EXPECT_EQ(b.overlay.rows[5].y, -80 << 16);
}

TEST_F(Overlay, RowsStandStillWhileABannerShowsOrTheHudHolds)
{
    init_team_overlay(&a, OVERLAY_KICK_OUT_ROW, 8);
    open_message_banner(2);
    update_team_overlay(&a, OVERLAY_ROW_RISES, 8);
    EXPECT_EQ(a.overlay.rows[1].aux, 10);
    clear_message_banner();
    match_globals.hud_hold = 1;
    update_team_overlay(&a, OVERLAY_ROW_RISES, 8);
    EXPECT_EQ(a.overlay.rows[1].aux, 10);
}

TEST_F(Overlay, TheRingTurnsByItsStep)
{
    init_team_overlay(&a, OVERLAY_RING, 4);
    const auto front = a.overlay.rows[0];
    EXPECT_EQ(front.x, 530);
    EXPECT_EQ(front.y, 260);
    EXPECT_EQ(front.depth, 256);
    update_team_overlay(&a, OVERLAY_TURN_RING, 4);
    EXPECT_EQ(a.overlay.rows[0].y, front.y) << "a step of 0 leaves the ring";
    a.overlay.step = -16;
    for (int i = 0; i < 3; ++i) update_team_overlay(&a, OVERLAY_TURN_RING, 4);
    EXPECT_EQ(a.overlay.ring_angle, -48);
    update_team_overlay(&a, OVERLAY_TURN_RING, 4);
    EXPECT_EQ(a.overlay.selection, 1) << "a negative step moves the selection up";
    EXPECT_EQ(a.overlay.step, 0);
    a.overlay.step = 64;
    update_team_overlay(&a, OVERLAY_TURN_RING, 4);
    EXPECT_EQ(a.overlay.selection, 0);
}

TEST_F(Overlay, TheChosenBallUpOptionFadesAllFour)
{
    match_globals.match_state = BALL_UP_READY;
    init_team_overlay(&a, OVERLAY_RING, 4);
    b.human_count = 0;
    draw_overlay_by_state();
    auto drawn = sprites(19, 22);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].alpha, 255);
    EXPECT_EQ(drawn[0].flags, 36) << "side 1 is mirrored";
    EXPECT_EQ(drawn[0].depth, 32764 - 256);

    a.setup_chosen = 1;
    hud_drawn.clear();
    draw_overlay_by_state();
    drawn = sprites(19, 22);
    ASSERT_EQ(drawn.size(), 4u);
    for (const HudDrawn& d : drawn) EXPECT_EQ(d.alpha, 255) << "4 x 256 - 769";

    a.overlay.rows[0].depth = 192;
    draw_overlay_by_state(); // the size value follows the depth
    hud_drawn.clear();
    a.overlay.rows[0].depth = 100;
    a.overlay.rows[0].aux = 100;
    draw_overlay_by_state();
    EXPECT_TRUE(sprites(19, 22).empty()) << "alpha 0 queues nothing";
}

TEST_F(Overlay, TheKickOutFrameMovesToTheOtherTeamThenGoes)
{
    match_globals.match_state = KICK_OUT_KICKED_PLAN_1;
    init_team_overlay(&a, OVERLAY_KICK_OUT_ROW, 8);
    init_team_overlay(&b, OVERLAY_KICK_OUT_ROW_TOP, 8);
    a.overlay.selection = 2;
    b.overlay.selection = 5;
    draw_overlay_by_state();
    auto frame = sprites(40, 40);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[0].x, a.overlay.rows[2].x);
    EXPECT_EQ(sprites(24, 31).size(), 8u);
    EXPECT_EQ(sprites(32, 39).size(), 8u);

    a.setup_chosen = 1;
    hud_drawn.clear();
    draw_overlay_by_state();
    frame = sprites(40, 40);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[1].x, b.overlay.rows[5].x + 59);
    EXPECT_EQ(frame[2].flags, 37);

    b.setup_chosen = 1;
    hud_drawn.clear();
    draw_overlay_by_state();
    EXPECT_TRUE(sprites(40, 40).empty());

    // Rows below their rest give no wrapped alpha.
    a.overlay.rows[0].y = 640 << 16;
    hud_drawn.clear();
    draw_overlay_by_state();
    EXPECT_EQ(sprites(24, 24)[0].alpha, 0);
}

// The computer's kick-out waits for the person's plan against it: the frame
// stands on his row at the top, not on the computer's, which is not drawn.
TEST_F(Overlay, TheKickOutFrameStandsOnThePersonsRowWhileTheComputerWaits)
{
    match_globals.match_state = KICK_OUT_SETUP;
    match_globals.awarded_side = a.side;
    a.human_count = 0;
    init_team_overlay(&a, OVERLAY_KICK_OUT_ROW, 8);
    init_team_overlay(&b, OVERLAY_KICK_OUT_ROW_TOP, 8);
    for (int i = 0; i < 400 && !rows_ready[1]; ++i) update_team_overlay(&b, OVERLAY_ROW_DROPS, 8);
    ASSERT_TRUE(rows_ready[1]);
    b.overlay.selection = 3;
    draw_overlay_by_state();
    const auto frame = sprites(PANEL_ROW_CORNER, PANEL_ROW_CORNER);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[0].x, b.overlay.rows[3].x);
    EXPECT_EQ(frame[0].y, 6) << "on his row at the top";
    EXPECT_TRUE(sprites(PANEL_KICKING_ROWS, PANEL_KICKING_ROWS + 7).empty());
    EXPECT_EQ(sprites(PANEL_OTHER_ROWS, PANEL_OTHER_ROWS + 7).size(), 8u);
}

// At a throw-in a person's team sees its zone as a ring on the ground: the
// frame finds the ring's point and the angle through the hook table, and a
// step (up or down) carries the zone, and the ring with it, to the next
// set-up.
TEST_F(Overlay, AThrowInStepCarriesTheRingToTheNextZone)
{
    match_globals.match_state = THROW_IN_READY;
    match_globals.mark_x = 6000;
    match_globals.mark_y = 16000;
    install_match_hooks();
    auto zones_settle = [&] {
        for (int i = 0; i < 200; ++i) {
            update_team_overlay(&a, OVERLAY_THROW_IN_ZONES, 0);
            update_team_overlay(&b, OVERLAY_THROW_IN_ZONES, 0);
            if (!a.overlay.step) break;
        }
    };
    zones_settle();
    float x0, y0, z0, rx0, rz0;
    ASSERT_TRUE(presentation::team_marker_point(0, &x0, &y0, &z0));
    EXPECT_EQ(x0, throw_in_zones[0].centre_x);
    EXPECT_EQ(z0, throw_in_zones[0].centre_y);
    EXPECT_EQ(presentation::throw_in_angle(), overlay_throw_angle);
    throw_in_ring_radii(0, &rx0, &rz0);
    a.overlay.step = 1; // as up gives it
    zones_settle();
    ASSERT_EQ(a.overlay.selection, 1);
    float x1, y1, z1, rx1, rz1;
    ASSERT_TRUE(presentation::team_marker_point(0, &x1, &y1, &z1));
    throw_in_ring_radii(0, &rx1, &rz1);
    EXPECT_GT(rx1, rx0) << "set-up 1's zone is the wider";
    EXPECT_GT(rz1, rz0);
    EXPECT_TRUE(x1 != x0 || z1 != z0) << "and stands deeper in the ground";
    set_camera_yaw_reader(nullptr);
    clear_match_hooks();
}

TEST_F(Overlay, DiagramMarkersGrowFromTheEdges)
{
    match_globals.match_state = BOUNCE_SIREN;
    init_team_overlay(&a, OVERLAY_RING, 4);
    b.human_count = 0;
    a.option_choice = 255;
    for (int i = 0; i < 20; ++i) update_team_overlay(&a, OVERLAY_CLOSE_UP, 4);
    ASSERT_EQ(a.option_choice, 0) << "the first option shows once the front one is held at 192";
    for (int i = 0; i < 20; ++i) update_team_overlay(&a, OVERLAY_GROW_DIAGRAM, 4);
    EXPECT_EQ(a.overlay.diagram_growth, 164);
    draw_overlay_by_state();
    EXPECT_EQ(sprites(19, 22).size(), 1u) << "only the chosen option";
    const auto markers = sprites(23, 23);
    ASSERT_FALSE(markers.empty());
    for (const HudDrawn& m : markers) {
        EXPECT_TRUE(m.y == 164 || m.y == 356) << m.y;
        EXPECT_GE(m.alpha, 0);
        EXPECT_LE(m.alpha, 255);
    }
}

TEST_F(Overlay, BlinkMarkersCountTheirBlinks)
{
    start_blink_marker(0, 2);
    match_globals.match_state = PLAY_ON;
    int shown = 0;
    for (int frame = 0; frame < 20; ++frame) {
        hud_drawn.clear();
        update_hud_countdown();
        shown += !sprites(72, 72).empty();
    }
    EXPECT_EQ(shown, 2 * 2) << "two frames on for each blink";
    EXPECT_EQ(blink_markers[0].blinks, 0);
}

TEST_F(Overlay, ThrowInZonesStandRoundTheSpot)
{
    match_globals.mark_x = 0;
    match_globals.mark_y = 8000;
    update_team_overlay(&a, OVERLAY_THROW_IN_ZONES, 4);
    update_team_overlay(&b, OVERLAY_THROW_IN_ZONES, 4);
    EXPECT_EQ(match_globals.mark_x, 1) << "0 becomes 1 in the match's copy";
    EXPECT_EQ(throw_in_zones[0].kind, 129);
    EXPECT_EQ(throw_in_zones[1].kind, 250);
    EXPECT_GT(throw_in_zones[0].radius_x, 0);
    EXPECT_GT(throw_in_zones[0].radius_y, 0);
    a.overlay.step = 1;
    for (int i = 0; i < 200 && a.overlay.step; ++i) update_team_overlay(&a, OVERLAY_THROW_IN_ZONES, 4);
    EXPECT_EQ(a.overlay.step, 0);
    EXPECT_EQ(a.overlay.selection, 1);
}

// A person's kick-out in a whole match, with the HUD's overlay: his keys
// come as a frame's read gives them, the stick's turned to the camera, a
// quick tap down for one frame. The frame on the row of plans follows each
// tap of Right and Left along the row, wherever the camera looks, and the
// plan it frames is the one his button takes.
class PersonsKickOut : public HeadlessMatch, public ::testing::WithParamInterface<int32_t> {
protected:
    controller_record& pad = controllers[0];
    static inline int32_t camera_yaw = 0;
    void SetUp() override { afresh(); }
    // A match started afresh, the person's pad on the home team.
    void afresh()
    {
        std::memset(controllers, 0, sizeof controllers);
        controller_total = 1;
        pad.present = 1;
        pad.kind = CONTROLLER_JOYSTICK;
        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
        pad.side = -1; // the home team's
        // A test of the animation driver before this one may have put its own
        // rows and model in the place of the ones the match loaded.
        if (!animation_table[0].data || !player_model.model) {
            use_3d_hardware = 1;
            load_player_model();
            load_animations();
            init_ball_contact_tables();
        }
        headless_match_setup(MatchRunSettings{});
        install_match_hooks();
        // No frame is drawn here to step a screen transition: one the match
        // started (a test before may have made them live) would hold the men
        // still for good.
        match_hooks.screen.start_transition = headless_presentation.screen.start_transition;
        match_hooks.screen.hw_transition_running = headless_presentation.screen.hw_transition_running;
        reset_hud();
        reset_hud_draw();
        hud_capture = true;
        camera_yaw = 0;
        set_camera_yaw_reader([] { return camera_yaw; });
        match_globals.ticks_last_frame = 1;
    }
    void TearDown() override
    {
        set_camera_yaw_reader(nullptr);
        reset_hud_draw();
        HeadlessMatch::TearDown();
        std::memset(controllers, 0, sizeof controllers);
        controller_total = 0;
    }
    // One frame: the device's read, a tick, the banner's step. The men the
    // rules wait for are put where they were going unless `walk`.
    void frame(uint32_t buttons = 0, uint8_t dirs = 0, bool walk = false)
    {
        take_frame_record(pad, input_record{static_cast<uint8_t>(buttons), dirs, 0});
        update_controller_edges();
        if (walk)
            headless_match_tick();
        else
            tick();
        update_message_banner();
    }
    void tap(uint32_t buttons, uint8_t dirs = 0)
    {
        frame(buttons, dirs);
        frame();
    }
    // Through the centre bounce to open play, the set-up and the option
    // chosen with taps; whether it got there.
    bool to_open_play()
    {
        MatchGlobals& m = match_globals;
        m.pre_match_skipped = 1;
        for (int i = 0; i < 30000 && m.match_state != PLAY_ON; ++i)
            frame(i % 40 == 0 ? uint32_t{ACTION_2} : 0u, i % 40 == 20 ? uint8_t{DIR_UP} : uint8_t{0});
        return m.match_state == PLAY_ON;
    }
    // The x of the selection frame the HUD draws; -1 for none.
    static int32_t framed_x()
    {
        hud_drawn.clear();
        draw_overlay_by_state();
        for (const HudDrawn& d : hud_drawn)
            if (d.set == HUD_PANELS && d.sprite == PANEL_ROW_CORNER)
                return d.x;
        return -1;
    }
};

TEST_P(PersonsKickOut, TheFrameFollowsEachTapAndFramesThePlanTaken)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    ASSERT_TRUE(to_open_play());
    script_kick_through(&team_records[1].slots[3], FLIGHT_BEHIND);
    for (int i = 0; i < 2000 && m.match_state != KICK_OUT_SETUP; ++i)
        frame();
    // His kicker fetches the ball and walks back into the goal square.
    for (int i = 0; i < 4000 && m.match_state == KICK_OUT_SETUP && !rows_ready[0]; ++i)
        frame(0, 0, true);
    ASSERT_EQ(m.match_state, KICK_OUT_SETUP);
    ASSERT_TRUE(rows_ready[0]) << "his plans stand in their row";
    ASSERT_EQ(framed_x(), home.overlay.rows[0].x);
    camera_yaw = GetParam();
    const struct {
        uint8_t key;
        int32_t plan;
    } taps[] = {{DIR_RIGHT, 1}, {DIR_RIGHT, 2}, {DIR_RIGHT, 3}, {DIR_LEFT, 2}};
    for (const auto& t : taps) {
        tap(0, t.key);
        EXPECT_EQ(home.setup_choice, t.plan);
        EXPECT_EQ(framed_x(), home.overlay.rows[t.plan].x) << "the frame on plan " << t.plan + 1;
    }
    tap(ACTION_2);
    EXPECT_TRUE(home.setup_chosen);
    EXPECT_EQ(home.setup_choice, 2);
    EXPECT_EQ(m.match_state, KICK_OUT_FORMING_PLAN_2) << "the framed plan is taken";
}

// The camera's heading: behind either goal, and across the ground.
INSTANTIATE_TEST_SUITE_P(CameraHeadings, PersonsKickOut, ::testing::Values(0, 4096, 8192, 12288));

} // namespace

namespace {

// The computer kicks out after the person's own behind: his team's row of
// plans against it drops in from the top, framed, and his taps and button
// choose from it; the computer's kick-out waits for that and then goes on.
TEST_F(PersonsKickOut, APersonDefendingTheComputersKickOutChoosesFromHisOwnRow)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    TeamRecord& away = team_records[1];
    ASSERT_TRUE(to_open_play());
    script_kick_through(&home.slots[3], FLIGHT_BEHIND);
    for (int i = 0; i < 2000 && m.match_state != KICK_OUT_SETUP; ++i)
        frame();
    ASSERT_EQ(m.match_state, KICK_OUT_SETUP);
    ASSERT_EQ(m.awarded_side, away.side) << "the computer kicks out";
    // A press before his row stands is refused, with the blink marker.
    for (int i = 0; i < 4000 && m.match_state == KICK_OUT_SETUP && !kick_out_kicker_ready(); ++i)
        frame(0, 0, true);
    ASSERT_TRUE(kick_out_kicker_ready());
    ASSERT_FALSE(rows_ready[1]);
    tap(ACTION_2);
    EXPECT_FALSE(home.setup_chosen) << "no plan taken unseen";
    EXPECT_EQ(blink_markers[1].blinks, 8);
    blink_markers[1] = BlinkMarker{};
    for (int i = 0; i < 4000 && m.match_state == KICK_OUT_SETUP && !rows_ready[1]; ++i)
        frame(0, 0, true);
    ASSERT_EQ(m.match_state, KICK_OUT_SETUP) << "the computer waits for his plan";
    ASSERT_TRUE(rows_ready[1]) << "his plans stand in their row at the top";
    hud_drawn.clear();
    draw_overlay_by_state();
    int his = 0, computers = 0;
    for (const HudDrawn& d : hud_drawn) {
        his += d.set == HUD_PANELS && d.sprite >= PANEL_OTHER_ROWS && d.sprite < PANEL_OTHER_ROWS + 8;
        computers += d.set == HUD_PANELS && d.sprite >= PANEL_KICKING_ROWS && d.sprite < PANEL_KICKING_ROWS + 8;
    }
    EXPECT_EQ(his, 8);
    EXPECT_EQ(computers, 0) << "the computer's row is not his";
    ASSERT_EQ(framed_x(), home.overlay.rows[0].x) << "the frame stands on his row";
    tap(0, DIR_RIGHT);
    tap(0, DIR_RIGHT);
    EXPECT_EQ(home.setup_choice, 2);
    EXPECT_EQ(framed_x(), home.overlay.rows[2].x);
    tap(ACTION_2);
    EXPECT_TRUE(home.setup_chosen);
    EXPECT_EQ(home.setup_choice, 2);
    EXPECT_EQ(blink_markers[1].blinks, 8) << "the plan taken blinks";
    for (int i = 0; i < 600 && m.match_state == KICK_OUT_SETUP; ++i)
        frame(0, 0, true);
    EXPECT_NE(m.match_state, KICK_OUT_SETUP) << "the computer's kick-out goes on";
    // His plan stands against the computer's: plan 2's four places (five
    // with nobody on the mark) are his men's.
    int placed = 0;
    for (const PlayerSlot& s : home.slots) placed += s.stoppage_man;
    EXPECT_EQ(placed, m.controlled_man_b ? 4 : 5);
}

} // namespace

namespace {

// The prompt for a person's kick-out plan shows only once there are plans to
// take one from, and they stay drawn under it: while it shows, his first tap
// of Right steps the plan and his button takes it, whether his team kicks
// out or defends the computer's kick-out.
class PersonsPlanPrompt : public PersonsKickOut {
protected:
    void plan_prompt(bool his)
    {
        MatchGlobals& m = match_globals;
        TeamRecord& home = team_records[0];
        ASSERT_TRUE(to_open_play());
        // A behind by the other team gives his team the kick-out.
        script_kick_through(his ? &team_records[1].slots[3] : &home.slots[3], FLIGHT_BEHIND);
        for (int i = 0; i < 2000 && m.match_state != KICK_OUT_SETUP; ++i)
            frame();
        ASSERT_EQ(m.match_state, KICK_OUT_SETUP);
        // Worded for his pad: at his own kick-out button 1 takes a plan too.
        const uint16_t PLAN_PROMPT = his ? 394 : 365;
        for (int i = 0; i < 4000 && m.match_state == KICK_OUT_SETUP && m.prompt_banner != PLAN_PROMPT; ++i)
            frame(0, 0, true);
        ASSERT_EQ(m.prompt_banner, PLAN_PROMPT) << "asked for his plan";
        EXPECT_TRUE(kick_out_kicker_ready());
        EXPECT_TRUE(rows_ready[his ? 0 : 1]) << "only once his plans stand";
        hud_drawn.clear();
        draw_overlay_by_state();
        const int32_t first = his ? PANEL_KICKING_ROWS : PANEL_OTHER_ROWS;
        int drawn = 0;
        for (const HudDrawn& d : hud_drawn)
            drawn += d.set == HUD_PANELS && d.sprite >= first && d.sprite < first + 8;
        EXPECT_EQ(drawn, 8) << "drawn under the prompt";
        tap(0, DIR_RIGHT);
        EXPECT_EQ(home.setup_choice, 1) << "the first tap steps the plan";
        EXPECT_EQ(framed_x(), home.overlay.rows[1].x);
        tap(ACTION_2);
        EXPECT_TRUE(home.setup_chosen) << "the first press takes it";
        EXPECT_TRUE(!message_banner.kind || message_banner.step == 3) << "and the prompt goes";
    }
};

TEST_F(PersonsPlanPrompt, OnHisKickOut) { plan_prompt(true); }

TEST_F(PersonsPlanPrompt, OnTheComputersKickOut) { plan_prompt(false); }

// A person's plan for his kick-out is taken by his first press once its
// prompt shows: on the frame it opens, while it slides in (some 0.6 s) and
// once it stands, with one tick to a frame or two or three (slow frames).
// Pressed while his plans still rise into place a press is refused, with
// the blink marker; the first once they stand takes the plan.
TEST_F(PersonsPlanPrompt, HisFirstPressOnceThePlansStandTakesOne)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    const struct {
        int32_t ticks;  // to a frame
        int32_t frames; // after the prompt opens; -1: every other frame from his kicker's stand on
    } cases[] = {
        {1, 0},  {1, 1},  {1, 19}, {1, 37}, {1, 38}, {1, 39}, {1, 40}, {1, 120},
        {2, 0},  {2, 19}, {2, 20}, {3, 0},  {3, 13}, {3, 14}, {1, -1},
    };
    // One frame: the device's read, its ticks, the banner's step.
    auto frame_of = [&](int32_t ticks, uint32_t buttons) {
        take_frame_record(pad, input_record{static_cast<uint8_t>(buttons), 0, 0});
        update_controller_edges();
        for (int32_t t = 0; t < ticks; ++t)
            headless_match_tick();
        m.ticks_last_frame = static_cast<uint16_t>(ticks);
        update_message_banner();
    };
    bool sliding_in = false, standing = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ticks << " ticks a frame, pressed " << c.frames << " frames on");
        afresh();
        ASSERT_TRUE(to_open_play());
        script_kick_through(&team_records[1].slots[3], FLIGHT_BEHIND);
        for (int i = 0; i < 2000 && m.match_state != KICK_OUT_SETUP; ++i)
            frame();
        ASSERT_EQ(m.match_state, KICK_OUT_SETUP);
        if (c.frames < 0) {
            int refused = 0;
            for (int i = 0; i < 4000 && m.match_state == KICK_OUT_SETUP && !home.setup_chosen; ++i) {
                const bool press = kick_out_kicker_ready() && i % 2 == 0;
                blink_markers[1] = BlinkMarker{};
                frame_of(c.ticks, press ? uint32_t{ACTION_2} : 0u);
                if (!press)
                    continue;
                ASSERT_EQ(home.setup_chosen != 0, rows_ready[0] != 0) << "taken once the plans stand, and no sooner";
                refused += !home.setup_chosen && blink_markers[1].blinks == 8;
            }
            EXPECT_TRUE(home.setup_chosen);
            EXPECT_GT(refused, 5) << "refused while the plans rose, with the blink marker";
            continue;
        }
        const uint16_t asked = TEXT_CHOOSE_OWN_KICK_OUT_BUTTONS;
        for (int i = 0; i < 4000 && m.match_state == KICK_OUT_SETUP && m.prompt_banner != asked; ++i)
            frame_of(c.ticks, 0);
        for (int i = 0; i < c.frames; ++i)
            frame_of(c.ticks, 0);
        ASSERT_EQ(m.prompt_banner, asked) << "the prompt asks for his plan";
        sliding_in |= message_banner.step == 1;
        standing |= message_banner.step == 2;
        frame_of(c.ticks, ACTION_2);
        EXPECT_TRUE(home.setup_chosen) << "his press is taken";
    }
    EXPECT_TRUE(sliding_in && standing) << "pressed as the prompt slid in and as it stood";
}

} // namespace

namespace {

// A person's centre bounce with the HUD's overlay, tapped as quickly as a
// person taps. The set-up his button takes is the one the ring turns to,
// even pressed while it still turns. After the siren each step of Up shows
// that option's own diagram, and the option his button takes is the one
// shown.
using PersonsCentreBounce = PersonsKickOut;

TEST_F(PersonsCentreBounce, TheButtonTakesTheSetUpAndOptionShown)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    m.pre_match_skipped = 1;
    for (int i = 0; i < 30000 && m.match_state != CENTRE_BOUNCE_READY; ++i)
        frame();
    ASSERT_EQ(m.match_state, CENTRE_BOUNCE_READY);
    // The toss's banner gone, the set-up's prompt comes up.
    for (int i = 0; i < 2000 && m.prompt_banner != TEXT_CHOOSE_SETUP; ++i)
        frame();
    frame(0, DIR_DOWN);
    frame(ACTION_2);
    ASSERT_TRUE(home.setup_chosen);
    ASSERT_NE(home.overlay.step, 0) << "pressed while the ring turns";
    ASSERT_EQ(m.match_state, BOUNCE_SIREN) << "both teams have chosen";
    // The men walk to their places from here, as in a match.
    for (int i = 0; i < 200 && home.overlay.step; ++i)
        frame(0, 0, true);
    EXPECT_EQ(home.setup_choice, home.overlay.selection) << "the set-up the ring stopped on";
    // The diagram's markers once fully grown: where each stands, and whether
    // at the top edge.
    auto diagram = [&] {
        for (int i = 0; i < 100 && home.overlay.diagram_growth < OVERLAY_SHOWN; ++i)
            frame(0, 0, true);
        hud_drawn.clear();
        draw_overlay_by_state();
        std::vector<std::pair<int32_t, bool>> markers;
        for (const HudDrawn& d : hud_drawn)
            if (d.set == HUD_PANELS && d.sprite == PANEL_DIAGRAM_MARKER)
                markers.emplace_back(d.x, d.y < 260);
        std::sort(markers.begin(), markers.end());
        return markers;
    };
    for (int i = 0; i < 200 && home.option_choice == 255; ++i)
        frame(0, 0, true);
    ASSERT_EQ(home.option_choice, 0) << "the first option shows once the ring has closed up";
    auto step = [&](uint32_t buttons, uint8_t dirs) {
        frame(buttons, dirs, true);
        frame(0, 0, true);
    };
    std::vector<std::vector<std::pair<int32_t, bool>>> shown{diagram()};
    for (int i = 0; i < 200 && m.prompt_banner != TEXT_CHOOSE_OPTION; ++i)
        frame(0, 0, true);
    ASSERT_EQ(m.prompt_banner, TEXT_CHOOSE_OPTION) << "the option's prompt";
    for (int k = 1; k <= 8; ++k) {
        step(0, DIR_UP);
        ASSERT_EQ(m.match_state, BOUNCE_SIREN);
        ASSERT_EQ(home.option_choice, k);
        shown.push_back(diagram());
        EXPECT_GE(shown[k].size(), 2u);
        for (int j = 0; j < k; ++j)
            EXPECT_NE(shown[k], shown[j]) << "option " << k << " shows its own diagram, not option " << j << "'s";
    }
    step(0, DIR_UP);
    EXPECT_EQ(home.option_choice, 0);
    EXPECT_EQ(diagram(), shown[0]);
    step(0, DIR_DOWN);
    EXPECT_EQ(diagram(), shown[8]);
    step(ACTION_2, 0);
    EXPECT_TRUE(home.option_chosen);
    EXPECT_EQ(home.option_choice, 8) << "the option shown is the option taken";
    // Both choices over (the computer's follows his), the overlay goes.
    frame(0, 0, true);
    ASSERT_EQ(m.match_state, BOUNCE_SIREN);
    EXPECT_TRUE(team_records[1].option_chosen);
    hud_drawn.clear();
    draw_overlay_by_state();
    for (const HudDrawn& d : hud_drawn)
        EXPECT_NE(d.set, HUD_PANELS) << "panel sprite " << d.sprite << " drawn after both teams chose";
}

// The first option of a match: its prompt comes up only once the option
// can be taken, the ring closed up round the set-up and the first option's
// diagram whole, and a button then takes it at once. After a step the new
// option's diagram grows a quarter of a second, and a button before it is
// whole does nothing, then or later. Each case's presses, by ticks after
// the option's prompt came up.
struct FirstOptionCase {
    const char* what;
    std::vector<std::tuple<int, uint32_t, uint8_t>> presses;
    bool taken; // the option shown as he pressed the button
};
const FirstOptionCase first_option_cases[] = {
    {"a button as the prompt comes up", {{0, ACTION_2, 0}}, true},
    {"a button 0.3 s after it came up", {{18, ACTION_2, 0}}, true},
    {"Up at 1.5 s and a button 0.15 s after it, the diagram still growing", {{93, 0, DIR_UP}, {102, ACTION_2, 0}},
     false},
    {"Up at 1.5 s and a button 0.4 s after it", {{93, 0, DIR_UP}, {118, ACTION_2, 0}}, true},
    {"Up twice and a button at once", {{93, 0, DIR_UP}, {96, 0, DIR_UP}, {98, ACTION_2, 0}}, false},
    {"Up, a button, and Up again before the diagram is whole", {{93, 0, DIR_UP}, {96, ACTION_2, 0}, {99, 0, DIR_UP}},
     false},
};

class PersonsFirstOption : public PersonsKickOut {};

TEST_P(PersonsFirstOption, ThePromptComesUpOnceTheOptionTakesAPress)
{
    const FirstOptionCase& c = first_option_cases[GetParam()];
    SCOPED_TRACE(c.what);
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    m.pre_match_skipped = 1;
    for (int i = 0; i < 30000 && m.match_state != CENTRE_BOUNCE_READY; ++i)
        frame(0, 0, true);
    ASSERT_EQ(m.match_state, CENTRE_BOUNCE_READY);
    // The toss's banner gone, the set-up's prompt shows, and he takes one
    // at once.
    for (int i = 0; i < 2000 && m.prompt_banner != TEXT_CHOOSE_SETUP; ++i)
        frame(0, 0, true);
    ASSERT_EQ(m.prompt_banner, TEXT_CHOOSE_SETUP);
    frame(0, DIR_DOWN);
    frame(ACTION_2);
    ASSERT_EQ(m.match_state, BOUNCE_SIREN) << "both teams have chosen";
    for (int i = 0; i < 600 && m.prompt_banner != TEXT_CHOOSE_OPTION; ++i) {
        frame(0, 0, true);
        if (m.prompt_banner != TEXT_CHOOSE_OPTION) {
            ASSERT_FALSE(home.option_choice != 255 && home.overlay.diagram_growth == OVERLAY_SHOWN &&
                         !message_banner_busy())
                << "an option to take, the screen free, and no prompt";
        }
    }
    ASSERT_EQ(m.prompt_banner, TEXT_CHOOSE_OPTION) << "the option's prompt shows";
    EXPECT_NE(home.option_choice, 255);
    EXPECT_EQ(home.overlay.diagram_growth, OVERLAY_SHOWN) << "the prompt waits for the first option shown whole";
    int tick = 0;
    for (const auto& [at, buttons, dirs] : c.presses) {
        for (; tick < at; ++tick)
            frame(0, 0, true);
        frame(buttons, dirs, true);
        ++tick;
    }
    const uint8_t shown_last = home.option_choice;
    for (int i = 0; i < 60 && !home.option_chosen; ++i)
        frame(0, 0, true);
    EXPECT_EQ(home.option_chosen != 0, c.taken);
    EXPECT_EQ(home.option_choice, shown_last) << "the option shown as he pressed, taken or still to be";
    if (!c.taken) {
        EXPECT_EQ(m.prompt_banner, TEXT_CHOOSE_OPTION) << "still asked for";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PersonsFirstOption,
                         ::testing::Range(0, static_cast<int32_t>(std::size(first_option_cases))));

// A line-up cut short: the toss's result is told in a banner that stands
// some seconds while the set-up's ring turns behind it. A person pressing
// all the while, a key every 0.35 s as a newcomer does, chooses nothing
// while that banner stands: the set-up is taken only once its prompt has
// come up, and the option only once its own has. Each case, the keys he
// presses in turn.
struct PressesUnderTheTossCase {
    const char* what;
    std::vector<std::pair<uint32_t, uint8_t>> keys;
};
const PressesUnderTheTossCase presses_under_the_toss_cases[] = {
    {"X", {{ACTION_2, 0}}},
    {"Z", {{ACTION_1, 0}}},
    {"C", {{ACTION_3, 0}}},
    {"X, Z, C and the arrows",
     {{ACTION_2, 0}, {ACTION_1, 0}, {ACTION_3, 0}, {0, DIR_UP}, {0, DIR_DOWN}, {0, DIR_LEFT}, {0, DIR_RIGHT}}},
};

class PersonsPressesUnderTheToss : public PersonsKickOut {};

TEST_P(PersonsPressesUnderTheToss, ChooseNothingTheirPromptHasNotShown)
{
    const PressesUnderTheTossCase& c = presses_under_the_toss_cases[GetParam()];
    SCOPED_TRACE(c.what);
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    m.pre_match_skipped = 1;
    bool setup_asked = false, option_asked = false;
    int under_the_toss = 0; // his presses at the set-up while another banner stood
    size_t next = 0;
    for (int i = 0; i < 30000 && m.match_state != PLAY_ON; ++i) {
        const bool choosing = m.match_state == CENTRE_BOUNCE_READY || m.match_state == BOUNCE_SIREN;
        const bool press = choosing && i % 21 == 0;
        const auto key = press ? c.keys[next++ % c.keys.size()] : std::pair<uint32_t, uint8_t>{0, 0};
        if (press && m.match_state == CENTRE_BOUNCE_READY && message_banner_busy() &&
            m.prompt_banner != TEXT_CHOOSE_SETUP)
            ++under_the_toss;
        const bool had_setup = home.setup_chosen, had_option = home.option_chosen;
        frame(key.first, key.second, true);
        setup_asked |= m.prompt_banner == TEXT_CHOOSE_SETUP;
        option_asked |= m.prompt_banner == TEXT_CHOOSE_OPTION;
        if (!had_setup && home.setup_chosen) {
            ASSERT_TRUE(setup_asked) << "the set-up taken at tick " << i << " before its prompt came up";
        }
        if (!had_option && home.option_chosen) {
            ASSERT_TRUE(option_asked) << "the option taken at tick " << i << " before its prompt came up";
        }
    }
    EXPECT_GT(under_the_toss, 3) << "he pressed under the toss's banner";
    EXPECT_EQ(m.match_state, PLAY_ON) << "his presses once asked took both";
}

INSTANTIATE_TEST_SUITE_P(Cases, PersonsPressesUnderTheToss,
                         ::testing::Range(0, static_cast<int32_t>(std::size(presses_under_the_toss_cases))));

} // namespace
