// The match simulation's one way out to presentation: the replay, the
// cameras, the commentary, the crowd and effects, the HUD, the set-play
// overlays, the match's models and the screen.
//
// What every entry promises:
// - No entry draws the match's random numbers, and none writes what the
//   match plays on (the teams, the men, the umpires, the ball,
//   match_globals), save where its group says so: the replay's playback puts
//   back the recorded men and ball, the automatic camera's hold sets the
//   restart countdown, the overlays set a human team's choice, and the frame
//   copies each man's place and pose into his display fields.
// - A question, and the camera's hold, may steer the rules (a banner
//   showing, a transition running, the commentary's last event, a countdown
//   to wait out). The headless presentation's answers are those of a match
//   without a display, which plays the same ticks as the game.
//
// The table is written once, as one list a group below. Each entry is one
// line, after its line of contract:
//   DO(group, name, (parameters), (arguments))
//       an operation; the headless presentation does nothing;
//   ASK(group, type, name, (parameters), (arguments), answer)
//       a question; the headless presentation answers `answer`.
// The arguments are the parameters' names, as the call passes them on. The
// lists make the table's members, the headless presentation and the calls
// the match makes (presentation::name).
//
// A parameter that takes one of a few values has a type below that names
// each: the camera views, the overlays' kinds and phases, the screen
// transitions, the set-up modes, the team highlights, and (match/sound_ids.h)
// the effects, the crowd's reactions and the commentary's events.
//
// Installing: a presentation is a MatchHooks that starts as
// `headless_presentation` (as every MatchHooks does) with the entries it
// fills set. The game's display installs its own (install_match_hooks,
// display/match_scene.h); matchrun and the tests install the headless one
// (clear_match_hooks). An entry set to null answers as the headless one.
#pragma once

#include "match/sound_ids.h"

#include <cstdint>

struct PlayerSlot;
struct TeamRecord;

// Replay: records the match as it is played and plays a recording back.
// Called by the tick. During playback the tick is the replay's alone, and
// only then may it write the men and the ball (it puts back the recorded
// ones); otherwise it reads the match records and writes none. The game's
// replay is a screen of its own, with its own frames, panel and keys:
// nothing of it is drawn over the match.
#define MATCH_REPLAY_HOOKS(DO, ASK)                                                                                    \
    /* Each tick: records it (not during playback). */                                                                 \
    DO(replay, record_replay_frame, (uint32_t tick), (tick))                                                           \
    /* Each tick: opens the replay screen when one was asked for. */                                                   \
    DO(replay, enter_replay, (), ())                                                                                   \
    /* Non-zero while a recording plays back instead of the match. */                                                  \
    ASK(replay, int32_t, replay_playback_active, (), (), 0)                                                            \
    /* Starts (on non-zero) or ends playback mode. */                                                                  \
    DO(replay, set_replay_playback, (int32_t on), (on))                                                                \
    /* The whole tick during playback. */                                                                              \
    DO(replay, start_replay_playback, (uint32_t tick), (tick))                                                         \
    /* Empties the replay buffer (match set-up). */                                                                    \
    DO(replay, reset_replay, (), ())

// The display's camera views, one preset each, by how each follows play.
enum CameraView : int32_t {
    VIEW_WIDE_CHASE,
    VIEW_CLOSE_CHASE,
    VIEW_SIDELINE,             // tracks the play from the side line
    VIEW_MATCH,                // the high side view a match starts in and comes back to
    VIEW_DIAGONAL,
    VIEW_TOWARD_NEGATIVE_GOAL, // from behind the ball toward the goal at negative x
    VIEW_TOWARD_POSITIVE_GOAL, // the same toward positive x
    VIEW_SITUATION,            // the wing camera the rules point at a stoppage; the automatic camera's
    VIEW_FREE,                 // moved by the keys; the radar turns with it
    VIEW_REPLAY_ORBIT,         // in the instant replay, turned about the followed man with the mouse
};

