// The teams' set-play overlays: the option ring, the diagrams, the kick-out
// rows, the coin and the toss choice, the throw-in zones and the blink
// markers; animated per tick and drawn per frame by match state.
#include "display/hud.h"

#include "display/hud_draw.h"
#include "display/match_scene.h"
#include "league/league_data.h"
#include "match/game_maths.h"
#include "match/match_hooks.h"
#include "match/kick_outs.h"
#include "match/match_records.h"
#include "match/officials.h"
#include "match/stoppages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Indexed by team record. A kind of 0 means zone_phase has not filled the entry.
ThrowInZone throw_in_zones[2];
int32_t overlay_throw_angle;
// Ticks left over between frames for coin_phase, one store shared by both teams.
int32_t coin_accumulator;
// Entry 0 is for the kicking team's row of plans and 1 for the other team's.
int32_t rows_ready[2];
BlinkMarker blink_markers[2];
// Where the end pointer shows (see end_pointer_place); -1 before the toss.
static int32_t pointer_shown = -1;

namespace {

// One pixel in the 16.16 fixed point of the kick-out rows' y. The option ring keeps whole pixels
// in the same field, so which overlay is running decides how y is read.
constexpr int32_t FIX = 65536;
constexpr int32_t RING_SPRITE = PANEL_RING, DIAGRAM_MARKER = PANEL_DIAGRAM_MARKER, KICKING_ROWS = PANEL_KICKING_ROWS,
                  OTHER_ROWS = PANEL_OTHER_ROWS, ROW_CORNER = PANEL_ROW_CORNER;
constexpr int32_t COIN_SPRITES = PANEL_COINS, TOSS_SPRITES = PANEL_TOSS, BLINK_SPRITE_2 = PANEL_BLINK_2,
                  BLINK_SPRITE_1 = PANEL_BLINK_1;

// Throw-in zones: points {x, y}, each list ended by (0, 0).
const int32_t zones[4][10] = {
    {1024, 512, -1024, 512, 0, 0},
    {1536, 1024, -1536, 256, 0, 0},
    {768, 1536, -768, 1536, 0, 0},
    {2048, 768, -2048, 768, 0, 0},
};

int32_t clamp_alpha(int32_t a) { return a < 0 ? 0 : (a > 255 ? 255 : a); }

// Handles one place beyond either end: -1 becomes 3 and 4 becomes 0. It is not a remainder, as 6
// also becomes 0.
int32_t wrap4(int32_t v) { return v < 0 ? 3 : (v > 3 ? 0 : v); }

// Tested by both rows_in_phase and the drawing, so while another banner is up the rows neither
// arrive nor show, and they carry on from the same place afterwards.
bool kick_out_overlay_live()
{
    const MatchGlobals& g = match_globals;
    const PlayerSlot* c = g.controlled_man_a;
    // Whoever's man kicks: a person defending the computer's kick-out
    // chooses his plan against it from his own row. Our own prompt, which
    // asks for the plans, does not hide them.
    return (!message_banner.kind || g.prompt_banner) && !g.hud_hold && c && c == g.ball_holder;
}

void zone_size(int32_t option, int32_t* w, int32_t* h)
{
    int32_t mx = 0, my = 0;
    // Stops at the (0, 0) pair or the array's end. Option 1 has a greatest x of 1536 and y of
    // 1024, giving a width and height of 1792 each.
    for (int32_t k = 0; k + 1 < 10 && (zones[option][k] || zones[option][k + 1]); k += 2) {
        mx = std::max(mx, std::abs(zones[option][k]));
        my = std::max(my, std::abs(zones[option][k + 1]));
    }
    *w = mx + 256;
    *h = my + 768;
}

// Moves v toward target by step; true once there.
bool move_toward(int32_t* v, int32_t target, int32_t step)
{
    if (*v < target) *v = std::min(*v + step, target);
    else if (*v > target) *v = std::max(*v - step, target);
    return *v == target;
}

// A kick-out row towards its goal: the step an eighth of the distance,
// clamped; the unclamped step decides arrival.
bool slide_row(TeamOverlayState::Row& row, int32_t goal, int32_t lo, int32_t hi)
{
    // From 480 to 426 pixels an eighth is 6.75, held to the upper limit of 4; close in, the lower
    // limit keeps the row from crawling. A step that lands on the goal still returns false, and
    // arrival is reported by the next call.
    const int32_t raw = (goal - row.y) / 8;
    if (raw == 0) {
        row.y = goal;
        return true;
    }
    int32_t step = std::abs(raw);
    step = std::max(lo, std::min(hi, step));
    if (row.y < goal) row.y = std::min(row.y + step, goal);
    else row.y = std::max(row.y - step, goal);
    return false;
}

// Turns the ring by step on each call, with 256 to a full circle, until it has gone one place. A
// step of 0 means the ring is at rest.
void ring_phase(TeamRecord* team, int32_t n)
{
    TeamOverlayState& o = team->overlay;
    if (o.step == 0 || n <= 0) return;
    o.ring_angle += o.step;
    if (std::abs(o.ring_angle) < 256 / n) {
        arrange_overlay_ring(team, 0, o.selection, n);
        return;
    }
    // The finished turn is folded into the selection. With four options and a step of -8, the
    // eighth call reaches -64, where the next option stands in front; selecting it and returning
    // the angle to 0 leaves the picture in the same place.
    o.ring_angle = 0;
    o.selection = static_cast<int8_t>(o.step < 0 ? wrap4(o.selection + 1) : wrap4(o.selection - 1));
    o.step = 0;
    arrange_overlay_ring(team, 0, o.selection, n);
}

void close_up_phase(TeamRecord* team, int32_t n)
{
    TeamOverlayState& o = team->overlay;
    if (!team->human_count || n < 1) return;
    // A set-up pressed while the ring still turned is the one it turns to:
    // the turn ends before the ring closes up round it.
    if (o.step != 0) {
        ring_phase(team, n);
        return;
    }
    for (int32_t k = 0; k < n && k < 8; ++k) {
        // The options not chosen gather at the ring's middle height, 4 pixels a call, while the
        // chosen one keeps its height and only its depth falls.
        if (k == o.selection) continue;
        move_toward(&o.rows[k].y, 260, 4);
    }
    TeamOverlayState::Row& chosen = o.rows[o.selection & 7];
    // A depth of 256 reaches 192 in 16 calls; draw_ring's fade is worked out over the same span.
    chosen.depth = std::max(192, chosen.depth - 4);
    // Closed up, the first option shows for a person who has not stepped yet.
    if (chosen.depth == 192 && team->option_choice == 255) team->option_choice = 0;
}

// The diagram of the option being chosen: where its men will run.
void diagram_phase(TeamRecord* team)
{
    TeamOverlayState& o = team->overlay;
    o.diagram_growth = std::min(OVERLAY_SHOWN, o.diagram_growth + 11);
    const TeamOverlayState::Row& chosen = o.rows[o.selection & 7];
    int32_t n = 0;
    // An option_choice of 255, for none yet, fails this test, so the end mark goes in the first
    // slot and the diagram is empty.
    if (team->option_choice <= 8)
        for (const OptionPoint* p = bounce_option_lists[team->option_choice]; p->x != -1 && n < 15; ++p, ++n) {
            // Scales to pixels about the chosen option's place: 2560 is 10 after the division and
            // 43 pixels after scaling. The y is subtracted because the screen counts downwards.
            o.diagram_points[n].x = chosen.x + static_cast<int32_t>(std::lround(p->x / 256.0 * 4.2666667));
            o.diagram_points[n].y = chosen.y - static_cast<int32_t>(std::lround(p->y / 256.0 * 4.2666667));
            o.diagram_points[n].scale = 256;
        }
    // At most 15 points are copied, which leaves the sixteenth slot for this end mark.
    o.diagram_points[n].x = -1;
}

void zone_phase(TeamRecord* team)
{
    MatchGlobals& g = match_globals;
    int32_t w_of[4], h_of[4];
    for (int32_t i = 0; i < 4; ++i) zone_size(i, &w_of[i], &h_of[i]);
    // Written back to the shared match record, so other readers see the changed mark too.
    if (g.mark_x == 0) g.mark_x = 1;
    // The names cross over here: X holds mark_y and Y holds mark_x, and the centre below is worked
    // out in that crossed order.
    const int32_t X = g.mark_y, Y = g.mark_x;
    overlay_throw_angle = throw_in_angle_at(g.mark_x, g.mark_y);
    const auto A = static_cast<uint8_t>(overlay_throw_angle);
    TeamOverlayState& o = team->overlay;
    // The option shown and the one being changed to. Both are the same when step is 0.
    const int32_t i = wrap4(o.selection), j = wrap4(i + o.step);
    int32_t w = w_of[i], h = h_of[i];
    if (o.step != 0) {
        // For this overlay ring_angle is not an angle but how far the size has moved from the old
        // option's. It grows by 32 a call, and the size is worked out afresh from the old one each
        // time.
        const int32_t p = o.ring_angle;
        const int32_t dw = std::abs(w_of[j] - w_of[i]), dh = std::abs(h_of[j] - h_of[i]);
        // Scales the height's movement so both sides finish together. Option 0 to 3 widens by 1024
        // and heightens by 256, so the ratio is 0.25. With no change in one of them the ratio is
        // 1, which also avoids dividing by 0.
        const double r = dw == 0 || dh == 0 ? 1.0 : static_cast<double>(dh) / dw;
        const bool w_there = move_toward(&w, w_of[j], p);
        const bool h_there = move_toward(&h, h_of[j], static_cast<int32_t>(std::lround(p * r)));
        o.ring_angle += 32;
        if (w_there && h_there) {
            // Here a positive step raises the selection, the reverse of ring_phase.
            o.selection = static_cast<int8_t>(o.step < 1 ? wrap4(i - 1) : wrap4(i + 1));
            o.step = 0;
            o.ring_angle = 0;
        }
    }
    const int32_t hh = h / 2;
    // The angle whose tangent is the width over half the height, in 256ths of a circle. The radii
    // below divide by its cosine and sine, with 256 standing for one.
    const auto b = static_cast<uint8_t>(std::lround(std::atan2(static_cast<double>(w), hh) * 256 / (2 * M_PI)));
    const int32_t cos_b = fixed_cos(b, 256), sin_b = fixed_sin(b, 256);
    const int32_t t = team == &team_records[0] ? 0 : 1;
    ThrowInZone& z = throw_in_zones[t];
    // When the cosine or sine comes out 0 the plain size is used, as it cannot be divided by.
    z.radius_x = cos_b ? w * 256 / cos_b : w;
    z.radius_y = sin_b ? h * 128 / sin_b : h;
    // The centre lies 1536 plus half the zone's height from the mark along the throwing angle, so
    // a taller zone is set further out.
    z.centre_x = Y + fixed_sin(A, hh + 1536);
    z.centre_y = X + fixed_cos(A, hh + 1536);
    // Any value but 0 makes the zone visible to throw_in_marker_point.
    z.kind = t == 0 ? 129 : 250;
}

// Each tile's aux is its state: above 0 it counts calls still to wait, 0 means sliding, and -1
// means in place. init_team_overlay gives waits of 0, 10, 20 and on to 70, so the tiles follow one
// another.
void rows_in_phase(TeamRecord* team, int32_t n, int32_t goal, int32_t ready)
{
    TeamOverlayState& o = team->overlay;
    if (!kick_out_overlay_live() || !team->human_count || n < 1) return;
    int32_t arrived = 0;
    for (int32_t k = 0; k < n && k < 8; ++k) {
        TeamOverlayState::Row& row = o.rows[k];
        if (row.aux == -1) {
            row.y = goal;
            ++arrived;
        } else if (row.aux > 0) {
            --row.aux;
        } else if (slide_row(row, goal, FIX / 4, 4 * FIX)) {
            row.aux = -1;
        }
    }
    // Needs all eight tiles, so with a smaller n the flag is not raised. A tile counts from the
    // call after it was marked as arrived.
    if (arrived == 8) rows_ready[ready] = 1;
}

// Runs even when the overlay is hidden. It leaves aux alone, so init_team_overlay has to set the
// waits again before the next entry; a tile still at -1 would jump straight to its goal.
void rows_out_phase(TeamRecord* team, int32_t n, int32_t goal)
{
    TeamOverlayState& o = team->overlay;
    if (!team->human_count || n < 1) return;
    int32_t gone = 0;
    for (int32_t k = 0; k < n && k < 8; ++k)
        if (slide_row(o.rows[k], goal, FIX * 3 / 8, 6 * FIX)) ++gone;
    // Both rows leaving clear the kicking team's ready flag.
    if (gone == 8) rows_ready[0] = 0;
}

void cursor_phase(TeamRecord* team)
{
    TeamOverlayState& o = team->overlay;
    // The kicking team's cursor flips between 0 and 1 and the other's between 0 and 2, so the
    // value also tells whose it is.
    if (team == kick_out_team())
        o.cursor.blink = o.cursor.blink ? 0 : 1;
    else
        o.cursor.blink = o.cursor.blink > 0 ? 0 : 2;
    o.cursor.x = o.rows[o.selection & 7].x;
    o.cursor.y = o.rows[o.selection & 7].y >> 16;
}

void panel_position(TeamRecord* team, int32_t x1)
{
    TeamOverlayState& o = team->overlay;
    if (team->side == 1)
        o.panel_x = x1, o.panel_y = 150;
    else
        o.panel_x = 100, o.panel_y = 250;
}

// Spins the coin one of its 11 frames at a time, forwards for a choice of 1 and backwards for -1,
// until it rests on frame 5 or 0. Forwards from 0 takes five steps; from 5 it takes six, through
// 10 and round to 0.
void coin_phase(TeamRecord* team)
{
    TeamOverlayState& o = team->overlay;
    o.stop_frame = 5;
    panel_position(team, 440);
    if (o.choice != 1 && o.choice != -1) return;
    coin_accumulator += match_globals.ticks_last_frame;
    // More than 20 ticks are needed for a step, and what is left carries to the next frame. A slow
    // frame may make several steps.
    while (coin_accumulator > 20) {
        coin_accumulator -= 20;
        o.coin_frame = o.choice == 1 ? (o.coin_frame + 1) % 11 : (o.coin_frame == 0 ? 10 : o.coin_frame - 1);
        if (o.coin_frame == o.stop_frame || o.coin_frame == 0) {
            o.choice = 0;
            coin_accumulator = 0;
            return;
        }
    }
}

void choice_phase(TeamRecord* team)
{
    TeamOverlayState& o = team->overlay;
    panel_position(team, 400);
    o.slide_timer = std::max(0, o.slide_timer - match_globals.ticks_last_frame);
    // The frame follows the choice, 1 for the first and 0 for the second; any other choice keeps
    // the last frame.
    if (o.choice == 1) o.coin_frame = 1;
    else if (o.choice == 2) o.coin_frame = 0;
}

// One blink marker's frame; true while it shows.
bool step_blink(BlinkMarker& m, int32_t t)
{
    if (m.blinks <= 0) return false;
    // With a steady 2 ticks a frame, a period of 4 shows for two calls and hides for two. The call
    // that ends the shown period still returns true, and a blink is counted off when its hidden
    // period ends.
    if (m.on_time > 0) {
        m.on_time -= t;
        if (m.on_time <= 0) {
            m.on_time = 0;
            m.off_time = 2 * t;
        }
        return true;
    }
    m.off_time -= t;
    if (m.off_time <= 0) {
        m.off_time = 0;
        --m.blinks;
        m.on_time = 2 * t;
    }
    return false;
}

// Falls back to the second record when the first has no club or its number is not the home team's.
TeamRecord* home_club_team()
{
    TeamRecord& a = team_records[0];
    return a.club && a.club->number == game_settings.home_team ? &a : &team_records[1];
}

void draw_ring(const TeamRecord& team, bool use_alpha, bool scale_from_size)
{
    // The cast is needed because drawing stores each option's depth in aux for the next frame.
    TeamRecord& t = const_cast<TeamRecord&>(team);
    TeamOverlayState& o = t.overlay;
    const int32_t flags = team.side == 1 ? 36 : 32;
    int32_t chosen_alpha = -1;
    // Once a set-up is chosen, the whole ring takes its alpha from the chosen option's depth as
    // last drawn: 256 gives 255 and 192 gives -1, held to 0. The ring therefore fades out as
    // close_up_phase brings that option in.
    if (use_alpha && match_globals.match_state == BALL_UP_READY && t.setup_chosen)
        chosen_alpha = clamp_alpha(4 * o.rows[o.selection & 3].aux - 769);
    for (int32_t k = 0; k < 4; ++k) {
        TeamOverlayState::Row& r = o.rows[k];
        const int32_t d = r.depth;
        if (!use_alpha) {
            // Drawn before aux is renewed, so with scale_from_size the sprite has the size of the
            // previous frame's depth.
            queue_hud_sprite(HUD_PANELS, RING_SPRITE + k, r.x, r.y, flags, 32764 - d, scale_from_size ? r.aux : d);
            r.aux = std::max(1, d);
            continue;
        }
        // Nearer options are more solid: a depth of 256 gives 255 and one of 768 gives 85.
        const int32_t alpha = chosen_alpha >= 0 ? chosen_alpha : std::min(255, std::max(0, (1024 - d) / 3));
        r.aux = d;
        if (chosen_alpha == 0) continue;
        queue_hud_sprite(HUD_PANELS, RING_SPRITE + k, r.x, r.y, flags, 32764 - d, d, alpha);
    }
}

void draw_centre_bounce(TeamRecord& team)
{
    TeamOverlayState& o = team.overlay;
    // Until an option is settled the whole ring is drawn; close_up_phase sets option 0 if the
    // person has not picked one, and the diagram takes over.
    if (team.option_choice == 255) {
        draw_ring(team, false, true);
        return;
    }
    TeamOverlayState::Row& r = o.rows[o.selection & 3];
    r.aux = std::max(1, r.depth);
    queue_hud_sprite(HUD_PANELS, RING_SPRITE + (o.selection & 3), r.x, r.y, team.side == 1 ? 36 : 32,
                     32764 - r.depth, r.aux);
    const int32_t g = o.diagram_growth;
    for (int32_t k = 0; k < 16 && o.diagram_points[k].x != -1; ++k) {
        const TeamOverlayState::Point& p = o.diagram_points[k];
        // A point's own y only picks its half of the screen. Upper markers come down from the top
        // with the growth g, and lower ones rise from 480 and stop at 356. Alpha rises with them:
        // at 480 it is 131 and at 356 it is 255.
        if (p.y < 260) {
            queue_hud_sprite(HUD_PANELS, DIAGRAM_MARKER, p.x, g, 33, 32764, 256, clamp_alpha(g + 91));
        } else {
            const int32_t y = std::max(356, 480 - g);
            queue_hud_sprite(HUD_PANELS, DIAGRAM_MARKER, p.x, y, 32, 32764, 256, clamp_alpha(611 - y));
        }
    }
}

void draw_rows(const TeamRecord& team, bool kicking)
{
    if (!team.human_count) return;
    for (int32_t k = 0; k < 8; ++k) {
        const TeamOverlayState::Row& r = team.overlay.rows[k];
        const int32_t y = r.y >> 16;
        // Fades over the 54 pixels of the slide: the kicking row is clear at 480 and solid at 426,
        // the other clear at -48 and nearly solid at 6.
        const double a = kicking ? 255 - (y - 426) * 4.7222222 : (y + 48) * 4.7222222;
        queue_hud_sprite(HUD_PANELS, (kicking ? KICKING_ROWS : OTHER_ROWS) + k, r.x, y, 32, 256, 256,
                         clamp_alpha(static_cast<int32_t>(a)));
    }
}

void draw_selection_frame(const TeamRecord& team)
{
    const TeamOverlayState::Row& r = team.overlay.rows[team.overlay.selection & 7];
    const int32_t x = r.x, y = r.y >> 16;
    // One corner sprite serves all four corners; only the flags and the offsets of 59 across and
    // 41 down differ.
    queue_hud_sprite(HUD_PANELS, ROW_CORNER, x, y, 32, 256, 256);
    queue_hud_sprite(HUD_PANELS, ROW_CORNER, x + 59, y, 36, 256, 256);
    queue_hud_sprite(HUD_PANELS, ROW_CORNER, x + 59, y + 41, 37, 256, 256);
    queue_hud_sprite(HUD_PANELS, ROW_CORNER, x, y + 41, 33, 256, 256);
}

} // namespace

