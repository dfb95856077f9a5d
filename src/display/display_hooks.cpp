// The match's hook table as the display fills it: every entry in one place,
// in the table's order. An entry the display has none for is left out, and
// the headless presentation's stands in the game as in a headless run.
#include "display/camera_presets.h"
#include "display/commentary.h"
#include "display/hud.h"
#include "display/hud_draw.h"
#include "display/match_scene.h"
#include "display/match_sound.h"
#include "display/men_display.h"
#include "display/replay.h"
#include "display/replay_screen.h"
#include "display/screenshot.h"
#include "gl3d/display_device.h"
#include "gl3d/hw_camera.h"
#include "gl3d/render_state.h"
#include "gl3d/sprite_queue.h"
#include "gl3d/sprite_sets.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/match_setup.h"
#include "match/scene_choice.h"
#include "platform/app_state.h"
#include "platform/controllers.h"
#include "platform/message_pump.h"
#include "platform/sound.h"
#include "screen/screen.h"
#include "screen/screen_flip.h"
#include "swrender/sw_resources.h"

namespace {

// Every set-up mode loads it all: the end of each stretch of play released
// it (a break, or the pause menu's Resume, comes back through here).
void load_hw_match_graphics();

// The software path's graphics: the ground, sprites and meshes drawn into
// the screen's back surface, the panels and the strength bars.
void load_sw_match_graphics()
{
    const SwMatchChoice choice{game_settings.home_team, game_settings.away_team, match_globals.weather,
                               scene_choice.sky_row};
    set_up_sw_match(choice, back_surface);
    load_panels();
    load_match_fonts();
    load_powerbar_bitmaps();
    pump_messages();
}

// A match that may be played on keeps its commentary and effects while the
// front end's break or pause menu shows, so that its picture comes back at
// once (loading them took about a second and a half); a match that is over
// lets them go. The exit code left in init_mode is the mode the match comes
// back in.
bool match_may_resume()
{
    return match_globals.init_mode == INIT_SWAP_ENDS_FULL || match_globals.init_mode == INIT_RELOAD_LINEUPS;
}

bool resuming(MatchSetUpMode mode)
{
    return mode == INIT_SWAP_ENDS || mode == INIT_SWAP_ENDS_FULL || mode == INIT_RELOAD_LINEUPS;
}

void load_match_presentation(MatchSetUpMode mode)
{
    if (!use_3d_hardware) {
        load_sw_match_graphics();
    } else {
        load_hw_match_graphics();
    }
    // The clock panel (and the score panel with it) slides in from the left
    // at the start of each stretch of play.
    init_clock_panel();
    // Each of these asks the sound settings itself.
    if (!replay_match_playback) {
        start_crowd_loops();
        if (match_globals.game_type == 7) {
            free_commentary();
        } else if (resuming(mode)) {
            resume_commentary();
        } else {
            free_commentary();
            load_commentary();
        }
        // The effects the match kept stay, unless they were switched off.
        if (!resuming(mode) || !match_sound.effects_loaded || !active_sound_levels.sfx) {
            free_match_effects();
            load_match_effects();
        }
        crowd_react(CROWD_RUN);
    }
}

void load_hw_match_graphics()
{
    load_panels();
    load_match_fonts();
    if (!small_models_loaded()) load_small_models();
    free_match_scene();
    scene_ready = 0;
    build_stadium_paths();
    set_3d_default_states();
    // The HUD's sprites are laid out in screen units: they go on in the 2D
    // overlay projection, not the scene's.
    set_sprite_option(1);
    load_sky_and_pitch();
    load_match_scene();
    // The coin is loaded when the captains meet: a match resumed from the
    // pause menu while they wait for the toss call needs it loaded again.
    if (match_globals.match_state == CAPTAINS_MEET) reload_overlay_model();
    scene_ready = 1;
}

// After a match (and after the replay page): everything the set-up loaded.
void release_match_resources()
{
    if (use_3d_hardware)
        free_match_scene();
    else
        release_sw_match(), free_powerbar_bitmaps();
    if (!replay_match_playback) {
        stop_crowd_loops();
        if (!match_may_resume()) {
            free_commentary();
            free_match_effects();
        }
    }
    free_panels();
    free_match_fonts();
    enable_sprite_queue();
    enable_text_sprite_queue();
}

void draw_match_scene()
{
    begin_scene();
    draw_3d_frame();
    end_scene();
}

void present_frame()
{
    if (use_3d_hardware) {
        // The software frame takes its screenshots as it draws; here the
        // picture is whole once drawn, before it is shown and cleared.
        screenshot_frame_pass();
        present_and_clear();
    } else {
        flip_screen();
    }
}

int32_t hardware_switch() { return static_cast<int32_t>(use_3d_hardware); }

// The screen's transitions: the picture squeezed to a strip over the time
// given, or grown back from one.
void start_screen_wipe(ScreenTransition effect, int32_t ms, TransitionDirection direction)
{
    start_hw_transition(effect, ms, direction);
}

int32_t step_screen_wipe()
{
    step_hw_transition();
    return hw_transition_running() ? 0 : 1;
}

// A closing transition leaves the picture on its strip: the whole viewport
// again for what comes after the match.
void restore_full_viewport()
{
    if (hw_transition_running()) finish_hw_transition();
    int32_t x, y, width, height;
    get_viewport(&x, &y, &width, &height);
    set_viewport(x, y, width, height);
}
void fade_to_black() { fade_palette(0, 255, nullptr, 12); }
void fade_to_match_palette() { fade_palette(0, 255, sw_weather_palette, 12); }

void reset_view(CameraView view) { reset_cameras(view); }
void situation_camera(int32_t x, int32_t height, int32_t y, int32_t fov, CameraView view)
{
    set_camera_for_situation(x, height, y, fov, view);
}

// The match steers without speed limits: 0 stands for the camera's own.
void steer_position(int32_t x, int32_t height, int32_t y) { set_camera_position(x, height, y, 0, 0, 0); }

void steer_look_at(int32_t x, int32_t height, int32_t y)
{
    const CameraPreset* c = auto_camera_request.camera;
    set_camera_look_at(x, height, y, c ? c->fov_target : 50.0);
}

void setup_presets_from_ground(int32_t x, int32_t height, int32_t y)
{
    setup_all_camera_presets(static_cast<int32_t>(x * 0.390625), static_cast<int32_t>(height * 0.390625),
                             static_cast<int32_t>(y * 0.390625));
}

// The match's views are the presets, one for one.
static_assert(VIEW_REPLAY_ORBIT + 1 == CAMERA_PRESETS);
CameraView current_view() { return camera_view; }

void make_view_current(CameraView view)
{
    if (view < 0 || view >= CAMERA_PRESETS) return;
    if (view != camera_view) camera_resetup = 1;
    camera_view = view;
}

void flag_resetup() { camera_resetup = 1; }

// The scorer is followed through his celebration.
void follow_scorer(PlayerSlot* man) { follow_man_with_camera(man, 310); }

// A human team's ring at a throw-in: team 0 wears the first ring, team 1 the
// second, round the team's zone, so the set-up he steps to is the one it
// shows.
void team_ring(int32_t team, float x, float, float z, float angle)
{
    float rx, rz;
    throw_in_ring_radii(team, &rx, &rz);
    place_model_ring(x, z, rx, rz, angle, team);
}

// The HUD's, the replay's and the sound's adapters.

void record_unless_replaying(uint32_t tick)
{
    if (!replay_screen.playback) record_replay_frame(tick);
}
int32_t playback_active() { return replay_match_playback; }
void banner_text(const char* text, int32_t) { show_message(text); }
void banner_line(int32_t line, const char* text) { place_centred_hud_text(text, line); }
int32_t pause_remembered() { return hud_pause_remembered; }
int32_t power_bar_open() { return power_bar.open; }
int32_t countdown_open() { return countdown_bar.open; }
void panel_sprite(int32_t sprite, int32_t x, int32_t y, int32_t flags, int32_t depth, int32_t scale, int32_t alpha)
{
    queue_hud_sprite(HUD_PANELS, sprite, x, y, flags, depth, scale, alpha);
}
void ring(TeamRecord* team, int32_t busy, int32_t first, int32_t n) { arrange_overlay_ring(team, busy, first, n); }

CommentaryGroup pending_group() { return static_cast<CommentaryGroup>(pending_commentary.group); }
CommentaryGroup waiting_group()
{
    return commentary.waiting_priority >= 0 ? static_cast<CommentaryGroup>(commentary.waiting_group) : COMMENT_NONE;
}
void drop_waiting() { commentary.waiting_priority = -1; }
CommentaryGroup last_group() { return static_cast<CommentaryGroup>(commentary.last_group); }
int32_t speaks() { return commentary.loaded && !commentary.muted; }
int32_t within_phrase() { return commentary_within_phrase() ? 1 : 0; }
int32_t remaining_ticks()
{
    const int32_t left = commentary.phrase_length - commentary.phrase_clock;
    return left > 0 ? left : 0;
}
void stamp_remark_time() { commentary.last_remark_time = match_globals.ticks_played; }

} // namespace