// Cameras: pointed by the rules at stoppages and stepped once a tick; their
// random choices are the C runtime's, never the match's. An automatic camera
// (a close-up, an umpire's signal) sets the match's restart countdown to its
// hold, which the rules wait out; nothing else here writes a match record.
// Points are in ground units, height the third axis.
#define MATCH_CAMERA_HOOKS(DO, ASK)                                                                                    \
    /* Match set-up: resets the camera presets. */                                                                     \
    DO(camera, init_camera_system, (), ())                                                                             \
    /* Puts one view's camera back as it starts. */                                                                    \
    DO(camera, reset_cameras, (CameraView view), (view))                                                               \
    /* Each tick: the camera step. */                                                                                  \
    DO(camera, update_match_camera, (), ())                                                                            \
    /* Each tick on the software path: the view hot keys. */                                                           \
    DO(camera, camera_select_by_keys, (), ())                                                                          \
    /* A stoppage's camera: the view's camera looks at the point with a field of view of fov degrees. */               \
    DO(camera, set_camera_for_situation, (int32_t x, int32_t height, int32_t y, int32_t fov, CameraView view),         \
       (x, height, y, fov, view))                                                                                      \
    /* Puts the camera at a point. */                                                                                  \
    DO(camera, set_camera_position, (int32_t x, int32_t height, int32_t y), (x, height, y))                            \
    /* Turns the camera to a point. */                                                                                 \
    DO(camera, set_camera_look_at, (int32_t x, int32_t height, int32_t y), (x, height, y))                             \
    /* Recomputes every preset round a point (z its height). */                                                        \
    DO(camera, setup_all_camera_presets, (int32_t x, int32_t z, int32_t y), (x, z, y))                                 \
    /* An automatic camera on the man, held duration ticks (620000: until another camera comes). */                    \
    DO(camera, choose_automatic_camera, (PlayerSlot* man, int32_t duration), (man, duration))                          \
    /* Follows the man (the scorer). */                                                                                \
    DO(camera, track_camera_target, (PlayerSlot* man), (man))                                                          \
    /* The current view. */                                                                                            \
    ASK(camera, CameraView, camera_view, (), (), VIEW_MATCH)                                                           \
    /* Makes a view current. */                                                                                        \
    DO(camera, set_camera_view, (CameraView view), (view))                                                             \
    /* The cameras set themselves up again. */                                                                         \
    DO(camera, flag_camera_resetup, (), ())                                                                            \
    /* The camera mode's steering of the man with the ball, each tick it steers him: the camera's eye eases to the     \
       first point and looks at the second. */                                                                         \
    DO(camera, set_camera_point_eased,                                                                                 \
       (int32_t eye_x, int32_t eye_height, int32_t eye_y, int32_t look_x, int32_t look_height, int32_t look_y),        \
       (eye_x, eye_height, eye_y, look_x, look_height, look_y))                                                        \
    /* A new display aspect ratio (the picture is letterboxed to it). */                                               \
    DO(camera, update_hw_camera, (float aspect), (aspect))