// Looks to the controlled man first, then the ball holder, then the first team record, so the
// result is not null.
TeamRecord* kick_out_team()
{
    const PlayerSlot* c = match_globals.controlled_man_a;
    if (c && c->team) return c->team;
    const PlayerSlot* h = match_globals.ball_holder;
    return h && h->team ? h->team : &team_records[0];
}

void init_team_overlay(TeamRecord* team, OverlayKind kind, int32_t n)
{
    TeamOverlayState& o = team->overlay;
    o.selection = 0;
    o.step = 0;
    o.ring_angle = 0;
    // The overlay has eight rows, so a larger n is cut down and a negative one becomes 0.
    n = std::max(0, std::min(8, n));
    switch (kind) {
    case OVERLAY_KICK_OUT_ROW:
    case OVERLAY_KICK_OUT_ROW_TOP: {
        const bool kicking = kind == OVERLAY_KICK_OUT_ROW;
        for (int32_t k = 0; k < n; ++k) {
            o.rows[k].x = 6 + 80 * k;
            o.rows[k].y = (kicking ? 480 : -48) * FIX;
            // The kicking row enters from the left, its first tile without a wait; the other row
            // enters from the right, its last tile first.
            o.rows[k].aux = kicking ? 10 * k : 10 * (n - 1 - k);
        }
        rows_ready[kicking ? 0 : 1] = 0;
        o.kick_out_list = 0;
        break;
    }
    case OVERLAY_COIN:
        o.coin_frame = 0;
        panel_position(team, 440);
        o.stop_frame = 5;
        o.choice = 0;
        o.toss_done = 0;
        break;
    case OVERLAY_TOSS_CHOICE:
        o.toss_done = 0;
        panel_position(team, 400);
        o.coin_frame = 1;
        // Agrees with coin_frame 1 above, the pair choice_phase keeps together.
        o.choice = 1;
        break;
    default:
        o.diagram_growth = 0;
        o.set_play_done = 0;
        o.diagram_points[0].x = -1;
        // This overlay has four options whatever n was passed, matching wrap4 and the drawing.
        arrange_overlay_ring(team, 0, 0, 4);
        break;
    }
}

