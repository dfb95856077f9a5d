/*
 * Draws the software path's match frame into the back surface. The ground, shadows and markers go
 * straight into the locked pixels, then the men and ball through the display list, and the clock,
 * names, overlays and radar after them. Passes that write pixels themselves take their own lock,
 * so the surface must be unlocked between them. The men share one figure and one set of bone
 * records, refilled man by man. Before play the same frame routine is run with the camera turning
 * on the spot, and the match view is then restored.
 */
#include "matchscreen/sw_match_frame.h"

#include "display/hud.h"
#include "display/men_display.h"
#include "display/model_instances.h"
#include "display/replay_screen.h"
#include "display/screenshot.h"
#include "gl3d/angle_maths.h"
#include "gl3d/camera_globals.h"
#include "gl3d/sprite_queue.h"
#include "match/ball.h"
#include "match/game_tick.h"
#include "match/ground.h"
#include "match/match_hooks.h"
#include "match/formation.h"
#include "match/match_records.h"
#include "match/officials.h"
#include "matchscreen/match_screen.h"
#include "model/skeleton.h"
#include "platform/controllers.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "screen/screen.h"
#include "screen/screen_flip.h"
#include "screen/surface.h"
#include "swrender/sw_display_list.h"
#include "swrender/sw_kernels.h"
#include "swrender/sw_pitch.h"
#include "swrender/sw_resources.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>

// Nonzero draws the pitch lines; Ctrl+L in draw_software_frame turns it over.
int32_t sw_ground_display_flag = 1;

namespace {

constexpr float UNIT = 0.390625f; // ground units to renderer units
constexpr int32_t MARKER_SIDE = 64;
// The throw-in rings, as the 3D path's pieces: the first team's the
// officials' yellow, the second's a club's sky blue; both fixed entries
// of every weather's palette, and clear of the grass and the lines.
constexpr uint8_t SW_THROW_IN_RING_COLOURS[2] = {160, 108};

// The key counts as down by the top bit of its byte; the lower bits are ignored.
bool held(uint8_t key) { return (key_state[key] & 0x80) != 0; }
bool ctrl_held() { return held(KEYCODE_LCTRL) || held(KEYCODE_RCTRL); }

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. A bare cast would pull points on
// both sides of the centre towards it.
int32_t round_away(double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); }

template <class Fn> void for_each_man_on_ground(Fn fn)
{
    // Team men with busy_flag set are passed over; the officials are visited without that test.
    for (TeamRecord& team : team_records)
        for (int i = 0; i < GROUND_MEN; ++i)
            if (!team.slots[i].busy_flag) fn(team.slots[i]);
    for (PlayerSlot& u : official_slots) fn(u);
}

// The software path's one figure: the software player model, posed man by man
// as the default skeleton poses it. It has no batches: on this path the
// posing keeps a record of each joint instead.
ModelInstance sw_figure;

// A ball in an umpire's hands counts as held too, so it gets no shadow, radar dot or landing mark
// of its own.
bool ball_held() { return match_globals.ball_holder || match_globals.umpire_with_ball; }

// The markers are drawn in their own colours (the blended kernel would take
// them for shade levels and draw none of them).
void marker_on_ground(uint8_t* screen, const uint8_t* texture, int32_t x, int32_t y, int32_t size)
{
    if (texture)
        draw_sw_ground_texture(round_away(x * UNIT), 0, round_away(y * UNIT), size, screen, texture, MARKER_SIDE,
                               MARKER_SIDE);
}

void ground_marker(uint8_t* screen, int32_t marker, int32_t x, int32_t y, int32_t size)
{
    marker_on_ground(screen, marker_textures[marker], x, y, size);
}

bool under_human_control(const PlayerSlot* man)
{
    // A null man is allowed and counts as not controlled. The group must be present and have a
    // nonzero side.
    const ContestGroup* group = man ? man->contest_group : nullptr;
    return group && group->present && group->side;
}

// Kicked or thrown and not yet come down, with nobody holding it.
bool ball_loose_in_air()
{
    const BallState& b = ball_state;
    return (b.flags & BALL_FREE) && (b.flight_flags & FLIGHT_MOVING) && b.z > 0 && !ball_held();
}