// Commentary: phrases asked for by events and changes of state, spoken over
// the ticks that follow (team and man -1 for none). Its questions (the
// stored, queued and last spoken events, a phrase under way) may decide
// what the rules say next; it writes no match record.
#define MATCH_COMMENTARY_HOOKS(DO, ASK)                                                                                \
    /* Forgets everything said. */                                                                                     \
    DO(commentary, reset_commentary, (), ())                                                                           \
    /* Queues a phrase of the event's group (the events below 0 act on the waiting one). */                            \
    DO(commentary, commentate,                                                                                         \
       (CommentaryGroup event, int32_t team_a, int32_t man_a, int32_t team_b, int32_t man_b, int32_t priority),        \
       (event, team_a, man_a, team_b, man_b, priority))                                                                \
    /* Stores one deferred phrase (the last stored wins). */                                                           \
    DO(commentary, set_pending_commentary,                                                                             \
       (CommentaryGroup event, int32_t team_a, int32_t man_a, int32_t team_b, int32_t man_b, int32_t priority),        \
       (event, team_a, man_a, team_b, man_b, priority))                                                                \
    /* Says the stored phrase. */                                                                                      \
    DO(commentary, flush_pending_commentary, (), ())                                                                   \
    /* Forgets the stored phrase. */                                                                                   \
    DO(commentary, clear_pending_commentary, (), ())                                                                   \
    /* The stored phrase's event, COMMENT_NONE when none: a kick's own stays over the ball's flight. */                \
    ASK(commentary, CommentaryGroup, pending_commentary_event, (), (), COMMENT_NONE)                                   \
    /* The queued event, COMMENT_NONE when none. */                                                                    \
    ASK(commentary, CommentaryGroup, queued_commentary_event, (), (), COMMENT_NONE)                                    \
    /* Forgets the queued event. */                                                                                    \
    DO(commentary, drop_queued_commentary, (), ())                                                                     \
    /* The event last spoken, COMMENT_NONE before the first. */                                                        \
    ASK(commentary, CommentaryGroup, last_spoken_event, (), (), COMMENT_NONE)                                          \
    /* Non-zero when commentary is on. */                                                                              \
    ASK(commentary, int32_t, commentary_speaks, (), (), 0)                                                             \
    /* Exchanges two men's spoken-name entries after an interchange. */                                                \
    DO(commentary, swap_name_sample_entries, (int32_t team, int32_t number_a, int32_t number_b),                       \
       (team, number_a, number_b))                                                                                     \
    /* Non-zero while a phrase is under way. */                                                                        \
    ASK(commentary, int32_t, commentary_within_phrase, (), (), 0)                                                      \
    /* Ticks left of the phrase under way. */                                                                          \
    ASK(commentary, int32_t, phrase_remaining_ticks, (), (), 0)                                                        \
    /* A phrase of the group unless one runs (every change of state). */                                               \
    DO(commentary, say_unless_speaking, (CommentaryGroup group), (group))                                              \
    /* Every change of state: a deferred remark. */                                                                    \
    DO(commentary, service_deferred_remarks, (), ())                                                                   \
    /* Silences the commentary. */                                                                                     \
    DO(commentary, mute_commentary, (), ())                                                                            \
    /* Lets it speak again. */                                                                                         \
    DO(commentary, unmute_commentary, (), ())                                                                          \
    /* Each tick. */                                                                                                   \
    DO(commentary, commentary_fill_silence, (), ())                                                                    \
    /* Picks a deferred remark. */                                                                                     \
    DO(commentary, choose_situation_remark, (), ())                                                                    \
    /* Stamps the clock of the last remark. */                                                                         \
    DO(commentary, mark_remark_time, (), ())

// Crowd and match effects: asked for by events and stepped once a tick. They
// play sound only: they write no match record and draw none of the match's
// random numbers.
#define MATCH_SOUND_HOOKS(DO, ASK)                                                                                     \
    /* A reaction of the crowd's; CROWD_FOLLOW_BALL each tick. */                                                      \
    DO(sound, crowd_react, (CrowdReaction kind), (kind))                                                               \
    /* A fine piece of play by a team (0 home, 1 away): CROWD_CHEER, a boo for an away team from another region. */    \
    DO(sound, crowd_react_to_play, (CrowdReaction kind, int32_t team), (kind, team))                                   \
    /* At frequency Hz (0: the sample's own), volume 0..127 scaled by the effects setting; pan centre. */              \
    DO(sound, play_effect, (MatchEffectId effect, int32_t frequency, int32_t volume), (effect, frequency, volume))     \
    /* The same, delay ticks from now; one delayed effect is kept. */                                                  \
    DO(sound, schedule_effect, (MatchEffectId effect, int32_t frequency, int32_t volume, int32_t delay),               \
       (effect, frequency, volume, delay))                                                                             \
    /* Each tick: plays the delayed effect when due. */                                                                \
    DO(sound, service_scheduled_effect, (), ())

// The panel a team's score lights: kind, frames and step (15, 1, 10) of the
// highlight of a presentation that has one.
enum TeamHighlight : int32_t { HIGHLIGHT_BEHIND = 1, HIGHLIGHT_GOAL = 6 };