int32_t arrange_overlay_ring(TeamRecord* team, int32_t busy, int32_t first, int32_t n)
{
    if (busy || n <= 0) return n;
    TeamOverlayState& o = team->overlay;
    for (int32_t i = 0; i < n && i < 8; ++i) {
        const auto a = static_cast<uint8_t>(std::lround(i * 256.0 / n) + o.ring_angle);
        // Place i on the circle goes to the option i after first, and the double remainder keeps a
        // negative first in range. With n 4 and first 3, the places hold options 3, 0, 1 and 2.
        TeamOverlayState::Row& r = o.rows[((first + i) % n + n) % n];
        r.x = team->side == 2 ? 110 : 530;
        r.y = 260 + fixed_sin(a, 140);
        // Place 0 of a resting ring is the nearest, and the place opposite it the farthest.
        r.depth = 512 - fixed_cos(a, 256);
    }
    return n;
}

void update_team_overlay(TeamRecord* team, OverlayPhase phase, int32_t n)
{
    switch (phase) {
    case OVERLAY_TURN_RING: ring_phase(team, n); break;
    case OVERLAY_CLOSE_UP: close_up_phase(team, n); break;
    case OVERLAY_GROW_DIAGRAM: diagram_phase(team); break;
    case OVERLAY_THROW_IN_ZONES: zone_phase(team); break;
    // The two entry goals are each 54 pixels from where init_team_overlay puts the tiles, the
    // distance draw_rows fades over. The two exit goals lie beyond those starting places.
    case OVERLAY_ROW_RISES: rows_in_phase(team, n, 426 * FIX, 0); break;
    case OVERLAY_ROW_DROPS: rows_in_phase(team, n, 6 * FIX, 1); break;
    case OVERLAY_ROW_SINKS: rows_out_phase(team, n, 640 * FIX); break;
    case OVERLAY_ROW_LIFTS: rows_out_phase(team, n, -80 * FIX); break;
    case OVERLAY_ROW_CURSOR: cursor_phase(team); break;
    case OVERLAY_SPIN_COIN: coin_phase(team); break;
    case OVERLAY_SHOW_CHOICE: choice_phase(team); break;
    default: break;
    }
}