// The range test relies on the kick-out states being numbered without a break from
// KICK_OUT_FORMING_PLAN_2 to KICK_OUT_KICKED_LAST; a state inserted between them would count as a
// set play.
bool set_play_state(int32_t state) { return state == KICK_PENDING || state == MARK_KICK_PENDING || state == IDLE_56 ||
           (state >= KICK_OUT_FORMING_PLAN_2 && state <= KICK_OUT_KICKED_LAST); }

// A man's set-play spot is a formation spot, or for a key man the opponent
// he is matched with.
bool set_play_spot_point(const PlayerSlot& man, int32_t* x, int32_t* y)
{
    // The spot pointer carries no type, so its address decides: inside either team's slot array it
    // is a man, anywhere else it is read as a FormationSpot. A third kind of target would be
    // misread.
    if (!man.spot) return false;
    const auto* spot = static_cast<const uint8_t*>(man.spot);
    for (const TeamRecord& team : team_records) {
        const auto* first = reinterpret_cast<const uint8_t*>(&team.slots[0]);
        const auto* end = reinterpret_cast<const uint8_t*>(&team.slots[TEAM_SLOTS]);
        // The pointers may belong to unrelated arrays, which the built-in comparison does not
        // order reliably; the std function objects do. The end address is one past the last slot
        // and so is excluded.
        if (std::less_equal<>()(first, spot) && std::less<>()(spot, end)) {
            const PlayerSlot& other = *static_cast<const PlayerSlot*>(man.spot);
            *x = other.x, *y = other.y;
            return true;
        }
    }
    const auto* f = static_cast<const FormationSpot*>(man.spot);
    *x = f->x, *y = f->y;
    return true;
}

// The kit's first colour in the display palette of the kit's data.
uint8_t team_colour(int32_t team)
{
    const int32_t club = team == 0 ? game_settings.home_team : game_settings.away_team;
    // Two entries go to each of sixteen club numbers, the second team taking the odd one: club 5
    // gives 106 for the first team and 107 for the second. Club numbers 16 apart share a colour.
    return static_cast<uint8_t>(96 + 2 * (club & 15) + team);
}

void draw_ground_and_markers(uint8_t* screen)
{
    // The offset is added only to a texture that is there; null plus 4 would no longer be
    // recognisable as null.
    draw_sw_ground_objects(screen, pitch_texture ? pitch_texture + 4 : nullptr,
                           ground_texture ? ground_texture + 4 : nullptr);
    // These passes write to the same pixels, so their order is the layering: lines over the grass,
    // shadows over the lines, markers over the shadows.
    draw_sw_pitch(screen);
    if (sw_ground_display_flag) draw_pitch_lines(screen);
    draw_sw_extra(screen, sky_picture);
    draw_sw_shadows(screen);
    draw_sw_ground_markers(screen);
    const int32_t view = presentation::camera_view();
    if (view == 3 || view == 8) draw_sw_view_markers(screen);
}

} // namespace

void clear_frame_surface(Surface* surface)
{
    int32_t pitch = 0;
    uint8_t* pixels = lock_surface(surface, &pitch, nullptr);
    // Cleared row by row because the pitch, the distance between rows in bytes, can be larger than
    // the width. Bytes beyond the width are left as they were.
    for (int32_t y = 0; y < surface->height; ++y)
        std::memset(pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch), 0, static_cast<size_t>(surface->width));
    unlock_surface(surface, pixels);
}

Surface* sw_frame_surface() { return back_surface; }

void software_prerender()
{
    fade_palette(0, 255, nullptr, 12);
    // Every texture and sprite of the ground is touched once before play.
    for (int round = 0; round < 4; ++round) {
        int32_t yaw = 0;
        for (int frame = 0; frame < 8; ++frame) {
            camera_globals.x = 0, camera_globals.y = 200, camera_globals.z = 0;
            camera_globals.pitch = 0;
            camera_globals.yaw = yaw;
            draw_software_frame();
            // A full turn is 16384, so eight steps of 2048 look once in each eighth of the circle.
            yaw += 2048;
        }
    }
    // The turns above wrote the camera directly, so the match view is chosen and worked out again
    // before the closing frame is drawn.
    presentation::set_camera_view(VIEW_MATCH);
    presentation::update_match_camera();
    draw_software_frame();
    fade_palette(0, 255, sw_weather_palette, 12);
}