// HUD: the score and clock, the message banners and the set-kick, countdown
// and fight panels. Called by the rules and by the frame; the banners' busy
// flags and the panels' questions may hold the rules; it writes no match
// record. Positions are pixels of the 640 x 480 screen.
#define MATCH_HUD_HOOKS(DO, ASK)                                                                                       \
    /* Each frame: the banner slides. */                                                                               \
    DO(hud, update_message_banner, (), ())                                                                             \
    /* Non-zero while a message banner shows. */                                                                       \
    ASK(hud, int32_t, message_banner_busy, (), (), 0)                                                                  \
    /* Non-zero while our prompt with this first text is up on the screen, rising or standing; without a screen      \
       there is no banner to wait for, and a prompt owed counts as shown. */                                           \
    ASK(hud, int32_t, prompt_shows, (uint16_t text), (text), 1)                                                        \
    /* Opens the banner to hold duration seconds; a handle, 0 when refused (one shows already). */                     \
    ASK(hud, int32_t, open_message_banner, (int32_t duration), (duration), 0)                                          \
    /* The same for the second banner (both clubs with their scores). */                                               \
    ASK(hud, int32_t, open_message_banner2, (int32_t duration), (duration), 0)                                         \
    /* Shows the text in the opened banner, on at most two centred lines. */                                           \
    DO(hud, show_message, (const char* text, int32_t handle), (text, handle))                                          \
    /* The banner showing slides away now, its hold cut short. */                                                      \
    DO(hud, end_message_banner, (), ())                                                                                \
    /* The banner showing holds duration seconds from now (back up if it was sliding away). */                         \
    DO(hud, renew_message_banner, (int32_t duration), (duration))                                                      \
    /* Clears the banner (a scene cut). */                                                                             \
    DO(hud, clear_message_banner, (), ())                                                                              \
    /* The team highlight panel of the scoring team, with two frame counts (15 and 10) and a step (1) between          \
       them. The game's HUD has no such panel and leaves this empty. */                                                \
    DO(hud, start_team_highlight,                                                                                      \
       (int32_t team, TeamHighlight kind, int32_t first_frames, int32_t step, int32_t second_frames),                  \
       (team, kind, first_frames, step, second_frames))                                                                \
    /* Each tick: the banner's hold down by 256, not below 0. */                                                       \
    DO(hud, step_hud_panel_timer, (), ())                                                                              \
    /* Replaces banner line 1 or 2, centred, while a banner shows. */                                                  \
    DO(hud, set_hud_text, (int32_t line, const char* text), (line, text))                                              \
    /* Each frame: the score and clock panels. */                                                                      \
    DO(hud, draw_score_clock, (), ())                                                                                  \
    /* A scene cut: the clock shows as paused. */                                                                      \
    DO(hud, pause_hud_flag, (), ())                                                                                    \
    /* The clock shows as running again. */                                                                            \
    DO(hud, resume_hud_flag, (), ())                                                                                   \
    /* Non-zero while the HUD holds the clock paused. */                                                               \
    ASK(hud, int32_t, hud_paused, (), (), 0)                                                                           \
    /* Opens the set-kick panel (the strength bar). */                                                                 \
    DO(hud, open_hud_panel, (), ())                                                                                    \
    /* Opens the countdown bar, full after twice length ticks. */                                                      \
    DO(hud, open_side_panel, (int32_t length), (length))                                                               \
    /* Time on starts: the period clock turns at 0 to count up. The countdown bar, measured on it, runs on as the      \
       teams' clock marks do. */                                                                                       \
    DO(hud, period_clock_turned, (), ())                                                                               \
    /* Closes both panels; every match set-up starts with them closed. */                                              \
    DO(hud, close_hud_panels, (), ())                                                                                  \
    /* Non-zero while the set-kick panel is open. */                                                                   \
    ASK(hud, int32_t, kick_panel_open, (), (), 0)                                                                      \
    /* The person leaves with the kick panel open: it opens again when that match is resumed. */                       \
    DO(hud, mark_kick_panel_reopen, (), ())                                                                            \
    /* Match set-up: opens the kick panel when it was marked and the match is the one resumed; forgets the             \
       mark. */                                                                                                        \
    DO(hud, reopen_kick_panel, (), ())                                                                                 \
    /* Non-zero while the countdown bar is open. */                                                                    \
    ASK(hud, int32_t, second_panel_open, (), (), 0)                                                                    \
    /* The set-kick panel's aim error percentage (scaled by the difficulty), strength and maximum. */                  \
    DO(hud, kick_panel_values, (float* aim_error, float* strength, float* maximum), (aim_error, strength, maximum))    \
    /* Each frame: the kick-strength bar (and the fighters' health bars in a fight). */                                \
    DO(hud, draw_power_bar, (), ())                                                                                    \
    /* The fighters' health bars: each one's screen x, and the span whose width (end - start) is a bar's               \
       length. */                                                                                                      \
    DO(hud, set_fight_bars, (int32_t first_x, int32_t second_x, int32_t span_start, int32_t span_end),                 \
       (first_x, second_x, span_start, span_end))

