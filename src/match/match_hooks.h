// The match simulation's one way out to presentation: the replay, the
// cameras, the commentary, the crowd and effects, the HUD, the set-play
// overlays, the match's models and the screen.
//
// What every entry promises:
// - Any entry may be null: a call then does nothing and a query answers the
//   default written in brackets beside it. Headless runs and tests leave the
//   table empty and play the same ticks as the game does without a display.
// - No entry draws the match's random numbers, and none writes what the
//   match plays on (the teams, the men, the umpires, the ball,
//   match_globals), save where its group says so: the replay's playback puts
//   back the recorded men and ball, the automatic camera's hold sets the
//   restart countdown, and the frame copies each man's place and pose into
//   his display fields.
// - A query, and the camera's hold, may steer the rules (a banner showing, a
//   transition running, the commentary's last event, a countdown to wait
//   out): a match without a display has the defaults.
//
// install_match_hooks (display/match_scene.h) fills the whole table in one
// place, save the paused frame, which the match screen lends for the length
// of its frame loop when the display brings none.
#pragma once

#include "match/sound_ids.h"

#include <cstdint>

struct PlayerSlot;
struct TeamRecord;

struct MatchHooks {
    // Replay: records the match as it is played and plays a recording back.
    // Called by the tick. During playback the tick is the replay's alone, and
    // only then may it write the men and the ball (it puts back the recorded
    // ones); otherwise it reads the match records and writes none. The game's
    // replay is a screen of its own, with its own frames, panel and keys:
    // nothing of it is drawn over the match.
    struct Replay {
        // Each tick: records it (not during playback).
        void (*record_replay_frame)(uint32_t tick);
        // Each tick: opens the replay screen when one was asked for.
        void (*enter_replay)();
        // Non-zero while a recording plays back instead of the match [0].
        int32_t (*replay_playback_active)();
        // Starts or ends playback mode.
        void (*set_replay_playback)(int32_t on);
        // The whole tick during playback.
        void (*start_replay_playback)(uint32_t tick);
        // Empties the replay buffer (match set-up).
        void (*reset_replay)();
    } replay;

    // Cameras: pointed by the rules at stoppages and stepped once a tick; their
    // random choices are the C runtime's, never the match's. An automatic camera
    // (a close-up, an umpire's signal) sets the match's restart countdown to its
    // hold, which the rules wait out; nothing else here writes a match record.
    struct Camera {
        // Match set-up: resets the camera presets.
        void (*init_camera_system)();
        // Resets one preset.
        void (*reset_cameras)(int32_t preset);
        // Each tick: the camera step.
        void (*update_match_camera)();
        // Each tick on the software path: the view hot keys.
        void (*camera_select_by_keys)();
        // Points the camera for a stoppage.
        void (*set_camera_for_situation)(int32_t x, int32_t height, int32_t y, int32_t view_a, int32_t view_b);
        // Puts the camera at a point.
        void (*set_camera_position)(int32_t x, int32_t height, int32_t y);
        // Turns the camera to a point.
        void (*set_camera_look_at)(int32_t x, int32_t height, int32_t y);
        // Recomputes every preset round a point.
        void (*setup_all_camera_presets)(int32_t x, int32_t z, int32_t y);
        // An automatic camera on the man, held value ticks.
        void (*choose_automatic_camera)(PlayerSlot* man, int32_t value);
        // Follows the man (the scorer).
        void (*track_camera_target)(PlayerSlot* man);
        // The current view number [3].
        int32_t (*camera_view)();
        // Makes a view current.
        void (*set_camera_view)(int32_t view);
        // The cameras set themselves up again.
        void (*flag_camera_resetup)();
        // A new display aspect ratio (the picture is letterboxed to it).
        void (*update_hw_camera)(float aspect);
    } camera;

