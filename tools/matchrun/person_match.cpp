#include "person_match.h"

#include "display/camera_presets.h"
#include "display/hud.h"
#include "gl3d/angle_maths.h"
#include "match/match_driver.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "platform/controllers.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

PersonMatch person_match;

// The person who presses a round: a game pad on his side, as the controller
// screen leaves a device moved to that side. His round is the keys
// tools/keyboard-match.py presses: the stick up, button 2, left, 2, 1, down,
// 2, right, 1 and 3, each held two ticks.
struct PadKey {
    uint32_t buttons;
    uint8_t dirs;
};
constexpr PadKey person_round[] = {{0, 1},        {ACTION_2, 0}, {0, 4},        {ACTION_2, 0}, {ACTION_1, 0},
                                   {0, 2},        {ACTION_2, 0}, {0, 8},        {ACTION_1, 0}, {ACTION_3, 0}};

void plug_in_person(bool on, int32_t side)
{
    std::memset(controllers, 0, sizeof controllers);
    controller_total = on ? 1 : 0;
    if (!on)
        return;
    controllers[0].present = 1;
    controllers[0].kind = CONTROLLER_JOYSTICK;
    controllers[0].side = side;
}

// His pad as a frame reads it: the stick's ways turned to the camera.
void hold_pad(uint32_t buttons, uint8_t raw_dirs)
{
    take_frame_record(controllers[0], input_record{static_cast<uint8_t>(buttons), raw_dirs, 0});
    update_controller_edges();
}

// The round's person: his clock, in hundredths of a tick since his first
// press, and the key he holds and for how many ticks more.
int32_t person_clock = 0;
PadKey round_key{0, 0};
int32_t round_held = 0;

// His pad as a frame reads it before a tick: button 1 at tick `first`, then
// the round, a key every `every` ticks of the person's own time, which runs
// as the match's at normal speed and a hundredth of it in a cut's dark
// fast-forward (he presses by his clock, not by the match's).
void person_frame(int32_t first, int32_t every, int32_t tick)
{
    PadKey key{0, 0};
    if (tick == first || tick == first + 1) {
        key = {ACTION_1, 0};
        person_clock = (tick - first) * 100;
    } else if (tick > first) {
        const int32_t before = person_clock / 100;
        person_clock += 10000 / std::max<int32_t>(match_tick_record.speed_percent, 100);
        const int32_t now = person_clock / 100;
        if (now != before && now >= every && now % every == 0) {
            round_key = person_round[(now / every - 1) % std::size(person_round)];
            round_held = 2;
        }
        if (round_held > 0) {
            key = round_key;
            --round_held;
        }
    }
    hold_pad(key.buttons, key.dirs);
}

// The window's screen transitions: a fade runs a second (62 ticks) of the
// match, which goes on meanwhile; a frame sees its end.
int32_t transition_ticks_left = 0;

// (Only these hooks: whatever else the caller put in the match's hooks
// keeps its entries.)
void window_transitions(bool on)
{
    transition_ticks_left = 0;
    if (!on) {
        match_hooks.screen.start_transition = headless_presentation.screen.start_transition;
        match_hooks.screen.hw_transition_running = headless_presentation.screen.hw_transition_running;
        match_hooks.screen.step_transition = headless_presentation.screen.step_transition;
        return;
    }
    match_hooks.screen.start_transition = [](ScreenTransition, int32_t, TransitionDirection) {
        transition_ticks_left = 62;
    };
    match_hooks.screen.hw_transition_running = [] { return int32_t{transition_ticks_left > 0}; };
    match_hooks.screen.step_transition = [] { return int32_t{transition_ticks_left == 0}; };
}

// The window's set-play ring for a person: his options close up round the
// one in front and its diagram grows, which his press of the option waits
// for. (Only these two steps: the kick-out rows keep the headless answer.)
void window_option_ring(bool on)
{
    match_hooks.overlay.update_team_overlay = headless_presentation.overlay.update_team_overlay;
    if (on)
        match_hooks.overlay.update_team_overlay = [](TeamRecord* team, OverlayPhase phase, int32_t n) {
            if (phase == OVERLAY_CLOSE_UP || phase == OVERLAY_GROW_DIAGRAM)
                update_team_overlay(team, phase, n);
        };
}

// The window's camera for a playing person: the match view, which follows
// the ball, stepped once a tick as a frame steps it, and his stick's ways
// turned by its heading as the game turns them. He sees what it shows.
// (Only the view itself: the rules' own cameras at stoppages are the
// display's, and the match waits on none of them here.)
void window_camera(bool on)
{
    set_camera_yaw_reader(nullptr);
    if (!on)
        return;
    if (!sincos_table_built())
        build_sincos_table();
    camera_view = VIEW_MATCH;
    init_camera_system();
    update_match_camera();
    set_camera_yaw_reader([] { return camera_globals.yaw; });
}

// The window's kick bars for a playing person, as the HUD keeps them each
// frame: his set kick's strength bar and his kick-out's countdown to a
// receiver, opened and closed by the rules; while one runs the set kick's
// time limit waits on it, and a full countdown kicks to the receiver.
void window_bars(bool on)
{
    close_hud_panels();
    auto& hud = match_hooks.hud;
    hud.open_hud_panel = on ? open_hud_panel : headless_presentation.hud.open_hud_panel;
    hud.open_side_panel = on ? open_side_panel : headless_presentation.hud.open_side_panel;
    hud.period_clock_turned = on ? rebase_countdown_bar : headless_presentation.hud.period_clock_turned;
    hud.close_hud_panels = on ? close_hud_panels : headless_presentation.hud.close_hud_panels;
    hud.kick_panel_open = on ? [] { return power_bar.open; } : headless_presentation.hud.kick_panel_open;
    hud.second_panel_open = on ? [] { return countdown_bar.open; } : headless_presentation.hud.second_panel_open;
}

bool presses() { return person_match.presses_from >= 0; }

} // namespace

void person_match_setup(const PersonMatch& p, const MatchRunSettings& s)
{
    person_match = p;
    person_clock = 0;
    round_key = PadKey{0, 0};
    round_held = 0;
    plug_in_person(presses() || p.plays, p.side);
    // A person's match, and its twin, have the window game's fades.
    const bool window = presses() || p.plays || p.window;
    window_transitions(window);
    window_option_ring(window);
    window_bars(p.plays);
    headless_match_setup(s);
    window_camera(p.plays);
    // The person, or in his match's twin the watch of his team.
    if (p.record)
        person_start(p.side, p.record, p.plays, 0, p.first_plan, p.takes_over, p.runs_on);
}

void person_match_before_tick(int32_t tick)
{
    const PersonMatch& p = person_match;
    if (presses())
        person_frame(p.presses_from, p.press_every, tick);
    if (p.record) {
        const PersonPad pad = person_decide();
        if (p.plays)
            hold_pad(pad.buttons, pad.raw_dirs);
    }
    if (transition_ticks_left > 0)
        --transition_ticks_left;
}

void person_match_after_tick()
{
    if (!person_match.plays)
        return;
    keep_kick_bar_rules();
    update_match_camera();
}