// What a team's set-play overlay opens as.
enum OverlayKind : int32_t {
    OVERLAY_RING = 0,             // four options on a turning ring: a centre bounce or a ball-up
    OVERLAY_KICK_OUT_ROW = 6,     // the kicking team's row of eight kick-out plans, rising from the bottom
    OVERLAY_KICK_OUT_ROW_TOP = 7, // the other team's row, dropping from the top
    OVERLAY_COIN = 13,            // the coin the home team calls
    OVERLAY_TOSS_CHOICE = 14,     // the toss winner's choice
};

// One step of a team's overlay, once a tick.
enum OverlayPhase : int32_t {
    OVERLAY_TURN_RING = 0,        // the ring turns by the team's step
    OVERLAY_CLOSE_UP = 1,         // the options not chosen close up; the chosen one comes forward
    OVERLAY_GROW_DIAGRAM = 4,     // the chosen option's diagram grows
    OVERLAY_THROW_IN_ZONES = 5,   // both teams' zones round the throw-in
    OVERLAY_ROW_RISES = 6,        // the kicking team's row comes in
    OVERLAY_ROW_DROPS = 7,        // the other team's row comes in
    OVERLAY_ROW_SINKS = 10,       // the kicking team's row goes, once chosen
    OVERLAY_ROW_LIFTS = 11,       // the other team's row goes
    OVERLAY_ROW_CURSOR = 12,      // the cursor on the plan the team is on
    OVERLAY_SPIN_COIN = 13,
    OVERLAY_SHOW_CHOICE = 14,
};

// Set-play overlays: the option rings a human team picks from at a set play,
// and the rings round its men at a throw-in. Called by the set plays and by
// the frame; they write no match record save a human team's choice (its
// setup_choice, setup_chosen, option_choice and option_chosen), which the set
// plays wait on.
#define MATCH_OVERLAY_HOOKS(DO, ASK)                                                                                   \
    /* Opens a team's overlay of the kind, with count options or rows. */                                              \
    DO(overlay, init_team_overlay, (TeamRecord* team, OverlayKind kind, int32_t count), (team, kind, count))           \
    /* Unless busy, lays the count options on the ring, option first at the front. */                                  \
    DO(overlay, arrange_overlay_ring, (TeamRecord* team, int32_t busy, int32_t first, int32_t count),                  \
       (team, busy, first, count))                                                                                     \
    /* Steps the overlay's phase, count its options or rows. */                                                        \
    DO(overlay, update_team_overlay, (TeamRecord* team, OverlayPhase phase, int32_t count), (team, phase, count))      \
    /* A human team's ring marker point at a throw-in (his zone's centre); 0 when it has none. */                      \
    ASK(overlay, int32_t, team_marker_point, (int32_t team, float* x, float* y, float* z), (team, x, y, z), 0)         \
    /* The throw-in's 8-bit angle. */                                                                                  \
    ASK(overlay, int32_t, throw_in_angle, (), (), 0)                                                                   \
    /* A human team's ring in a throw-in. */                                                                           \
    DO(overlay, place_model_ring, (int32_t team, float x, float y, float z, float angle), (team, x, y, z, angle))      \
    /* Non-zero once a team's row of kick-out plans stands in place: the kicking team's (kicking 1) or the             \
       other's; the headless answer has nothing to wait for. */                                                        \
    ASK(overlay, int32_t, kick_out_rows_ready, (int32_t kicking), (kicking), 1)                                        \
    /* The kick-out's blink marker: a plan refused or taken. */                                                        \
    DO(overlay, start_kick_out_blink, (), ())

// How a match is set up: afresh, again after a break, back from the front
// end's pause menu, or for the replay's playback.
enum MatchSetUpMode : uint8_t {
    INIT_NEW_MATCH = 0,
    INIT_SWAP_ENDS = 1,       // a new period, the teams changing ends
    INIT_SWAP_ENDS_FULL = 2,  // the same after the break's menus: the controllers and set-play places again
    INIT_RELOAD_LINEUPS = 3,  // back from the pause menu, the line-ups read again
    INIT_REPLAY_PLAYBACK = 4,
};

