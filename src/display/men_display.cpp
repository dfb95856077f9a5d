/*
 * Carries the men from the match's records to the screen. Each frame their positions, headings and
 * animation times are copied into a FigurePose, which the posing and the markers then read, so the
 * copy has to come first. Posing picks one of three detail models for a man and puts it on the
 * drawn list; lighting and the draw for each texture slot walk that list and must follow it. The
 * models sit in one table keyed by man, filled as they are built and kept until all are freed
 * together. Markers, direction arrows and names are worked out afresh from the ball, the
 * controllers and the projected positions.
 */
#include "display/men_display.h"
#include "match/match_flow.h"

#include "display/camera.h"
#include "display/hud.h"
#include "display/hud_draw.h"
#include "display/match_scene.h"
#include "display/model_instances.h"
#include "display/replay.h"
#include "display/scene_lighting.h"
#include "display/shadows.h"
#include "gl3d/angle_maths.h"
#include "gl3d/display_device.h"
#include "gl3d/hw_camera.h"
#include "gl3d/render_state.h"
#include "league/league_data.h"
#include "match/ball.h"
#include "match/held_ball.h"
#include "match/man_models.h"
#include "platform/app_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "model/anim_table.h"
#include "platform/controllers.h"
#include "players/anim_driver.h"
#include "players/contact_tables.h"
#include "players/actions.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/phase_cut.h"
#include "match/man_behaviours.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"
#include "swrender/sw_display_list.h"

#include <cstring>

MenMarkers men_markers;

namespace {

void clear_bones(AnimSlot& slot)
{
    std::memset(slot.rot_key, 0, sizeof slot.rot_key);
    std::memset(slot.pos_key, 0, sizeof slot.pos_key);
}

// Visits the officials first and then each team's slots in use; the drawn list takes its order
// from this.
template <class Fn> void for_each_drawn_man(Fn fn)
{
    for (PlayerSlot& u : official_slots) fn(&u);
    for (TeamRecord& t : team_records)
        for (int s = 0; s < men_in_use(); ++s) fn(&t.slots[s]);
}

} // namespace

void sync_man_display(PlayerSlot* man)
{
    FigurePose& m = man->model;
    // Joins the whole units and the 16-bit fraction into one number with 8 fraction bits: x 100
    // with x_frac 32768 gives 25600 + 128 = 25728, which is 100.5 units. In the records z is the
    // height; in the display it comes second.
    const int32_t x = man->x * 256 + man->x_frac / 256;
    const int32_t h = man->z * 256 + man->z_frac / 256;
    const int32_t y = man->y * 256 + man->y_frac / 256;
    man->display_position[0] = m.x = x;
    man->display_position[1] = m.height = h;
    man->display_position[2] = m.y = y;
    if (man->primary_animation == ANIM_BOUNDARY_JUDGE_THROWIN_BALL)
        m.heading = (static_cast<uint8_t>(man->facing + 128) * 64) & 0x3FC0;
    else
        m.heading = drawn_facing(man) * 64;
    m.primary.animation = static_cast<int32_t>(man->primary_animation);
    m.primary.time = anim_position_time(man->primary_position);
    if (man->secondary_data) {
        m.blend.animation = static_cast<int32_t>(man->secondary_animation);
        m.blend.time = anim_position_time(man->secondary_position);
    } else {
        // An animation of -1 marks the blend slot as empty, so an old second animation does not
        // linger.
        m.blend.animation = -1;
    }
    // During playback the keys of both slots go back to zero at every sync, so none carries over
    // from the pose before.
    if (replay_match_playback) clear_bones(m.primary), clear_bones(m.blend);
}

void sync_men_display() { for_each_drawn_man(sync_man_display); }

// Answers MAN_LEVEL_BALL_IN_HAND only for a man who holds the ball while ball_in_his_hand says no.
// pose_man turns that answer into the LOD and the last argument of the posing call.
int32_t prepare_man_and_ball_display(PlayerSlot* man, int32_t)
{
    if (!holds_ball(man)) return MAN_LEVEL_NORMAL;
    return ball_in_his_hand(man) ? MAN_LEVEL_NORMAL : MAN_LEVEL_BALL_IN_HAND;
}