void start_blink_marker(int32_t marker, int32_t blinks)
{
    const int32_t t = match_globals.ticks_last_frame;
    // The first showing lasts two frames at the present frame's ticks; step_blink sets each later
    // period from the ticks of its own frame.
    blink_markers[marker & 1] = BlinkMarker{blinks, 2 * t, 0};
}

int32_t throw_in_marker_point(int32_t team, float* x, float* y, float* z)
{
    // On 0 the outputs are not written, so the caller must test the result. The zone's second
    // coordinate becomes z, as y is the height.
    if (team < 0 || team > 1 || !throw_in_zones[team].kind) return 0;
    *x = static_cast<float>(throw_in_zones[team].centre_x);
    *y = 0;
    *z = static_cast<float>(throw_in_zones[team].centre_y);
    return 1;
}

int32_t throw_in_overlay_angle() { return overlay_throw_angle; }

void throw_in_ring_radii(int32_t team, float* radius_x, float* radius_z)
{
    // Multiplying by 0.390625 turns 256 into 100.
    const ThrowInZone& z = throw_in_zones[team & 1];
    *radius_x = static_cast<float>(z.radius_x * 0.390625);
    *radius_z = static_cast<float>(z.radius_y * 0.390625);
}

int32_t kick_out_rows_in_place(int32_t kicking) { return rows_ready[kicking ? 0 : 1]; }