// Match set-up and models: called while a match is set up and after it ends;
// they load and free what the match draws and plays, and write no match
// record.
#define MATCH_MODELS_HOOKS(DO, ASK)                                                                                    \
    /* Graphics and sound of the match, set up in the mode (frames may run the first ticks). */                        \
    DO(models, load_match_presentation, (MatchSetUpMode mode), (mode))                                                 \
    /* One of a man's three model instances. */                                                                        \
    DO(models, build_model_instance,                                                                                   \
       (PlayerSlot* man, int32_t level, int32_t record, const char* directory, const char* const* names,               \
        int32_t count),                                                                                                \
       (man, level, record, directory, names, count))                                                                  \
    /* Entering CAPTAINS_MEET on the 3D path: the coin again. */                                                       \
    DO(models, reload_overlay_model, (), ())                                                                           \
    /* Entering COIN_TOSS on the 3D path: drops the last texture slot. */                                              \
    DO(models, pop_texture_slot, (), ())                                                                               \
    /* After a match: frees everything its set-up loaded. */                                                           \
    DO(models, release_match_resources, (), ())

// A screen transition: the picture squeezed to a box or a strip (closing)
// or grown back from it (opening). Top and bottom as the picture is shown.
enum ScreenTransition : int32_t {
    TRANSITION_TO_CENTRE = 0, // a box in the middle
    TRANSITION_TO_RIGHT = 1,  // a strip at the right edge
    TRANSITION_TO_LEFT = 2,
    TRANSITION_TO_TOP = 3,
    TRANSITION_TO_BOTTOM = 4,
    TRANSITION_TO_MIDDLE_ROW = 5,
    TRANSITION_TO_MIDDLE_COLUMN = 6,
};
enum TransitionDirection : int32_t { TRANSITION_CLOSING = 0, TRANSITION_OPENING = 1 };

// Screen: the frame's drawing, the screen transitions and the paused frame.
// Called by the match screen each frame and by the rules at scene cuts; a
// running transition holds the clock and the men. The frame copies each
// man's place and pose into his display fields; it writes no other match
// record.
#define MATCH_SCREEN_HOOKS(DO, ASK)                                                                                    \
    /* 0 on the software path. */                                                                                      \
    ASK(screen, int32_t, use_3d_hardware, (), (), 1)                                                                   \
    /* Each frame: the men's display poses. */                                                                         \
    DO(screen, prepare_men_display, (), ())                                                                            \
    /* Each frame: begins the scene, draws the 3D frame, ends it. */                                                   \
    DO(screen, draw_match_scene, (), ())                                                                               \
    /* One overlay sprite of the HUD's panels; scale 256 is 1:1, alpha below 0 opaque. */                              \
    DO(screen, queue_sprite,                                                                                           \
       (int32_t sprite, int32_t x, int32_t y, int32_t flags, int32_t depth, int32_t scale, int32_t alpha),             \
       (sprite, x, y, flags, depth, scale, alpha))                                                                     \
    /* His name centred at his screen point, when he lies in front of the camera and clear of a prompt. */             \
    DO(screen, draw_man_name, (PlayerSlot* man), (man))                                                                \
    /* Shows the drawn frame. */                                                                                       \
    DO(screen, present_frame, (), ())                                                                                  \
    /* A screen transition over ms milliseconds. */                                                                    \
    DO(screen, start_transition, (ScreenTransition effect, int32_t ms, TransitionDirection direction),                 \
       (effect, ms, direction))                                                                                        \
    /* Non-zero while a screen transition runs. */                                                                     \
    ASK(screen, int32_t, hw_transition_running, (), (), 0)                                                             \
    /* Steps the transition; non-zero once it has ended. */                                                            \
    ASK(screen, int32_t, step_transition, (), (), 1)                                                                   \
    /* After a match on the 3D path: the whole picture again. */                                                       \
    DO(screen, restore_transition_viewport, (), ())                                                                    \
    /* Software path: fades to black. */                                                                               \
    DO(screen, fade_palette_out, (), ())                                                                               \
    /* Software path: fades in to the match palette. */                                                                \
    DO(screen, fade_palette_in, (), ())                                                                                \
    /* A scene cut: the sprite queue on. */                                                                            \
    DO(screen, enable_sprite_queue, (), ())                                                                            \
    /* And off. */                                                                                                     \
    DO(screen, disable_sprite_queue, (), ())                                                                           \
    /* The text sprite queue on. */                                                                                    \
    DO(screen, enable_text_sprite_queue, (), ())                                                                       \
    /* And off. */                                                                                                     \
    DO(screen, disable_text_sprite_queue, (), ())                                                                      \
    /* While P holds the match: draws one frame and reads the keys; 0 when there is no screen. The match               \
       screen lends its own for the length of its frame loop. */                                                       \
    ASK(screen, int32_t, run_pause_frame, (), (), 0)                                                                   \
    /* A developer's message box (the control-record check's); the headless presentation says nothing. */            \
    DO(screen, message_box, (const char* text), (text))