    // Commentary: phrases asked for by events and changes of state, spoken over
    // the ticks that follow (team and man -1 for none). Its queries (the pending,
    // queued and last spoken events, a phrase under way) may decide what the
    // rules say next; it writes no match record.
    struct Commentary {
        // Forgets everything said.
        void (*reset_commentary)();
        // Queues a phrase of the event's group; event -3 stops the phrase.
        void (*commentate)(int32_t event, int32_t team_a, int32_t man_a, int32_t team_b, int32_t man_b,
                           int32_t priority);
        // Stores one deferred phrase (the last stored wins).
        void (*set_pending_commentary)(int32_t event, int32_t team_a, int32_t man_a, int32_t team_b, int32_t man_b,
                                       int32_t priority);
        // Says the stored phrase.
        void (*flush_pending_commentary)();
        // Forgets the stored phrase.
        void (*clear_pending_commentary)();
        // The stored phrase's event, -1 when none [-1]: the ball's flight
        // stays quiet over a kick's own.
        int32_t (*pending_commentary_event)();
        // The queued event, -1 when none [-1].
        int32_t (*queued_commentary_event)();
        // Forgets the queued event.
        void (*drop_queued_commentary)();
        // The event last spoken [-1].
        int32_t (*last_spoken_event)();
        // Non-zero when commentary is on [0].
        int32_t (*commentary_speaks)();
        // Exchanges two men's spoken-name entries after an interchange.
        void (*swap_name_sample_entries)(int32_t team, int32_t number_a, int32_t number_b);
        // Non-zero while a phrase is under way [0].
        int32_t (*commentary_within_phrase)();
        // Ticks left of the phrase under way [0].
        int32_t (*phrase_remaining_ticks)();
        // A phrase of the group unless one runs (every change of state).
        void (*say_unless_speaking)(int32_t group);
        // Every change of state: a deferred remark.
        void (*service_deferred_remarks)();
        // Silences the commentary.
        void (*mute_commentary)();
        // Lets it speak again.
        void (*unmute_commentary)();
        // Each tick.
        void (*commentary_fill_silence)();
        // Picks a deferred remark.
        void (*choose_situation_remark)();
        // Stamps the clock of the last remark.
        void (*mark_remark_time)();
        // 0..5, -1 when the man has no spoken name [-1].
        int32_t (*find_player_name_sample)(int32_t club, int32_t player_index);
    } commentary;

    // Crowd and match effects: asked for by events and stepped once a tick. They
    // play sound only: they write no match record and draw none of the match's
    // random numbers.
    struct Sound {
        // A reaction of the crowd's by kind (CROWD_*, match/sound_ids.h); CROWD_FOLLOW_BALL each tick.
        void (*crowd_react)(int32_t kind);
        // A crowd reaction for that team.
        void (*crowd_react_to_play)(int32_t kind, int32_t team);
        // At frequency Hz (0: the sample's own), volume 0..127 scaled by the effects setting; pan centre.
        void (*play_effect)(int32_t effect, int32_t frequency, int32_t volume);
        // The same, delay ticks from now; one delayed effect is kept.
        void (*schedule_effect)(int32_t effect, int32_t frequency, int32_t volume, int32_t delay);
        // Each tick: plays the delayed effect when due.
        void (*service_scheduled_effect)();
    } sound;