namespace {

constexpr int DRAWN_MEN = OFFICIAL_COUNT + 2 * 24;

// One man's models at the three detail levels. A null man marks a free entry, and current is the
// level posed this frame.
struct FigureInstances {
    const PlayerSlot* man;
    ModelInstance level[3];
    int32_t current; // -1 none
};
std::unique_ptr<std::array<FigureInstances, DRAWN_MEN>> figures;
ModelInstance* drawn[DRAWN_MEN];
int32_t drawn_count;

// Finds a man's entry, or with create set claims a free one, making the table on first use. The
// table never grows or moves, so the pointer holds until free_figure_instances. Callers must
// expect null: no table, no entry, or no room left.
FigureInstances* figure_of(const PlayerSlot* man, bool create)
{
    if (!figures) {
        if (!create) return nullptr;
        figures = std::make_unique<std::array<FigureInstances, DRAWN_MEN>>();
        for (FigureInstances& f : *figures) f.man = nullptr, f.current = -1;
    }
    for (FigureInstances& f : *figures)
        if (f.man == man) return &f;
    if (!create) return nullptr;
    for (FigureInstances& f : *figures)
        if (!f.man) {
            f.man = man;
            return &f;
        }
    return nullptr;
}

// Nearer men get more detail.
int32_t detail_for(const PlayerSlot* man)
{
    // 0.390625 is 1 / 2.56, ground units to camera units. A man 10000 ground units away is at 3906
    // and gets level 1; the steps fall at 8960 and 17920 ground units. Height is left out of the
    // distance.
    const double dx = man->x * 0.390625 - camera_globals.x, dz = man->y * 0.390625 - camera_globals.z;
    const double d = std::sqrt(dx * dx + dz * dz);
    return d < 3500 ? 0 : d < 7000 ? 1 : 2;
}

} // namespace

// The box round a man, ±512 across and 1024 high in ground units, in the
// drawn axes: tested against the view on the 3D path, projected on the
// software path.
bool man_in_view(const PlayerSlot* man)
{
    const float k = 1.0f / 2.56f;
    const float x = man->x * k, y = man->y * k, h = man->z * k, r = 512 * k, top = 1024 * k;
    float box[8 * 3];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: 1 the side in x, 2 the top or the ground, 4 the side in
        // y. Corner 5 is therefore +r, ground, +r, with r = 200 and the top at 400 after scaling.
        // The drawn axes have x and height negated.
        box[i * 3] = -(x + ((i & 1) ? r : -r));
        box[i * 3 + 1] = -(h + ((i & 2) ? top : 0));
        box[i * 3 + 2] = y + ((i & 4) ? r : -r);
    }
    return use_3d_hardware ? test_points_visible(8, box) != 0 : project_sw_points(8, box) != 0;
}

namespace {

void pose_man(PlayerSlot* man, int32_t level)
{
    FigureInstances* f = figure_of(man, false);
    if (!f) return;
    f->current = detail_for(man);
    ModelInstance& in = f->level[f->current];
    // No other level stands in for a missing one: the man is not drawn this frame, and current
    // goes back to -1 so that nobody is handed an empty instance.
    if (!in.model) {
        f->current = -1;
        return;
    }
    select_instance_lod(&in, level == MAN_LEVEL_BALL_IN_HAND ? 0 : 1);
    const FigurePose& p = man->model;
    // 655.36 is 256 * 2.56: it takes off the 8 fraction bits and changes ground units to camera
    // units in one step.
    const float position[3] = {p.x / 655.36f, p.height / 655.36f, p.y / 655.36f};
    pose_skinned_model(&in, p.primary, position, p.heading, p.blend, level == MAN_LEVEL_BALL_IN_HAND);
    in.active = 1;
    if (drawn_count < DRAWN_MEN) drawn[drawn_count++] = &in;
}

} // namespace