#define MATCH_HOOKS(DO, ASK)                                                                                           \
    MATCH_REPLAY_HOOKS(DO, ASK)                                                                                        \
    MATCH_CAMERA_HOOKS(DO, ASK)                                                                                        \
    MATCH_COMMENTARY_HOOKS(DO, ASK)                                                                                    \
    MATCH_SOUND_HOOKS(DO, ASK)                                                                                         \
    MATCH_HUD_HOOKS(DO, ASK)                                                                                           \
    MATCH_OVERLAY_HOOKS(DO, ASK)                                                                                       \
    MATCH_MODELS_HOOKS(DO, ASK)                                                                                        \
    MATCH_SCREEN_HOOKS(DO, ASK)

// The headless presentation's entries: an operation does nothing, a question
// answers its entry's answer.
namespace headless {
template <class... Args>
void does_nothing(Args...)
{
}
template <auto answer, class... Args>
decltype(answer) answers(Args...)
{
    return answer;
}
} // namespace headless

#define MATCH_HOOK_MEMBER_DO(group, name, params, args) void(*name) params = headless::does_nothing;
#define MATCH_HOOK_MEMBER_ASK(group, type, name, params, args, answer)                                                 \
    type(*name) params = headless::answers<type{answer}>;

struct MatchHooks {
    struct Replay {
        MATCH_REPLAY_HOOKS(MATCH_HOOK_MEMBER_DO, MATCH_HOOK_MEMBER_ASK)
    } replay;
    struct Camera {
        MATCH_CAMERA_HOOKS(MATCH_HOOK_MEMBER_DO, MATCH_HOOK_MEMBER_ASK)
    } camera;
    struct Commentary {
        MATCH_COMMENTARY_HOOKS(MATCH_HOOK_MEMBER_DO, MATCH_HOOK_MEMBER_ASK)
    } commentary;
    struct Sound {
        MATCH_SOUND_HOOKS(MATCH_HOOK_MEMBER_DO, MATCH_HOOK_MEMBER_ASK)
    } sound;
    struct Hud {
        MATCH_HUD_HOOKS(MATCH_HOOK_MEMBER_DO, MATCH_HOOK_MEMBER_ASK)
    } hud;
    struct Overlay {
        MATCH_OVERLAY_HOOKS(MATCH_HOOK_MEMBER_DO, MATCH_HOOK_MEMBER_ASK)
    } overlay;
    struct Models {
        MATCH_MODELS_HOOKS(MATCH_HOOK_MEMBER_DO, MATCH_HOOK_MEMBER_ASK)
    } models;
    struct Screen {
        MATCH_SCREEN_HOOKS(MATCH_HOOK_MEMBER_DO, MATCH_HOOK_MEMBER_ASK)
    } screen;
};

#undef MATCH_HOOK_MEMBER_DO
#undef MATCH_HOOK_MEMBER_ASK

// A match without a display: every entry as the lists give it.
inline constexpr MatchHooks headless_presentation{};

// The installed table; the headless presentation until a presentation is
// installed.
extern MatchHooks match_hooks;
// Installs the headless presentation.
void clear_match_hooks();

// Callers go through these.
namespace presentation
{

#define MATCH_HOOK_CALL(type, group, name, params, args)                                                               \
    inline type name params                                                                                            \
    {                                                                                                                  \
        const auto f = match_hooks.group.name;                                                                         \
        return (f ? f : headless_presentation.group.name) args;                                                        \
    }
#define MATCH_HOOK_CALL_DO(group, name, params, args) MATCH_HOOK_CALL(void, group, name, params, args)
#define MATCH_HOOK_CALL_ASK(group, type, name, params, args, answer) MATCH_HOOK_CALL(type, group, name, params, args)
MATCH_HOOKS(MATCH_HOOK_CALL_DO, MATCH_HOOK_CALL_ASK)
#undef MATCH_HOOK_CALL_DO
#undef MATCH_HOOK_CALL_ASK
#undef MATCH_HOOK_CALL

// Both sprite queues on or off (a scene cut).
inline void set_sprite_queues(bool on)
{
    if (on) {
        enable_sprite_queue();
        enable_text_sprite_queue();
    } else {
        disable_sprite_queue();
        disable_text_sprite_queue();
    }
}

} // namespace presentation