void start_kick_out_blink() { start_blink_marker(1, 8); }

void update_hud_countdown()
{
    const int32_t state = match_globals.match_state;
    // Each call moves the marker on, so this belongs once in a frame.
    if (step_blink(blink_markers[0], match_globals.ticks_last_frame)) {
        const bool kick_out =
            state == KICK_OUT_SETUP || (state >= KICK_OUT_FORMING_PLAN_2 && state <= KICK_OUT_FORMING_PLAN_7);
        const int32_t y = kick_out ? 380 : 420;
        queue_hud_sprite(HUD_PANELS, BLINK_SPRITE_1, 580, y, 32, 256, 128, 192);
    }
}

void project_diagram_point(int32_t x, int32_t y, int32_t* sx, int32_t* sy)
{
    // The difference and the sum are cut to 16 bits before dividing. For x 1600 and y 0 the point
    // is (1644, 447); the half-size version below gives (1594, 460).
    const auto d = static_cast<int16_t>(x - y), s = static_cast<int16_t>(x + y);
    *sx = d / 16 + 1544;
    *sy = 472 - s / 64;
}

void project_diagram_point_half(int32_t x, int32_t y, int32_t* sx, int32_t* sy)
{
    const auto d = static_cast<int16_t>(x - y), s = static_cast<int16_t>(x + y);
    *sx = d / 32 + 1544;
    *sy = 472 - s / 128;
}