// Builds one detail level, replacing what stood there; a man needs a call for each level he may be
// seen at. The shadow entry is added only when the model was made.
void build_model_instance(PlayerSlot* man, int32_t level, int32_t record, const char* directory,
                          const char* const* names, int32_t count)
{
    FigureInstances* f = figure_of(man, true);
    if (!f || level < 0 || level > 2) return;
    ModelInstance& in = f->level[level];
    free_model_instance(&in);
    if (create_model_instance(&in, nullptr, model_record(record).scale, figure_model(record), directory, names, count))
        in.shadow_index = add_shadow_entry(man, model_record(record).shadow_kind);
    // A fresh model has no pose yet, so the man has no current instance until pose_man chooses
    // one.
    f->current = -1;
}

ModelInstance* man_instance(const PlayerSlot* man, int32_t level)
{
    FigureInstances* f = figure_of(man, false);
    return f && level >= 0 && level < 3 && f->level[level].model ? &f->level[level] : nullptr;
}

// Null for a man who was not posed this frame, for instance one out of view on the 3D path.
ModelInstance* current_man_instance(const PlayerSlot* man)
{
    FigureInstances* f = figure_of(man, false);
    return f && f->current >= 0 ? &f->level[f->current] : nullptr;
}

void free_figure_instances()
{
    if (figures)
        for (FigureInstances& f : *figures)
            for (ModelInstance& in : f.level) {
                // Only an instance that owns its container frees it; a shared one is left alone
                // because other instances may use it.
                if (in.owns_model) free_model_container(in.model);
                free_model_instance(&in);
            }
    figures.reset();
    // The drawn list points into the table just freed, so it must be emptied with it.
    drawn_count = 0;
}

void init_man_appearances()
{
    drawn_count = 0;
    if (figures)
        for (FigureInstances& f : *figures) f.current = -1;
    for_each_drawn_man([](PlayerSlot* man) {
        const int32_t level = prepare_man_and_ball_display(man, 0);
        // Only the 3D path leaves out men who are not in view; the software path poses every man
        // with a model.
        if (use_3d_hardware && !man_in_view(man)) return;
        pose_man(man, level);
    });
}

// Sets all three detail levels alike, since the distance may pick any of them. pose_man selects
// again for the level it uses, so this choice lasts only until his next pose.
void select_model_lod(PlayerSlot* man, int32_t level)
{
    if (FigureInstances* f = figure_of(man, false))
        for (ModelInstance& in : f->level)
            if (in.model) select_instance_lod(&in, level);
}

void select_model_lod_1(PlayerSlot* man) { select_model_lod(man, 1); }
void select_model_lod_0(PlayerSlot* man) { select_model_lod(man, 0); }

// Each kind of marker has its own index range: the holder 1, the jump markers 3 to 6, the
// highlights from 15 up. The ranges must not meet, or one marker would take another's place.
void place_men_markers()
{
    const MenMarkers& mk = men_markers;
    int32_t next = 0;
    auto mark = [&](const PlayerSlot* man, int32_t marker, float scale) {
        const int32_t p[3] = {man->model.x, man->model.height, man->model.y};
        place_figure_marker(p, marker, scale, 0);
        ++next;
    };
    if (mk.holder) mark(mk.holder, 1, 1.0f);
    for (int i = 0; i < mk.highlight_count; ++i) mark(mk.highlight[i], 15 + i, 1.0f);
    for (int i = 0; i < mk.jump_count && i < 4; ++i) mark(mk.jump_man[i], 3 + i, 1.0f);
}

uint8_t direction_arrow_octants()
{
    const MatchGlobals& g = match_globals;
    uint8_t octants = 0;
    for (const auto* list : {g.handball_list, g.kick_list})
        for (int i = 0; i < 19 && (list[i].man || list[i].goal); ++i) octants |= 1 << (((list[i].angle + 16) >> 5) & 7);
    return octants;
}

void prepare_display_misc()
{
    // Done before the early returns, so that none of them leaves last frame's arrows standing.
    hide_direction_arrows();
    const MatchGlobals& g = match_globals;
    if (replay_match_playback || g.match_state == COIN_TOSS_WAIT || g.match_state == CAPTAINS_MEET) return;
    PlayerSlot* holder = g.ball_holder;
    // Only a holder a player steers is shown where he can send the ball.
    const ContestGroup* group = holder ? holder->contest_group : nullptr;
    if (!group || !group->present || !group->side || group->men[0] != holder) return;
    const int32_t p[3] = {holder->model.x, holder->model.height, holder->model.y};
    const uint8_t octants = direction_arrow_octants();
    for (int i = 0; i < 8; ++i)
        if (octants & (1 << i)) place_direction_arrow(p, i, 1.0f);
}