    // HUD: the score and clock, the message banners and the set-kick, countdown
    // and fight panels. Called by the rules and by the frame; the banners' busy
    // flags and the panels' queries may hold the rules; it writes no match
    // record.
    struct Hud {
        // Each frame: the banner slides.
        void (*update_message_banner)();
        // Non-zero while a message banner shows [0].
        int32_t (*message_banner_busy)();
        // A handle, 0 when refused (one shows already) [0].
        int32_t (*open_message_banner)(int32_t kind);
        // The second banner; a handle, 0 when refused [0].
        int32_t (*open_message_banner2)(int32_t kind);
        // Shows the text in the opened banner.
        void (*show_message)(const char* text, int32_t handle);
        // The banner showing slides away now, its hold cut short.
        void (*end_message_banner)();
        // Clears the banner (a scene cut).
        void (*clear_message_banner)();
        // The team highlight panel of a team with four values. The game's HUD
        // has no such panel and leaves this empty.
        void (*start_team_highlight)(int32_t team, int32_t a, int32_t b, int32_t c, int32_t d);
        // The HUD panel timer down by 256, not below 0.
        void (*step_hud_panel_timer)();
        // Replaces banner line 1 or 2, centred, while a banner shows.
        void (*set_hud_text)(int32_t line, const char* text);
        // Each frame: the score and clock panels.
        void (*draw_score_clock)();
        // A scene cut: the clock shows as paused.
        void (*pause_hud_flag)();
        // The clock shows as running again.
        void (*resume_hud_flag)();
        // Non-zero while the HUD holds the clock paused [0].
        int32_t (*hud_paused)();
        // The set-kick aiming panel.
        void (*open_hud_panel)();
        // The countdown bar, full after twice length ticks.
        void (*open_side_panel)(int32_t length);
        // Aims the set-kick panel. The game's panel draws the meter and the
        // aim error, not an aim of its own: empty in the game.
        void (*set_aiming_panel)(int32_t angle, int32_t distance);
        // Closes both panels; every match set-up starts with them closed.
        void (*close_hud_panels)();
        // Non-zero while the set-kick panel is open [0].
        int32_t (*kick_panel_open)();
        // The person leaves with the kick panel open: it opens again when
        // that match is resumed.
        void (*mark_kick_panel_reopen)();
        // Match set-up: opens the kick panel when it was marked and the match
        // is the one resumed; forgets the mark.
        void (*reopen_kick_panel)();
        // Non-zero while the second HUD panel is open [0].
        int32_t (*second_panel_open)();
        // The set-kick panel's aim error percentage (scaled by the difficulty), strength and maximum.
        void (*kick_panel_values)(float* aim_error, float* strength, float* maximum);
        // Each frame: the kick-strength bar (and the fighters' health bars in a fight).
        void (*draw_power_bar)();
        // The fighters' health-bar positions.
        void (*set_fight_bars)(int32_t a, int32_t b, int32_t c, int32_t d);
    } hud;

    // Set-play overlays: the option rings a human team picks from at a set play,
    // and the rings round its men at a throw-in. Called by the set plays and by
    // the frame; the busy query may hold a set play; they write no match record.
    struct Overlay {
        // Opens a team's option overlay.
        void (*init_team_overlay)(TeamRecord* team, int32_t mode, int32_t arg);
        // Lays the overlay's options on a ring.
        void (*arrange_overlay_ring)(TeamRecord* team, int32_t a, int32_t b, int32_t count);
        // Advances it.
        void (*update_team_overlay)(TeamRecord* team, int32_t mode, int32_t arg);
        // A human team's ring marker point at a throw-in (his zone's centre);
        // 0 when it has none [0].
        int32_t (*team_marker_point)(int32_t team, float* x, float* y, float* z);
        // The throw-in's 8-bit angle [0].
        int32_t (*throw_in_angle)();
        // A human team's ring in a throw-in.
        void (*place_model_ring)(int32_t team, float x, float y, float z, float angle);
        // Non-zero once a team's row of kick-out plans stands in place: the
        // kicking team's (kicking 1) or the other's [1: nothing to wait for].
        int32_t (*kick_out_rows_ready)(int32_t kicking);
        // The kick-out's blink marker: a plan refused or taken.
        void (*start_kick_out_blink)();
    } overlay;

    // Match set-up and models: called while a match is set up and after it ends;
    // they load and free what the match draws and plays, and write no match
    // record.
    struct Models {
        // Graphics and sound of the match (frames may run the first ticks).
        void (*load_match_presentation)(int32_t mode);
        // One of a man's three model instances.
        void (*build_model_instance)(PlayerSlot* man, int32_t level, int32_t record, const char* directory,
                                     const char* const* names, int32_t count);
        // Entering CAPTAINS_MEET on the 3D path: the coin again.
        void (*reload_overlay_model)();
        // Entering COIN_TOSS on the 3D path: drops the last texture slot.
        void (*pop_texture_slot)();
        // After a match: frees everything its set-up loaded.
        void (*release_match_resources)();
    } models;