// Poses the shared figure as this man and copies its joints into records indexed by mesh number.
// The next call overwrites the figure, so nothing may keep a pointer into its pose list. bones
// must have room for 16 records.
void pose_sw_bones(const PlayerSlot& man, int32_t level, sw_bone_record bones[16])
{
    ModelInstance& in = sw_figure;
    in.model = player_model.model;
    in.level = level == MAN_LEVEL_BALL_IN_HAND ? 0 : 1;
    in.height_factor = player_model.default_skeleton.height_factor;
    in.shadow_index = -1;
    const FigurePose& f = man.model;
    // The renderer's second axis is the vertical one, so the height goes in the middle and the
    // ground's y becomes its z.
    const float position[3] = {f.x / 655.36f, f.height / 655.36f, f.y / 655.36f};
    // Cleared before the model test, so a missing model or a mesh without a joint leaves zeros and
    // not the previous man's bones.
    std::memset(bones, 0, 16 * sizeof *bones);
    if (!in.model) return;
    pose_skinned_model(&in, f.primary, position, f.heading, f.blend, level == MAN_LEVEL_BALL_IN_HAND);
    for (const JointPose& p : in.pose_list) {
        // A joint without a mesh number, or with one beyond the 16 records, is skipped; storing it
        // would write outside the array.
        if (p.mesh < 0 || p.mesh >= 16) continue;
        sw_bone_record& b = bones[p.mesh];
        b.x = p.position[0], b.y = p.position[1], b.z = p.position[2];
        std::memcpy(b.m, p.matrix, sizeof b.m);
    }
}

void draw_sw_men_and_ball()
{
    MatchGlobals& m = match_globals;
    // Worked out afresh in each frame: any man prepared at the ball-in-hand level sets it, and the
    // loose ball is drawn below only if none did.
    m.ball_in_hand = 0;
    sw_bone_record bones[16];
    auto prepare = [&](PlayerSlot& man, const sprite_set_table* kit) {
        sync_man_display(&man);
        const int32_t level = prepare_man_and_ball_display(&man, 0);
        // Set before the view test, so that a holder outside the view still keeps the ball from
        // being drawn a second time as a loose one.
        if (level == MAN_LEVEL_BALL_IN_HAND) m.ball_in_hand = 1;
        if (!man_in_view(&man)) return;
        pose_sw_bones(man, level, bones);
        add_sw_display_entry(bones, kit, 65536, level == MAN_LEVEL_BALL_IN_HAND ? 1 : 0);
    };
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < GROUND_MEN; ++i)
            if (!team_records[t].slots[i].busy_flag) prepare(team_records[t].slots[i], t == 0 ? &home_sprite_sets : &away_sprite_sets);
    // The field and boundary umpires wear one kit, the goal umpires another.
    for (int u = 0; u < OFFICIAL_COUNT; ++u)
        prepare(official_slots[u], u < 3 ? &official_sprite_sets : &other_official_sprite_sets);
    m.ball_shown = !m.ball_in_hand;
    if (m.ball_shown) {
        const BallState& b = ball_state;
        double rotation[9];
        // The mask wraps an angle into one turn of 16384: 16484 becomes 100, and -1 becomes 16383.
        make_rotation_matrix_xyz(b.spin_angle[0] & 0x3FFF, b.spin_angle[1] & 0x3FFF, b.spin_angle[2] & 0x3FFF, rotation);
        // Positions are 16.16 fixed point with z upwards, which is the renderer's second axis. A
        // height of 64 ground units is 64 * 65536 in b.z and comes out as 25.
        place_sw_object(ball_sprite_offsets, round_away(b.x / 65536.0 * UNIT), round_away(b.z / 65536.0 * UNIT),
                        round_away(b.y / 65536.0 * UNIT), rotation);
    }
    display_3D_man();
}