void update_man_display(int32_t slot)
{
    const bool lit = shadow_quality_setting() >= 2 && pitch_lighting_on();
    for (int i = 0; i < drawn_count; ++i) {
        ModelInstance* in = drawn[i];
        uint32_t colour = 0, mode = 0;
        // The mode in force is saved and put back round each man, so his light does not colour
        // what is drawn next.
        if (lit) mode = get_colour_mode(&colour), set_colour_mode(1, lit_colour_word(in->lit_colour));
        draw_model_batch(in, slot);
        draw_model_batch_alt(in, slot);
        if (lit) set_colour_mode(mode, colour);
    }
}

// Fills the colours that update_man_display uses, so it belongs after posing and before the draw.
void light_men_from_map()
{
    for (int i = 0; i < drawn_count; ++i) lighting_map_colour(drawn[i]->attach[0], drawn[i]->lit_colour);
}

void init_man_texture_slots()
{
    // A man not posed this frame leaves no vertices from the last.
    for_each_drawn_man([](PlayerSlot* man) {
        if (FigureInstances* f = figure_of(man, false))
            for (ModelInstance& in : f->level)
                if (in.model) clear_bone_channels(&in, 0, 16, 2);
    });
}

// Tries the actions in order and answers the first that is possible, or 0. The leap comes first;
// then a man at speed 13 or more is tested only for the running mark, and a slower one only for
// the standing mark.
int32_t jump_catch_indicator(PlayerSlot* man)
{
    // Alone on the ground the search answers the man himself: no partner then.
    PlayerSlot* partner = nearest_player(man);
    if (test_ball_action(man, ACT_LEAP_ON_BACK, partner == man ? nullptr : partner, 0)) return ACT_LEAP_ON_BACK;
    if (man->speed >= 13) return test_ball_action(man, ACT_REACH_MARK_RUNNING, nullptr, 0) ? ACT_REACH_MARK_RUNNING : 0;
    return test_ball_action(man, ACT_MARK_UP, nullptr, 0) ? ACT_MARK_UP : 0;
}

namespace {

void place_kick_out_receiver_arrows()
{
    if (!use_3d_hardware) return;
    const float w = static_cast<float>(std::max(1, display_width()));
    const float h = static_cast<float>(std::max(1, display_height()));
    for (TeamRecord& team : team_records)
        for (int32_t b = 0; b < 4; ++b) {
            const PlayerSlot* man = kick_out_button_receiver(&team, b);
            if (!man) continue;
            // Over his head, or at the screen's edge toward him when he is out of view.
            const float p[3] = {man->model.x / 655.36f, (man->model.height + 1024 * 256) / 655.36f,
                                man->model.y / 655.36f};
            int32_t x = 0, y = 0;
            project_to_screen(p, &x, &y);
            // Overlay points are on the 640 x 480 screen: x 960 on a display 1920 wide becomes
            // 320. The floor of 1 on the sizes avoids dividing by zero.
            const float at[2] = {x * 640.0f / w, y * 480.0f / h};
            // Each button's receiver in that button's colour: blue, purple, red, green.
            place_overlay_model(at, 4 * b, 0xFFFFFFFFu);
        }
}

} // namespace