void install_match_hooks()
{
    // The input turns the sticks' directions with the camera.
    set_camera_yaw_reader([] { return camera_globals.yaw; });
    match_hooks = MatchHooks{
        .replay =
            {
                .record_replay_frame = record_unless_replaying,
                .enter_replay = enter_replay,
                .replay_playback_active = playback_active,
                .set_replay_playback = set_replay_match_playback,
                .start_replay_playback = replay_match_tick,
                .reset_replay = reset_replay,
            },
        .camera =
            {
                .init_camera_system = init_camera_system,
                .reset_cameras = reset_view,
                .update_match_camera = update_match_camera,
                .camera_select_by_keys = camera_select_by_keys,
                .set_camera_for_situation = situation_camera,
                .set_camera_position = steer_position,
                .set_camera_look_at = steer_look_at,
                .setup_all_camera_presets = setup_presets_from_ground,
                .choose_automatic_camera = choose_automatic_camera,
                .track_camera_target = follow_scorer,
                .camera_view = current_view,
                .set_camera_view = make_view_current,
                .flag_camera_resetup = flag_resetup,
                .set_camera_point_eased = set_camera_point_eased,
                .update_hw_camera = update_hw_camera,
            },
        .commentary =
            {
                .reset_commentary = reset_commentary,
                .commentate = commentate,
                .set_pending_commentary = set_pending_commentary,
                .flush_pending_commentary = flush_pending_commentary,
                .clear_pending_commentary = clear_pending_commentary,
                .pending_commentary_event = pending_group,
                .queued_commentary_event = waiting_group,
                .drop_queued_commentary = drop_waiting,
                .last_spoken_event = last_group,
                .commentary_speaks = speaks,
                .swap_name_sample_entries = swap_name_sample_entries,
                .commentary_within_phrase = within_phrase,
                .phrase_remaining_ticks = remaining_ticks,
                .say_unless_speaking = say_unless_speaking,
                .service_deferred_remarks = service_deferred_remarks,
                .mute_commentary = mute_commentary,
                .unmute_commentary = unmute_commentary,
                .commentary_fill_silence = commentary_fill_silence,
                .choose_situation_remark = choose_situation_remark,
                .mark_remark_time = stamp_remark_time,
            },
        .sound =
            {
                .crowd_react = crowd_react,
                .crowd_react_to_play = crowd_react_to_play,
                .play_effect = play_effect,
                .schedule_effect = schedule_effect,
                .service_scheduled_effect = service_scheduled_effect,
            },
        .hud =
            {
                .update_message_banner = update_message_banner,
                .message_banner_busy = message_banner_busy,
                .prompt_shows = prompt_shows,
                .open_message_banner = open_message_banner,
                .open_message_banner2 = open_message_banner2,
                .show_message = banner_text,
                .end_message_banner = end_message_banner,
                .renew_message_banner = renew_message_banner,
                .clear_message_banner = clear_message_banner,
                .step_hud_panel_timer = step_banner_hold,
                .set_hud_text = banner_line,
                .draw_score_clock = draw_score_clock,
                .pause_hud_flag = pause_hud_flag,
                .resume_hud_flag = resume_hud_flag,
                .hud_paused = pause_remembered,
                .open_hud_panel = open_hud_panel,
                .open_side_panel = open_side_panel,
                .period_clock_turned = rebase_countdown_bar,
                .close_hud_panels = close_hud_panels,
                .kick_panel_open = power_bar_open,
                .mark_kick_panel_reopen = mark_kick_panel_reopen,
                .reopen_kick_panel = reopen_kick_panel,
                .second_panel_open = countdown_open,
                .kick_panel_values = kick_panel_values,
                .draw_power_bar = draw_power_bar_any,
                .set_fight_bars = set_fight_bars,
            },
        .overlay =
            {
                .init_team_overlay = init_team_overlay,
                .arrange_overlay_ring = ring,
                .update_team_overlay = update_team_overlay,
                .team_marker_point = throw_in_marker_point,
                .throw_in_angle = throw_in_overlay_angle,
                .place_model_ring = team_ring,
                .kick_out_rows_ready = kick_out_rows_in_place,
                .start_kick_out_blink = start_kick_out_blink,
            },
        .models =
            {
                .load_match_presentation = load_match_presentation,
                .build_model_instance = build_model_instance,
                .reload_overlay_model = reload_overlay_model,
                .pop_texture_slot = pop_texture_slot,
                .release_match_resources = release_match_resources,
            },
        .screen =
            {
                .use_3d_hardware = hardware_switch,
                .prepare_men_display = prepare_men_display,
                .draw_match_scene = draw_match_scene,
                .queue_sprite = panel_sprite,
                .draw_man_name = draw_man_name,
                .present_frame = present_frame,
                .start_transition = start_screen_wipe,
                .hw_transition_running = hw_transition_running,
                .step_transition = step_screen_wipe,
                .restore_transition_viewport = restore_full_viewport,
                .fade_palette_out = fade_to_black,
                .fade_palette_in = fade_to_match_palette,
                .enable_sprite_queue = enable_sprite_queue,
                .disable_sprite_queue = disable_sprite_queue,
                .enable_text_sprite_queue = enable_text_sprite_queue,
                .disable_text_sprite_queue = disable_text_sprite_queue,
                .message_box = developer_message_box,
            },
    };
}