void draw_sw_shadows(uint8_t* screen)
{
    if (!shadow_texture) return;
    auto shadow = [&](int32_t x, int32_t y, int32_t size) {
        draw_sw_ground_texture_alpha(round_away(x * UNIT), 0, round_away(y * UNIT), size, screen, shadow_texture,
                                     MARKER_SIDE, MARKER_SIDE, &shadow_alpha_table[0][0]);
    };
    for_each_man_on_ground([&](PlayerSlot& man) { shadow(man.x, man.y, 50); });
    // The ball's shadow lies straight below it at half a man's size, whatever its height. A held
    // ball casts none.
    if (!ball_held()) shadow(ball_whole_x(), ball_whole_y(), 25);
}

void draw_sw_throw_in_rings(uint8_t* screen)
{
    const double turn = throw_in_ring_turn(presentation::throw_in_angle());
    for (int t = 0; t < 2; ++t) {
        float x, y, z, along, across;
        // A side without a human player, or without a marker point this frame, gets no ring.
        if (!team_records[t].human_count || !presentation::team_marker_point(t, &x, &y, &z)) continue;
        throw_in_ring_radii(t, &along, &across);
        // The ring lies flat, so the point's height y is not used. The point is scaled to renderer
        // units here, while the radii are passed on as they come.
        draw_sw_ground(screen, round_away(x * UNIT), round_away(z * UNIT), round_away(along), round_away(across),
                       SW_THROW_IN_RING_COLOURS[t], turn);
    }
}

void draw_sw_ground_markers(uint8_t* screen)
{
    const MatchGlobals& m = match_globals;
    // The marks belong to the live match, so none is laid while a replay plays.
    if (presentation::replay_playback_active()) return;
    if (m.match_state == THROW_IN_READY) draw_sw_throw_in_rings(screen);
    const BallState& b = ball_state;
    // The landing mark shrinks as the kick comes down: at a height of 640 ground units it is 25 +
    // 25 = 50 across, and it closes to 25 near the ground.
    if ((b.flight_flags & FLIGHT_KICKED) && !ball_held() && b.z > 0)
        ground_marker(screen, MARKER_TEXTURE_LANDING, b.landing_x, b.landing_y,
                      25 + static_cast<int32_t>((b.z >> 16) * 0.0390625));
    // The controlled men's rings turn through their four frames, eight ticks each.
    const uint8_t* ring = controlled_marker_frames[(m.total_ticks >> 3) & (SW_MARKER_FRAMES - 1)];
    const bool loose = ball_loose_in_air();
    for (const controller_record& c : controllers) {
        // A controller with no side or not present is skipped, as is one with no first man.
        PlayerSlot* man = c.side && c.present ? c.men[0] : nullptr;
        if (!man) continue;
        marker_on_ground(screen, ring, man->x, man->y, 40);
        // Where he could reach the ball: wider for a leap at it.
        if (loose)
            if (const int32_t action = jump_catch_indicator(man))
                ground_marker(screen, MARKER_TEXTURE_REACH, man->x, man->y, action == ACT_LEAP_ON_BACK ? 70 : 55);
    }
    const PlayerSlot* kicker = m.controlled_man_a;
    // The spot is shown during a set play until the controlled man's action becomes his
    // set_action. A man with no spot fails the last test, and sx and sy are then not used.
    int32_t sx = 0, sy = 0;
    if (set_play_state(m.match_state) && under_human_control(kicker) && kicker->action != kicker->set_action &&
        set_play_spot_point(*kicker, &sx, &sy))
        ground_marker(screen, MARKER_TEXTURE_SPOT, sx, sy, 45);
    if (m.ball_holder) ground_marker(screen, MARKER_TEXTURE_HOLDER, m.ball_holder->x, m.ball_holder->y, 45);
}