    // Screen: the frame's drawing, the screen transitions and the paused
    // frame. Called by the match screen each frame and by the rules at
    // scene cuts; a running transition holds the clock and the men. The frame
    // copies each man's place and pose into his display fields; it writes no
    // other match record.
    struct Screen {
        // 0 on the software path [1].
        int32_t (*use_3d_hardware)();
        // Each frame: the men's display poses.
        void (*prepare_men_display)();
        // Each frame: begins the scene, draws the 3D frame, ends it.
        void (*draw_match_scene)();
        // One overlay sprite.
        void (*queue_sprite)(int32_t sprite, int32_t x, int32_t y, int32_t a, int32_t b, int32_t c, int32_t alpha);
        // His name centred at his screen point, when he lies in front of the camera.
        void (*draw_man_name)(PlayerSlot* man);
        // Shows the drawn frame.
        void (*present_frame)();
        // A closing (0) or opening (1) screen transition.
        void (*start_transition)(int32_t effect, int32_t ms, int32_t direction);
        // Non-zero while a screen transition runs [0].
        int32_t (*hw_transition_running)();
        // Steps the transition; non-zero once it has ended [1].
        int32_t (*step_transition)();
        // After a match on the 3D path: the whole picture again.
        void (*restore_transition_viewport)();
        // Software path: fades to black.
        void (*fade_palette_out)();
        // Software path: fades in to the match palette.
        void (*fade_palette_in)();
        // A scene cut: the sprite queue on.
        void (*enable_sprite_queue)();
        // And off.
        void (*disable_sprite_queue)();
        // The text sprite queue on.
        void (*enable_text_sprite_queue)();
        // And off.
        void (*disable_text_sprite_queue)();
        // While P holds the match: draws one frame and reads the keys; 0 when there is no screen [0].
        int32_t (*run_pause_frame)();
    } screen;
};

// The installed table; all entries null until the display fills them.
extern MatchHooks match_hooks;
void clear_match_hooks();