int32_t end_pointer_place(int32_t choice)
{
    const int32_t target = choice == 1 ? 0 : (choice == 2 ? 70 : 35);
    // Goes straight to its place on first showing or with no choice made; otherwise it glides by
    // the frame's ticks. It moves on each call, so one call a frame sets its pace.
    if (pointer_shown < 0 || choice == 0)
        pointer_shown = target;
    else
        move_toward(&pointer_shown, target, match_globals.ticks_last_frame);
    return pointer_shown;
}

void draw_overlay_by_state()
{
    const MatchGlobals& g = match_globals;
    const int32_t state = g.match_state;
    const bool hardware = presentation::use_3d_hardware() != 0;
    if (state != COIN_TOSS) pointer_shown = -1; // the next toss starts across the ground
    if (state == CENTRE_BOUNCE_READY || state == BALL_UP_READY) {
        for (TeamRecord& t : team_records)
            if (t.human_count) draw_ring(t, true, false);
    } else if (state == CAPTAINS_MEET) {
        TeamRecord* t = home_club_team();
        // The coin is shown for a person playing the home club, until the toss is done or a cut is
        // pending.
        if (!t->human_count || t->overlay.toss_done || g.pending_cut_state != -1) return;
        if (hardware)
            activate_coin_model(200.0f, 0, 0, static_cast<float>(t->overlay.coin_frame * 0.1 * 2 * M_PI));
        else
            queue_hud_sprite(HUD_PANELS, COIN_SPRITES + t->overlay.coin_frame, t->overlay.panel_x,
                             t->overlay.panel_y, 288, 32764, 256);
    } else if (state == COIN_TOSS) {
        // Checked before the number is used as an index.
        if (g.toss_winner < 0 || g.toss_winner > 1) return;
        TeamRecord& t = team_records[g.toss_winner];
        if (!t.human_count || t.overlay.toss_done) return;
        if (hardware)
            place_pointer_arrow(end_pointer_place(t.overlay.choice));
        else
            queue_hud_sprite(HUD_PANELS, TOSS_SPRITES + (t.overlay.coin_frame & 1), t.overlay.panel_x,
                             t.overlay.panel_y, 32, 32764, 256);
    } else if (state == BOUNCE_SIREN) {
        if (team_records[0].overlay.set_play_done == 1 && team_records[1].overlay.set_play_done == 1) return;
        for (TeamRecord& t : team_records)
            if (t.human_count) draw_centre_bounce(t);
    } else if (state >= KICK_OUT_SETUP && state <= KICK_OUT_FORMING_PLAN_7) {
        if (!kick_out_overlay_live()) return;
        // Drawing also runs this marker's timing, so it stands still while the overlay is not
        // live.
        if (step_blink(blink_markers[1], g.ticks_last_frame))
            queue_hud_sprite(HUD_PANELS, BLINK_SPRITE_2, 10, 350, 32, 256, 128, 192);
        TeamRecord* kicking = kick_out_team();
        // Without a recorded opponent, the other of the two team records is taken.
        TeamRecord* other = kicking->other_team ? kicking->other_team
                                                : &team_records[kicking == &team_records[0] ? 1 : 0];
        draw_rows(*kicking, true);
        draw_rows(*other, false);
        // With no team choosing, the rows are drawn without a frame.
        if (const TeamRecord* choosing = kick_out_choosing_team())
            draw_selection_frame(*choosing);
    }
}