namespace {

void choose_men_markers()
{
    MenMarkers& mk = men_markers;
    mk = MenMarkers{};
    const MatchGlobals& g = match_globals;
    // Set before the return for the toss and the captains, so a holder is still marked in those
    // states.
    if (g.ball_holder && (ball_state.flags & BALL_HELD)) mk.holder = g.ball_holder;
    if (g.match_state == COIN_TOSS_WAIT || g.match_state == CAPTAINS_MEET) return;
    place_kick_out_receiver_arrows();
    for (const controller_record& c : controllers) {
        if (!c.present || !c.side) continue;
        for (PlayerSlot* man : c.men) {
            if (!man || man == mk.holder) continue;
            // Kept sorted by distance to the ball; the farthest drops off.
            int at = mk.highlight_count;
            while (at > 0 && mk.highlight[at - 1]->ball_distance > man->ball_distance) --at;
            if (at >= MAX_HIGHLIGHTS) continue;
            const int last = mk.highlight_count < MAX_HIGHLIGHTS ? mk.highlight_count : MAX_HIGHLIGHTS - 1;
            for (int k = last; k > at; --k) mk.highlight[k] = mk.highlight[k - 1];
            mk.highlight[at] = man;
            if (mk.highlight_count < MAX_HIGHLIGHTS) ++mk.highlight_count;
        }
    }
    const bool in_flight = (ball_state.flags & BALL_FREE) && (ball_state.flight_flags & FLIGHT_MOVING) && ball_state.z > 0;
    if (!in_flight) return;
    for (const controller_record& c : controllers) {
        // Only the first man of each controller can get a jump marker, and only when his team has
        // the intercept circle switched on.
        PlayerSlot* man = c.present && c.side ? c.men[0] : nullptr;
        if (!man || !man->team || mk.jump_count >= MAX_JUMP_MARKERS) continue;
        const int t = man->team == &team_records[1] ? 1 : 0;
        if (!game_settings.team_options[t].intercept_circle) continue;
        if (const int32_t action = jump_catch_indicator(man)) {
            mk.jump_man[mk.jump_count] = man;
            mk.jump_action[mk.jump_count++] = action;
        }
    }
}

} // namespace

void prepare_men_display()
{
    // First, because the markers are placed from the synced positions and would otherwise trail
    // the men by a frame.
    sync_men_display();
    choose_men_markers();
    // Markers are asked for afresh each frame.
    hide_figure_markers();
    place_men_markers();
}

bool project_man_to_screen(const PlayerSlot& man, int32_t out_xy[2], int32_t* out_depth)
{
    if (!use_3d_hardware) {
        // Camera units are ground units x 0.390625, his height the second.
        const auto units = [](int32_t v) {
            const double u = v * 0.390625;
            // Rounds to the nearest whole on both sides of zero: 100 gives 39.06 and so 39, and
            // -100 gives -39. Adding 0.5 to a negative value would cut it to -38.
            return static_cast<int32_t>(u < 0 ? u - 0.5 : u + 0.5);
        };
        const int32_t depth = project_world_point(units(man.x), units(man.z), units(man.y), &out_xy[0], &out_xy[1]);
        if (out_depth) *out_depth = depth;
        return depth > 0;
    }
    const float p[3] = {man.model.x / 655.36f, man.model.height / 655.36f, man.model.y / 655.36f};
    int32_t x = 0, y = 0;
    const bool seen = project_to_screen(p, &x, &y) != 0;
    // The HUD draws on the 640 x 480 screen whatever the display's size.
    const int32_t w = std::max(1, display_width()), h = std::max(1, display_height());
    out_xy[0] = x * 640 / w, out_xy[1] = y * 480 / h;
    // On this path the depth is only a flag, 1 seen or 0 not, while the software path gives the
    // projected depth itself.
    if (out_depth) *out_depth = seen ? 1 : 0;
    return seen;
}

void draw_man_name(PlayerSlot* man)
{
    if (!man || !man->person) return;
    int32_t at[2];
    if (!project_man_to_screen(*man, at, nullptr)) return;
    const char* name = player_name(man->person);
    // The font is chosen before the name is measured, as the centring and the prompt test both use
    // its width: a name 50 wide at x 320 starts at 295.
    select_hud_font(1);
    const int32_t left = at[0] - hud_text_width(name) / 2, top = at[1];
    // A prompt must be read whole, and a name across it, in the same white
    // letters, makes it unreadable whichever is drawn last: while one shows
    // a name that would cross its lines is left out. Every other name stands
    // where it always does.
    if (crosses_prompt(left, top, hud_text_width(name), hud_text_height(name))) return;
    draw_hud_text(name, left, top, 1);
}