// Lays the pictures of the open pass and kick directions over one another in a cleared texture.
// Returns the direction of the goal, 0 to 7, or -1 when neither list has one; the goal's own arrow
// is not laid in the texture, so the caller must draw it.
int32_t lay_view_arrows(uint8_t* texture, int32_t turn)
{
    const MatchGlobals& m = match_globals;
    int32_t goal_direction = -1;
    std::memset(texture, 0, SW_SMALL_TEXTURE);
    auto lay = [&](const auto* list, uint8_t* const* pictures) {
        // One bit for each direction already laid from this list, so several men the same way cost
        // one copy. It starts empty for the second list, which can therefore lay over the first.
        uint8_t done = 0;
        // A list ends at its first entry with neither man nor goal, or after 19 entries.
        for (int i = 0; i < 19 && (list[i].man || list[i].goal); ++i) {
            // Angles run 256 to the circle; adding 16 rounds to the nearest eighth. With no turn,
            // 20 gives 36 >> 5 = 1, and 250 gives 266 >> 5 = 8, which wraps to 0.
            const int32_t dir = ((((list[i].angle + 16) >> 5) & 7) + turn) & 7;
            if (list[i].goal) {
                goal_direction = dir;
                continue;
            }
            if ((done & (1 << dir)) || !pictures[dir]) continue;
            done |= static_cast<uint8_t>(1 << dir);
            // Zero pixels are transparent, so arrows in other directions show through.
            for (uint32_t t = 0; t < SW_SMALL_TEXTURE; ++t)
                if (pictures[dir][t]) texture[t] = pictures[dir][t];
        }
    };
    // The kicks are laid after the handballs and cover them where their pixels meet.
    lay(m.handball_list, pass_frames);
    lay(m.kick_list, kick_frames);
    return goal_direction;
}

void draw_sw_view_markers(uint8_t* screen)
{
    const MatchGlobals& m = match_globals;
    PlayerSlot* holder = m.ball_holder;
    // The work texture is needed even when the goal is the sole target, as lay_view_arrows clears
    // it before reading the lists.
    if (presentation::replay_playback_active() || !holder || !arrow_work_texture) return;
    if (!under_human_control(holder)) return;
    // In view 8 the arrows turn with the view.
    const int32_t turn = presentation::camera_view() == 8 ? 2 * (camera_globals.yaw >> 11) : 0;
    const int32_t goal = lay_view_arrows(arrow_work_texture, turn);
    const int32_t x = round_away(holder->x * UNIT), z = round_away(holder->y * UNIT);
    draw_sw_ground_marker(x, 0, z, 90, screen, arrow_work_texture, MARKER_SIDE, MARKER_SIDE, &arrow_alpha_table[0][0]);
    // The shot at goal is an arrow of its own, whole over whatever the
    // passes laid in its direction.
    if (goal >= 0 && kick_frames[goal])
        draw_sw_ground_marker(x, 0, z, 90, screen, kick_frames[goal], MARKER_SIDE, MARKER_SIDE,
                              &arrow_alpha_table[0][0]);
}

// Paints the radar straight into the surface's pixels under its own lock, so it must be called
// with the surface unlocked.
void draw_sw_radar()
{
    Surface* s = sw_frame_surface();
    if (!s) return;
    const MatchGlobals& m = match_globals;
    int32_t pitch = 0;
    uint8_t* pixels = lock_surface(s, &pitch, nullptr);
    // Pixels off the surface are dropped, so the panel may hang over an edge when radar_x or
    // radar_y moves it.
    auto plot = [&](int32_t x, int32_t y, uint8_t colour) {
        if (x >= 0 && y >= 0 && x < s->width && y < s->height) pixels[static_cast<size_t>(y) * pitch + x] = colour;
    };
    // The radar object: a dark panel of the ground at 1/256 with a light rim.
    const int32_t left = m.radar_x + 432, top = m.radar_y + 10;
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 192; ++x)
            plot(left + x, top + y, (x == 0 || y == 0 || x == 191 || y == 127) ? 12 : 17);
    // The free view turns the radar with it, so that up is where the camera looks.
    const bool turned = presentation::camera_view() == 8;
    // The camera's yaw, 16384 to the turn, in radians.
    const double yaw = camera_globals.yaw * (2.0 * 3.141592653589793 / 16384.0);
    const double c = std::cos(yaw), sn = std::sin(yaw);
    auto dot = [&](int32_t x, int32_t y, uint8_t colour) {
        if (!in_field(static_cast<int16_t>(x), static_cast<int16_t>(y))) return;
        int32_t sx = radar_screen_x(x), sy = radar_screen_y(y);
        if (turned) {
            // The panel's middle is 96 across and 64 down. At yaw 0 this agrees with
            // radar_screen_x: an x of 2560 lands 10 pixels right of the middle.
            sx = left + 96 + round_away((x * c - y * sn) / 256.0);
            sy = top + 64 - round_away((x * sn + y * c) / 256.0);
            // Turned, the ground's ends can reach past the panel.
            if (sx < left || sy < top || sx + 1 >= left + 192 || sy + 1 >= top + 128) return;
        }
        // A dot is two pixels square, which is why the turned case also tests sx + 1 and sy + 1
        // against the panel.
        plot(sx, sy, colour), plot(sx + 1, sy, colour), plot(sx, sy + 1, colour), plot(sx + 1, sy + 1, colour);
    };
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < GROUND_MEN; ++i) {
            const PlayerSlot& man = team_records[t].slots[i];
            dot(man.x, man.y, &man == m.ball_holder ? 12 : team_colour(t));
        }
    for (const PlayerSlot& u : official_slots) dot(u.x, u.y, 160);
    // Plotted last, so the ball stays visible over a man or umpire at the same place.
    if (!ball_held()) dot(ball_whole_x(), ball_whole_y(), 162);
    unlock_surface(s, pixels);
}