// Callers go through these.
namespace presentation
{

inline void record_replay_frame(uint32_t tick)
{
    if (auto f = match_hooks.replay.record_replay_frame) f(tick);
}
inline void enter_replay()
{
    if (auto f = match_hooks.replay.enter_replay) f();
}
inline int32_t replay_playback_active()
{
    const auto f = match_hooks.replay.replay_playback_active;
    return f ? f() : 0;
}
inline void set_replay_playback(int32_t on)
{
    if (auto f = match_hooks.replay.set_replay_playback) f(on);
}
inline void start_replay_playback(uint32_t tick)
{
    if (auto f = match_hooks.replay.start_replay_playback) f(tick);
}
inline void reset_replay()
{
    if (auto f = match_hooks.replay.reset_replay) f();
}

inline void init_camera_system()
{
    if (auto f = match_hooks.camera.init_camera_system) f();
}
inline void reset_cameras(int32_t preset)
{
    if (auto f = match_hooks.camera.reset_cameras) f(preset);
}
inline void update_match_camera()
{
    if (auto f = match_hooks.camera.update_match_camera) f();
}
inline void camera_select_by_keys()
{
    if (auto f = match_hooks.camera.camera_select_by_keys) f();
}
inline void set_camera_for_situation(int32_t x, int32_t height, int32_t y, int32_t view_a, int32_t view_b)
{
    if (auto f = match_hooks.camera.set_camera_for_situation) f(x, height, y, view_a, view_b);
}
inline void set_camera_position(int32_t x, int32_t height, int32_t y)
{
    if (auto f = match_hooks.camera.set_camera_position) f(x, height, y);
}
inline void set_camera_look_at(int32_t x, int32_t height, int32_t y)
{
    if (auto f = match_hooks.camera.set_camera_look_at) f(x, height, y);
}
inline void setup_all_camera_presets(int32_t x, int32_t z, int32_t y)
{
    if (auto f = match_hooks.camera.setup_all_camera_presets) f(x, z, y);
}
inline void choose_automatic_camera(PlayerSlot* man, int32_t value)
{
    if (auto f = match_hooks.camera.choose_automatic_camera) f(man, value);
}
inline void track_camera_target(PlayerSlot* man)
{
    if (auto f = match_hooks.camera.track_camera_target) f(man);
}
inline int32_t camera_view()
{
    const auto f = match_hooks.camera.camera_view;
    return f ? f() : 3;
}
inline void set_camera_view(int32_t view)
{
    if (auto f = match_hooks.camera.set_camera_view) f(view);
}
inline void flag_camera_resetup()
{
    if (auto f = match_hooks.camera.flag_camera_resetup) f();
}
inline void update_hw_camera(float aspect)
{
    if (auto f = match_hooks.camera.update_hw_camera) f(aspect);
}

inline void reset_commentary()
{
    if (auto f = match_hooks.commentary.reset_commentary) f();
}
inline void commentate(int32_t event, int32_t team_a, int32_t man_a, int32_t team_b, int32_t man_b, int32_t priority)
{
    if (auto f = match_hooks.commentary.commentate) f(event, team_a, man_a, team_b, man_b, priority);
}
inline void set_pending_commentary(int32_t event, int32_t team_a, int32_t man_a, int32_t team_b, int32_t man_b,
                                   int32_t priority)
{
    if (auto f = match_hooks.commentary.set_pending_commentary) f(event, team_a, man_a, team_b, man_b, priority);
}
inline void flush_pending_commentary()
{
    if (auto f = match_hooks.commentary.flush_pending_commentary) f();
}
inline void clear_pending_commentary()
{
    if (auto f = match_hooks.commentary.clear_pending_commentary) f();
}
inline int32_t pending_commentary_event()
{
    const auto f = match_hooks.commentary.pending_commentary_event;
    return f ? f() : -1;
}
inline int32_t queued_commentary_event()
{
    const auto f = match_hooks.commentary.queued_commentary_event;
    return f ? f() : -1;
}
inline void drop_queued_commentary()
{
    if (auto f = match_hooks.commentary.drop_queued_commentary) f();
}
inline int32_t last_spoken_event()
{
    const auto f = match_hooks.commentary.last_spoken_event;
    return f ? f() : -1;
}
inline int32_t commentary_speaks()
{
    const auto f = match_hooks.commentary.commentary_speaks;
    return f ? f() : 0;
}
inline void swap_name_sample_entries(int32_t team, int32_t number_a, int32_t number_b)
{
    if (auto f = match_hooks.commentary.swap_name_sample_entries) f(team, number_a, number_b);
}
inline int32_t commentary_within_phrase()
{
    const auto f = match_hooks.commentary.commentary_within_phrase;
    return f ? f() : 0;
}
inline int32_t phrase_remaining_ticks()
{
    const auto f = match_hooks.commentary.phrase_remaining_ticks;
    return f ? f() : 0;
}
inline void say_unless_speaking(int32_t group)
{
    if (auto f = match_hooks.commentary.say_unless_speaking) f(group);
}
inline void service_deferred_remarks()
{
    if (auto f = match_hooks.commentary.service_deferred_remarks) f();
}
inline void mute_commentary()
{
    if (auto f = match_hooks.commentary.mute_commentary) f();
}
inline void unmute_commentary()
{
    if (auto f = match_hooks.commentary.unmute_commentary) f();
}
inline void commentary_fill_silence()
{
    if (auto f = match_hooks.commentary.commentary_fill_silence) f();
}
inline void choose_situation_remark()
{
    if (auto f = match_hooks.commentary.choose_situation_remark) f();
}
inline void mark_remark_time()
{
    if (auto f = match_hooks.commentary.mark_remark_time) f();
}
inline int32_t find_player_name_sample(int32_t club, int32_t player_index)
{
    const auto f = match_hooks.commentary.find_player_name_sample;
    return f ? f(club, player_index) : -1;
}

inline void crowd_react(int32_t kind)
{
    if (auto f = match_hooks.sound.crowd_react) f(kind);
}
inline void crowd_react_to_play(int32_t kind, int32_t team)
{
    if (auto f = match_hooks.sound.crowd_react_to_play) f(kind, team);
}
inline void play_effect(int32_t effect, int32_t frequency, int32_t volume)
{
    if (auto f = match_hooks.sound.play_effect) f(effect, frequency, volume);
}
inline void schedule_effect(int32_t effect, int32_t frequency, int32_t volume, int32_t delay)
{
    if (auto f = match_hooks.sound.schedule_effect) f(effect, frequency, volume, delay);
}
inline void service_scheduled_effect()
{
    if (auto f = match_hooks.sound.service_scheduled_effect) f();
}

inline void update_message_banner()
{
    if (auto f = match_hooks.hud.update_message_banner) f();
}
inline int32_t message_banner_busy()
{
    const auto f = match_hooks.hud.message_banner_busy;
    return f ? f() : 0;
}
inline int32_t open_message_banner(int32_t kind)
{
    const auto f = match_hooks.hud.open_message_banner;
    return f ? f(kind) : 0;
}
inline int32_t open_message_banner2(int32_t kind)
{
    const auto f = match_hooks.hud.open_message_banner2;
    return f ? f(kind) : 0;
}
inline void show_message(const char* text, int32_t handle)
{
    if (auto f = match_hooks.hud.show_message) f(text, handle);
}
inline void end_message_banner()
{
    if (auto f = match_hooks.hud.end_message_banner) f();
}
inline void clear_message_banner()
{
    if (auto f = match_hooks.hud.clear_message_banner) f();
}
inline void start_team_highlight(int32_t team, int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (auto f = match_hooks.hud.start_team_highlight) f(team, a, b, c, d);
}
inline void step_hud_panel_timer()
{
    if (auto f = match_hooks.hud.step_hud_panel_timer) f();
}
inline void set_hud_text(int32_t line, const char* text)
{
    if (auto f = match_hooks.hud.set_hud_text) f(line, text);
}
inline void draw_score_clock()
{
    if (auto f = match_hooks.hud.draw_score_clock) f();
}
inline void pause_hud_flag()
{
    if (auto f = match_hooks.hud.pause_hud_flag) f();
}
inline void resume_hud_flag()
{
    if (auto f = match_hooks.hud.resume_hud_flag) f();
}
inline int32_t hud_paused()
{
    const auto f = match_hooks.hud.hud_paused;
    return f ? f() : 0;
}
inline void open_hud_panel()
{
    if (auto f = match_hooks.hud.open_hud_panel) f();
}
inline void open_side_panel(int32_t length)
{
    if (auto f = match_hooks.hud.open_side_panel) f(length);
}
inline void set_aiming_panel(int32_t angle, int32_t distance)
{
    if (auto f = match_hooks.hud.set_aiming_panel) f(angle, distance);
}
inline void close_hud_panels()
{
    if (auto f = match_hooks.hud.close_hud_panels) f();
}
inline int32_t kick_panel_open()
{
    const auto f = match_hooks.hud.kick_panel_open;
    return f ? f() : 0;
}
inline void mark_kick_panel_reopen()
{
    if (auto f = match_hooks.hud.mark_kick_panel_reopen) f();
}
inline void reopen_kick_panel()
{
    if (auto f = match_hooks.hud.reopen_kick_panel) f();
}
inline int32_t second_panel_open()
{
    const auto f = match_hooks.hud.second_panel_open;
    return f ? f() : 0;
}
inline void kick_panel_values(float* aim_error, float* strength, float* maximum)
{
    if (auto f = match_hooks.hud.kick_panel_values) f(aim_error, strength, maximum);
}
inline void draw_power_bar()
{
    if (auto f = match_hooks.hud.draw_power_bar) f();
}
inline void set_fight_bars(int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (auto f = match_hooks.hud.set_fight_bars) f(a, b, c, d);
}

inline void init_team_overlay(TeamRecord* team, int32_t mode, int32_t arg)
{
    if (auto f = match_hooks.overlay.init_team_overlay) f(team, mode, arg);
}
inline void arrange_overlay_ring(TeamRecord* team, int32_t a, int32_t b, int32_t count)
{
    if (auto f = match_hooks.overlay.arrange_overlay_ring) f(team, a, b, count);
}
inline void update_team_overlay(TeamRecord* team, int32_t mode, int32_t arg)
{
    if (auto f = match_hooks.overlay.update_team_overlay) f(team, mode, arg);
}
inline int32_t team_marker_point(int32_t team, float* x, float* y, float* z)
{
    const auto f = match_hooks.overlay.team_marker_point;
    return f ? f(team, x, y, z) : 0;
}
inline int32_t throw_in_angle()
{
    const auto f = match_hooks.overlay.throw_in_angle;
    return f ? f() : 0;
}
inline void place_model_ring(int32_t team, float x, float y, float z, float angle)
{
    if (auto f = match_hooks.overlay.place_model_ring) f(team, x, y, z, angle);
}
inline int32_t kick_out_rows_ready(int32_t kicking)
{
    const auto f = match_hooks.overlay.kick_out_rows_ready;
    return f ? f(kicking) : 1;
}
inline void start_kick_out_blink()
{
    if (auto f = match_hooks.overlay.start_kick_out_blink) f();
}

inline void load_match_presentation(int32_t mode)
{
    if (auto f = match_hooks.models.load_match_presentation) f(mode);
}
inline void build_model_instance(PlayerSlot* man, int32_t level, int32_t record, const char* directory,
                                 const char* const* names, int32_t count)
{
    if (auto f = match_hooks.models.build_model_instance) f(man, level, record, directory, names, count);
}
inline void reload_overlay_model()
{
    if (auto f = match_hooks.models.reload_overlay_model) f();
}
inline void pop_texture_slot()
{
    if (auto f = match_hooks.models.pop_texture_slot) f();
}
inline void release_match_resources()
{
    if (auto f = match_hooks.models.release_match_resources) f();
}

inline int32_t use_3d_hardware()
{
    const auto f = match_hooks.screen.use_3d_hardware;
    return f ? f() : 1;
}
inline void prepare_men_display()
{
    if (auto f = match_hooks.screen.prepare_men_display) f();
}
inline void draw_match_scene()
{
    if (auto f = match_hooks.screen.draw_match_scene) f();
}
inline void queue_sprite(int32_t sprite, int32_t x, int32_t y, int32_t a, int32_t b, int32_t c, int32_t alpha)
{
    if (auto f = match_hooks.screen.queue_sprite) f(sprite, x, y, a, b, c, alpha);
}
inline void draw_man_name(PlayerSlot* man)
{
    if (auto f = match_hooks.screen.draw_man_name) f(man);
}
inline void present_frame()
{
    if (auto f = match_hooks.screen.present_frame) f();
}
inline void start_transition(int32_t effect, int32_t ms, int32_t direction)
{
    if (auto f = match_hooks.screen.start_transition) f(effect, ms, direction);
}
inline int32_t hw_transition_running()
{
    const auto f = match_hooks.screen.hw_transition_running;
    return f ? f() : 0;
}
inline int32_t step_transition()
{
    const auto f = match_hooks.screen.step_transition;
    return f ? f() : 1;
}
inline void restore_transition_viewport()
{
    if (auto f = match_hooks.screen.restore_transition_viewport) f();
}
inline void fade_palette_out()
{
    if (auto f = match_hooks.screen.fade_palette_out) f();
}
inline void fade_palette_in()
{
    if (auto f = match_hooks.screen.fade_palette_in) f();
}
inline int32_t run_pause_frame()
{
    const auto f = match_hooks.screen.run_pause_frame;
    return f ? f() : 0;
}
inline void set_sprite_queues(bool on)
{
    const MatchHooks::Screen& s = match_hooks.screen;
    if (auto f = on ? s.enable_sprite_queue : s.disable_sprite_queue) f();
    if (auto f = on ? s.enable_text_sprite_queue : s.disable_text_sprite_queue) f();
}

} // namespace presentation