void draw_sw_kick_flash(float level)
{
    Surface* s = sw_frame_surface();
    if (!s) return;
    int32_t pitch = 0;
    uint8_t* pixels = lock_surface(s, &pitch, nullptr);
    // A white band across the middle that narrows as the flash runs out.
    const int32_t half = static_cast<int32_t>((100.0f - level) * 0.4f);
    const int32_t mid = s->height / 2;
    // At level 0 the band reaches 40 rows either side of the middle, at 50 it reaches 20, and at
    // 100 it is gone. Alternate pixels are set, shifted by one on odd rows, so the picture shows
    // through as a chequer.
    for (int32_t y = mid - half; y < mid + half; ++y)
        if (y >= 0 && y < s->height)
            for (int32_t x = y & 1; x < s->width; x += 2) pixels[static_cast<size_t>(y) * pitch + x] = 12;
    unlock_surface(s, pixels);
}

// Draws the whole frame but does not present it; that is left to the caller. Without a back
// surface it does nothing.
void draw_software_frame()
{
    MatchGlobals& m = match_globals;
    Surface* s = sw_frame_surface();
    if (!s) return;
    // The screen stays dark while a cut runs the match on.
    if (m.pending_cut_state != -1 && !m.closing_transition_running) return;
    // The keys are cleared once acted on, or the same reading of the keyboard would switch the
    // radar back in the next frame.
    if (held(KEYCODE_R) && ctrl_held()) {
        m.radar_shown = !m.radar_shown;
        key_state[KEYCODE_R] = key_state[KEYCODE_LCTRL] = key_state[KEYCODE_RCTRL] = 0;
    }
    if (held(KEYCODE_L) && ctrl_held()) {
        sw_ground_display_flag = !sw_ground_display_flag;
        key_state[KEYCODE_L] = key_state[KEYCODE_LCTRL] = key_state[KEYCODE_RCTRL] = 0;
    }
    clear_frame_surface(s);
    int32_t pitch = 0;
    uint8_t* screen = lock_surface(s, &pitch, nullptr);
    draw_ground_and_markers(screen);
    // Released here because the kick flash and the radar lock the surface again for themselves.
    unlock_surface(s, screen);
    draw_sw_men_and_ball();
    draw_sw_meshes();
    // The level is read before draw_frame_overlays raises it by 5, so a flash begins at the level
    // it was started with.
    if (m.kick_flash_running) draw_sw_kick_flash(m.kick_flash_level);
    const bool playback = presentation::replay_playback_active() != 0;
    if (!playback) presentation::draw_score_clock();
    draw_name_labels();
    screenshot_frame_pass();
    draw_frame_overlays();
    if (m.radar_shown && !playback) draw_sw_radar();
    // The overlays were queued as sprites, not painted, so the queue is emptied last, after the
    // radar has let go of the surface.
    flush_sprites();
}
