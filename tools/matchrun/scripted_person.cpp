#include "scripted_person.h"

#include "display/hud.h"
#include "gl3d/angle_maths.h"
#include "gl3d/camera_globals.h"
#include "match/ball.h"
#include "match/banners.h"
#include "match/game_maths.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_records.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "players/anim_names.h"
#include "players/behaviour_handlers.h"
#include "players/occupancy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

namespace {

// A person's pace, in ticks (62 a second).
constexpr int32_t PRESS_TICKS = 3;  // a press is held
constexpr int32_t REST_TICKS = 9;   // then let go at least this long
constexpr int32_t REACT_TICKS = 15; // before he acts on something new
constexpr int32_t STEER_TICKS = 4;  // he looks again where to run
constexpr int32_t RETRY_TICKS = 90; // a press that changed nothing is tried again
constexpr int32_t TAKE_OVER_TICKS = 40; // between two take-overs
constexpr int32_t BARS_FULL_TICKS = 62; // the countdown's bars full so long and no kick: he kicks
constexpr int32_t KICK_ON_TICKS = 93;   // with the ball, nobody free in sight: he kicks it on

// What he judges by eye, in ground units (256 a metre): a kick at goal from
// 34 m and nearer and no wider than the goal's line at 45 degrees, a kick
// to a team-mate 16 to 40 m away with no opponent within 6 m of him, a
// handball to a team-mate 2 to 8 m away (3 m from a tackle), a tackle from
// 4 m, a take-over when a team-mate stands 6 m nearer the ball, and a leap
// at a ball coming down within 6 m.
constexpr int32_t SHOT_RANGE = 8704;
constexpr int32_t SHOT_STRAIGHT = 1792; // in front of the posts: any angle
constexpr int32_t SHOT_FACING = 16;     // his man at a mark faces the goal within some 20 degrees
constexpr int32_t HANDBALL_NEAREST = 512;
constexpr int32_t HANDBALL_REACH = 2048;
constexpr int32_t TACKLED_HANDBALL_REACH = 768;
constexpr int32_t PASS_NEAREST = 4096;
constexpr int32_t PASS_FURTHEST = 10240;
constexpr int32_t FREE_ROOM = 1536;
constexpr int32_t TACKLE_REACH = 1024;
constexpr int32_t TAKE_OVER_MARGIN = 1536;
constexpr int32_t LEAP_REACH = 1536;
constexpr int32_t LEAP_HEIGHT = 607; // the ball above a man's reach
// The height at which he judges a ball in the air comes to a man's hands;
// a man's height, for whether he shows on the screen.
constexpr int32_t HANDS_HEIGHT = 512;
constexpr int32_t MAN_HEIGHT = 480;
// A strength bar filled to the end kicks, he has learned, about 35 m: the
// bar shows how full it is, never the metres. He stops it 5 m past the goal
// line for a shot, at the team-mate his kick lines up at, at half the bar
// when he cannot make that man out; his kick-out he kicks long, at four
// fifths of the bar.
constexpr int32_t FULL_BAR_GUESS = 8960;
constexpr int32_t SET_KICK_SPARE = 1280;
constexpr int32_t SET_KICK_RUN_UP = 1792; // the set kick goes its strength and this
constexpr int32_t RUN_UP_SEEN = 1024;     // his man stands back from the mark to run up
constexpr int32_t KICK_OUT_BAR_PERCENT = 80;
constexpr int32_t SHORT_KICK_BAR_PERCENT = 50; // aimed short at a man he cannot make out
// A kick counts as at goal when it is aimed within 16 m of the middle of
// the goal line, at no man; the man is far from the ball beyond 20 m.
constexpr int32_t GOAL_AIM = 4096;
constexpr int32_t FAR = 5120;

// The screen's picture, in pixels.
constexpr int32_t SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480;
// Ground units to the camera's.
constexpr double CAMERA_UNITS = 0.390625;

// What the screen asks of him, or shows him to act on.
enum Scene {
    SCENE_NONE,
    // The prompts, as their banners ask.
    SCENE_CALL_TOSS,      // up or down, then X
    SCENE_CHOOSE_END,     // left or right, then X
    SCENE_CHOOSE_UP,      // a set-up, option or throw-in: up or down, then a button
    SCENE_KICK_OUT_PLAN,  // the row of plans: left or right to his plan, then X
    SCENE_READY_KICK_OUT, // X: he will kick it
    SCENE_PICK_RECEIVER,  // the button whose arrow stands over the receiver he picks
    SCENE_MEN_FORMING,    // nothing: his men take their places
    SCENE_COUNTDOWN,      // the bars fill and kick for him
    SCENE_START_BAR,      // X starts the strength bar
    SCENE_SET_STRENGTH,   // X stops it, four fifths full
    SCENE_RUN_IT_OUT,     // X, then he plays on
    SCENE_MARK,           // his mark: Z kicks, X handballs, the stick plays on
    SCENE_METER_KICK,     // his set kick's meter: Z starts it, Z sets the strength (also with no prompt)
    SCENE_RUN_ON,         // a mark of his side's, with --person-runs-on: the stick toward the goal, nothing else
    // No prompt: what he sees.
    SCENE_CONTEST,        // a bounce, ball-up or throw-in in the air: run at the ball
    SCENE_OPEN_PLAY,
};
// By name, for the trace of his presses.
const char* const scene_names[] = {"none",         "call-toss",    "choose-end",   "choose-up",   "kick-out-plan",
                                   "ready-kick-out", "pick-receiver", "men-forming", "countdown",   "start-bar",
                                   "set-strength", "run-it-out",   "mark",         "meter-kick",  "run-on",
                                   "contest",      "open-play"};
static_assert(std::size(scene_names) == SCENE_OPEN_PLAY + 1);

// His answer to each prompt a banner can show him, by its texts (the
// keys' half of the toss's prompts too): a new prompt is a new row.
const struct PromptAnswer {
    uint16_t text;
    Scene answer;
} prompt_answers[] = {
    {TEXT_CALL_THE_TOSS, SCENE_CALL_TOSS},
    {TEXT_CALL_KEYS, SCENE_CALL_TOSS},
    {TEXT_CALL_BUTTONS, SCENE_CALL_TOSS},
    {TEXT_YOU_WON_THE_TOSS, SCENE_CHOOSE_END},
    {TEXT_END_KEYS, SCENE_CHOOSE_END},
    {TEXT_END_BUTTONS, SCENE_CHOOSE_END},
    {TEXT_CHOOSE_SETUP, SCENE_CHOOSE_UP},
    {TEXT_CHOOSE_OPTION, SCENE_CHOOSE_UP},
    {TEXT_CHOOSE_THROW_IN, SCENE_CHOOSE_UP},
    {TEXT_CHOOSE_KICK_OUT, SCENE_KICK_OUT_PLAN},
    {TEXT_CHOOSE_KICK_OUT_BUTTONS, SCENE_KICK_OUT_PLAN},
    {TEXT_CHOOSE_OWN_KICK_OUT, SCENE_KICK_OUT_PLAN},
    {TEXT_CHOOSE_OWN_KICK_OUT_BUTTONS, SCENE_KICK_OUT_PLAN},
    {TEXT_TAKE_KICK, SCENE_METER_KICK},
    {TEXT_TAKE_KICK_BUTTONS, SCENE_METER_KICK},
    {TEXT_YOUR_MARK, SCENE_MARK},
    {TEXT_YOUR_MARK_BUTTONS, SCENE_MARK},
    {TEXT_YOUR_MARK_NO_HANDBALL, SCENE_MARK},
    {TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS, SCENE_MARK},
    {TEXT_MARK_ENDS_QUARTER, SCENE_MARK},
    {TEXT_MARK_ENDS_QUARTER_BUTTONS, SCENE_MARK},
    {TEXT_YOUR_MARK_NO_KICK, SCENE_MARK},
    {TEXT_YOUR_MARK_NO_KICK_BUTTONS, SCENE_MARK},
    {TEXT_YOUR_MARK_NO_DISPOSAL, SCENE_MARK},
    {TEXT_MARK_ENDS_QUARTER_NO_KICK, SCENE_MARK},
    {TEXT_MARK_ENDS_QUARTER_NO_KICK_BUTTONS, SCENE_MARK},
    // Played on from his mark he plays as in open play: he runs on, and
    // kicks or handballs as he sees it.
    {TEXT_PLAYING_ON, SCENE_OPEN_PLAY},
    {TEXT_PLAYING_ON_BUTTONS, SCENE_OPEN_PLAY},
    {TEXT_PLAYING_ON_NO_HANDBALL, SCENE_OPEN_PLAY},
    {TEXT_PLAYING_ON_NO_HANDBALL_BUTTONS, SCENE_OPEN_PLAY},
    {TEXT_TIME_UP_PLAYING_ON, SCENE_OPEN_PLAY},
    {TEXT_TIME_UP_PLAYING_ON_BUTTONS, SCENE_OPEN_PLAY},
    {TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL, SCENE_OPEN_PLAY},
    {TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL_BUTTONS, SCENE_OPEN_PLAY},
    {TEXT_PLAYING_ON_NO_KICK, SCENE_OPEN_PLAY},
    {TEXT_PLAYING_ON_NO_KICK_BUTTONS, SCENE_OPEN_PLAY},
    {TEXT_PLAYING_ON_NO_DISPOSAL, SCENE_OPEN_PLAY},
    {TEXT_PLAYING_ON_NO_DISPOSAL_BUTTONS, SCENE_OPEN_PLAY},
    {TEXT_TIME_UP_PLAYING_ON_NO_KICK, SCENE_OPEN_PLAY},
    {TEXT_TIME_UP_PLAYING_ON_NO_KICK_BUTTONS, SCENE_OPEN_PLAY},
    {TEXT_TIME_UP_PLAYING_ON_NO_DISPOSAL, SCENE_OPEN_PLAY},
    {TEXT_TIME_UP_TAKE_KICK, SCENE_METER_KICK},
    {TEXT_TIME_UP_TAKE_KICK_BUTTONS, SCENE_METER_KICK},
    {TEXT_TAKE_KICK_OUT, SCENE_READY_KICK_OUT},
    {TEXT_TAKE_KICK_OUT_BUTTONS, SCENE_READY_KICK_OUT},
    {TEXT_KICK_OUT_KICK, SCENE_START_BAR},
    {TEXT_KICK_OUT_KICK_BUTTONS, SCENE_START_BAR},
    {TEXT_KICK_OUT_COUNTDOWN, SCENE_COUNTDOWN},
    {TEXT_KICK_OUT_COUNTDOWN_BUTTONS, SCENE_COUNTDOWN},
    {TEXT_PICK_RECEIVER, SCENE_PICK_RECEIVER},
    {TEXT_PICK_RECEIVER_BUTTONS, SCENE_PICK_RECEIVER},
    {TEXT_KICK_OUT_FORMING, SCENE_MEN_FORMING},
    {TEXT_KICK_OUT_STRENGTH, SCENE_SET_STRENGTH},
    {TEXT_KICK_OUT_STRENGTH_BUTTONS, SCENE_SET_STRENGTH},
    {TEXT_RUN_IT_OUT, SCENE_RUN_IT_OUT},
    {TEXT_RUN_IT_OUT_BUTTONS, SCENE_RUN_IT_OUT},
};

Scene answer_to(uint16_t text)
{
    for (const PromptAnswer& p : prompt_answers)
        if (p.text == text)
            return p.answer;
    return SCENE_NONE;
}

// A kick followed to its end: a kick-out still in its kicker's hands, then
// any kick on its way.
enum Watch { WATCH_NONE, WATCH_IN_HAND, WATCH_IN_AIR };
struct KickWatch {
    Watch phase = WATCH_NONE;
    int32_t* ends = nullptr; // the record's row it is counted in
    int16_t goals = 0, behinds = 0;
};

// The ball as he last saw it, over its shadow: its place and height.
struct BallSight {
    bool seen = false;
    int32_t x = 0, y = 0, z = 0;
};

struct Person {
    int32_t side = -1;
    PersonRecord* record = nullptr;
    bool plays = false;
    bool takes_over = true;
    bool runs_on = false;
    int32_t pad = 0;
    PersonPad held;         // the press under way
    int32_t held_ticks = 0; // ticks left to hold it
    int32_t rest = 0;       // ticks until he may press again
    Scene scene = SCENE_NONE;
    int32_t seen = 0;       // ticks he has watched this scene
    int32_t presses = 0;    // presses made in it
    int32_t last_press = 0; // when in it he last pressed
    int32_t last_c = -TAKE_OVER_TICKS; // when he last pressed C
    int32_t mark_tried = 0;         // at his mark, the ways on he has seen do nothing (MARK_TRY_...)
    int32_t mark_pending = 0;       // and the one he last pressed, not yet seen to go
    uint8_t stick = 0;      // the way he steers in play
    uint8_t run_on_stick = 0; // the way he runs on from a mark
    int32_t run_on_turns = 0;   // eighths of a turn he has steered round a man in his way
    int32_t run_on_looked = 0;  // when he last looked whether his man got on
    int32_t run_on_x = 0, run_on_y = 0; // where his man was then
    int32_t stick_age = 0;
    BallSight ball, ball_before; // this frame's and the last
    int32_t bar_before = 0;      // the strength bar's fill last frame, in 1/1000
    int32_t bars_full = 0;       // ticks the countdown's bars have stood full
    bool aimed_short = false;    // his free kick aimed at a team-mate (X)
    const PlayerSlot* holder = nullptr; // the man who held the ball last tick
    uint8_t state = 0;      // the match state last tick
    int32_t prompted = 0;   // ticks since a prompt last asked him for a press
    int32_t holding = 0;    // ticks he has held it
    int32_t tackled = 0;    // ticks his man has been held in a tackle with it
    int32_t next_plan = 0;  // the kick-out plan he takes next
    int32_t kick_out_setup_at = 0; // the tick the last kick-out's set-up began
    bool kick_out_seen = false; // his team's kick-out under way is followed
    bool set_kick_flying = false; // his team's set kick kicked and not yet taken
    bool mark_caught_set_kick = false; // the mark now took it
    KickWatch kick_out;
    KickWatch kick;
    bool trace = false;     // print each press
    int32_t tick = 0;
} person;

TeamRecord& his_team() { return team_records[person.side < 0 ? 0 : 1]; }
controller_record& his_pad() { return controllers[person.pad]; }
PlayerSlot* his_man() { return person.plays ? his_pad().men[0] : nullptr; }

bool open_play_state(uint8_t s) { return s == PLAY_ON || s == ADVANTAGE || s == GOAL_B; }
bool kick_out_state(uint8_t s) { return s >= KICK_OUT_SETUP && s <= KICK_OUT_FORMING_PLAN_7; }

int32_t dist(const PlayerSlot* a, int32_t x, int32_t y) { return vector_length(x - a->x, y - a->y); }

// A man on the ground for his side: not on the bench, not off it, and not
// lying hurt out of the contests.
bool playing(const PlayerSlot& m) { return !m.busy_flag && m.number < GROUND_MEN && !(m.man_flags2 & MAN2_NO_CONTEST); }

// --- What he sees ---

// A point of the ground at a height, in the match camera's picture.
bool on_screen(int32_t x, int32_t y, int32_t height)
{
    int32_t sx = 0, sy = 0;
    const auto units = [](int32_t v) { return static_cast<int32_t>(v * CAMERA_UNITS); };
    if (project_world_point(units(x), units(height), units(y), &sx, &sy) <= 0)
        return false;
    return sx >= 0 && sx < SCREEN_WIDTH && sy >= 0 && sy < SCREEN_HEIGHT;
}

// A man he sees: on the screen, by his feet or his head. His own man he
// always knows: the game marks him, and he has been steering him.
bool sees(const PlayerSlot& m)
{
    return &m == his_man() || on_screen(m.x, m.y, 0) || on_screen(m.x, m.y, MAN_HEIGHT);
}

// The nearest man of the other team he sees to a point.
int32_t nearest_opponent(const TeamRecord& team, int32_t x, int32_t y)
{
    int32_t best = 0x7FFFFFFF;
    for (const PlayerSlot& o : team.other_team->slots)
        if (playing(o) && sees(o))
            best = std::min(best, vector_length(o.x - x, o.y - y));
    return best;
}

// The ball as he sees it this frame, kept beside the last frame's.
void look_at_ball()
{
    person.ball_before = person.ball;
    person.ball = BallSight{true, ball_whole_x(), ball_whole_y(), ball_state.z >> 16};
}

// Where the ball goes as he judges it: a ball in the air (it stands off its
// shadow) where it comes down to a man's hands, by its flight between the
// last two frames and the fall he knows from watching the ball; else where
// it is.
void ball_target(int32_t* x, int32_t* y)
{
    const BallSight& b = person.ball;
    const BallSight& a = person.ball_before;
    *x = b.x;
    *y = b.y;
    const bool flying = (ball_state.flight_flags & FLIGHT_MOVING) && !match_globals.ball_holder;
    if (!flying || !a.seen || b.z <= 0)
        return;
    const double g = static_cast<double>(BALL_GRAVITY) / 65536.0;
    const double vz = b.z - a.z;
    const double above = b.z - HANDS_HEIGHT;
    if (above <= 0 && vz <= 0)
        return;
    const double t = (vz + std::sqrt(std::max(0.0, vz * vz + 2 * g * above))) / g;
    *x = std::clamp(static_cast<int32_t>(b.x + (b.x - a.x) * t), -32768, 32767);
    *y = std::clamp(static_cast<int32_t>(b.y + (b.y - a.y) * t), -32768, 32767);
}

// How far the other man stands nearer the goal the man attacks.
int32_t ahead_of(const PlayerSlot* man, const PlayerSlot& other)
{
    return man->side == 2 ? other.x - man->x : man->x - other.x;
}

// In range of the goal as he judges it: near enough, and in front of the
// posts or no wider of them than their line at 45 degrees.
bool in_his_range(const PlayerSlot* man)
{
    const int32_t gx = attacked_goal_x(man);
    if (vector_length(gx - man->x, man->y) > SHOT_RANGE)
        return false;
    return std::abs(man->y) <= std::max(SHOT_STRAIGHT, std::abs(gx - man->x));
}

// A free team-mate ahead within a kick, as he sees them: the one nearest
// the goal he attacks.
const PlayerSlot* free_team_mate_ahead(const PlayerSlot* man, int32_t from_x, int32_t from_y)
{
    const PlayerSlot* best = nullptr;
    for (const PlayerSlot& t : man->team->slots) {
        if (&t == man || !playing(t) || !sees(t) || ahead_of(man, t) < 1024)
            continue;
        const int32_t d = vector_length(t.x - from_x, t.y - from_y);
        if (d < PASS_NEAREST || d > PASS_FURTHEST || nearest_opponent(*man->team, t.x, t.y) < FREE_ROOM)
            continue;
        if (!best || ahead_of(man, t) > ahead_of(man, *best))
            best = &t;
    }
    return best;
}

// A team-mate of the man he sees, free to take over, who stands
// TAKE_OVER_MARGIN nearer the point.
bool team_mate_nearer(const PlayerSlot* man, int32_t x, int32_t y)
{
    const int32_t mine = dist(man, x, y);
    for (const PlayerSlot& t : man->team->slots)
        if (&t != man && playing(t) && sees(t) && !(t.man_flags & MAN_BUSY) && dist(&t, x, y) + TAKE_OVER_MARGIN < mine)
            return true;
    return false;
}

// A team-mate he sees within a handball's reach of his man: no nearer than
// 2 m, no further than `reach`.
bool team_mate_in_reach(const PlayerSlot* man, int32_t reach)
{
    for (const PlayerSlot& t : man->team->slots)
        if (&t != man && playing(t) && sees(t)) {
            const int32_t d = dist(man, t.x, t.y);
            if (d >= HANDBALL_NEAREST && d <= reach)
                return true;
        }
    return false;
}

// His man faces the goal he attacks, as he sees him stand.
bool faces_goal(const PlayerSlot* man)
{
    const int32_t to_goal = vector_angle(attacked_goal_x(man) - man->x, -man->y) & 0xFF;
    return std::abs(angle_diff(to_goal, man->facing)) <= SHOT_FACING;
}

// The strength bar's fill, in 1/1000.
int32_t bar_fill()
{
    const MatchGlobals& m = match_globals;
    return m.meter_max > 0 ? static_cast<int32_t>(std::clamp(m.meter_value, 0, m.meter_max) * 1000LL / m.meter_max) : 0;
}

// --- What his team's kicks came to ---

void watch_kick(KickWatch* w, int32_t* ends, Watch phase)
{
    const TeamRecord& team = his_team();
    *w = KickWatch{phase, ends, team.goals, team.behinds};
}

// A kick on its way: through for a score, taken by a man, or a stoppage
// first (the goal and behind states wait for their score).
void follow_flight(KickWatch* w)
{
    const MatchGlobals& m = match_globals;
    const TeamRecord& team = his_team();
    const uint8_t s = m.match_state;
    int end = -1;
    if (team.goals > w->goals)
        end = KICK_GOAL;
    else if (team.behinds > w->behinds)
        end = KICK_BEHIND;
    else if (m.ball_holder)
        end = m.ball_holder->team == &team ? KICK_OURS : KICK_THEIRS;
    else if (!open_play_state(s) && !kick_out_state(s) && s != SET_KICK_FLIGHT && s != GOAL && s != BEHIND)
        end = KICK_STOPPED;
    if (end >= 0) {
        ++w->ends[end];
        *w = KickWatch{};
    }
}

// What a kick just made was aimed at: the man it was kicked to, else the
// goal when the kicker's point lies near the middle of the goal line, else
// space.
PersonKickAim kick_aim(const PlayerSlot* kicker)
{
    if (kicker->target_man)
        return AIM_MAN;
    const int32_t gx = attacked_goal_x(kicker);
    return vector_length(kicker->target_x - gx, kicker->target_y) <= GOAL_AIM ? AIM_GOAL : AIM_SPACE;
}

// A free kick given: to his team or against it; one against it for a slow
// set kick, also by whether a prompt had asked him for a press in the two
// seconds before it and whether the kicker was his man.
void count_free_kick()
{
    const MatchGlobals& m = match_globals;
    PersonRecord& r = *person.record;
    if (m.free_kick_kind >= PERSON_FREE_KICK_KINDS)
        return;
    const bool against = m.offending_side == his_team().side;
    ++(against ? r.free_kicks_against : r.free_kicks_for)[m.free_kick_kind];
    if (against && m.free_kick_kind == FREE_KICK_TOO_SLOW && person.plays) {
        r.too_slow_unprompted += person.prompted > 2 * 62;
        r.too_slow_not_his_man += m.offender != his_man();
    }
    // The state before the free kick: a kick-out's, or the behind before
    // it when the set-up gave its free kick on the tick it began.
    if (against && m.free_kick_kind == FREE_KICK_ENCROACHING &&
        (kick_out_state(person.state) || person.state == BEHIND)) {
        const bool first_second = person.state == BEHIND || person.tick - person.kick_out_setup_at <= 62;
        ++(first_second ? r.encroaching_kick_out_first_second : r.encroaching_kick_out_later);
    }
}

// Each tick: who holds the ball, his team's kicks as they leave the foot,
// and its kick-outs from the plan taken; a kick-out's kick to its kicker
// himself ends with the ball in his hands in open play.
void watch_the_ball()
{
    const MatchGlobals& m = match_globals;
    PersonRecord& r = *person.record;
    TeamRecord& team = his_team();
    const uint8_t s = m.match_state;
    const PlayerSlot* h = m.ball_holder;
    const PlayerSlot* man = his_man();
    if (open_play_state(s) && h) {
        if (h == man)
            ++r.ticks_his;
        else if (h->team == &team)
            ++r.ticks_ours;
        else {
            ++r.ticks_theirs;
            r.ticks_theirs_far += man && dist(man, h->x, h->y) > FAR;
        }
    }
    if (s == KICK_OUT_SETUP && person.state != KICK_OUT_SETUP)
        person.kick_out_setup_at = person.tick;
    if (s == MARK && person.state != MARK)
        person.mark_caught_set_kick = person.set_kick_flying && h && h->team == &team;
    if (h)
        person.set_kick_flying = false;
    if (s == SET_KICK_FLIGHT && m.last_kicker && m.last_kicker->team == &team)
        person.set_kick_flying = true;
    if (s == FREE_KICK && person.state != FREE_KICK)
        count_free_kick();
    person.state = s;
    if (open_play_state(s) && person.plays) {
        for (const PlayerSlot* g : his_pad().men)
            r.group_men += g != nullptr;
        ++r.group_ticks;
    }
    if (!kick_out_state(s))
        person.kick_out_seen = false;
    else if (team.side == m.awarded_side && team.setup_chosen && !person.kick_out_seen && h && h == m.controlled_man_a) {
        person.kick_out_seen = true;
        const int32_t plan = team.setup_choice < 0 ? 0 : team.setup_choice & 7;
        person.next_plan = (plan + 1) % PERSON_KICK_OUT_PLANS;
        watch_kick(&person.kick_out, r.kick_outs[plan], WATCH_IN_HAND);
    }
    KickWatch& k = person.kick_out;
    if (k.phase == WATCH_IN_HAND) {
        if (!h)
            k.phase = WATCH_IN_AIR;
        else if (open_play_state(s))
            follow_flight(&k);
        else if (!kick_out_state(s))
            k = KickWatch{}; // the period ended before the kick
    } else if (k.phase == WATCH_IN_AIR) {
        follow_flight(&k);
    }
    const PlayerSlot* kicker = person.holder;
    if (kicker && kicker->team == &team && !h && (ball_state.flight_flags & FLIGHT_KICKED) && !kick_out_state(s))
        watch_kick(&person.kick, r.kicks[kick_aim(kicker)], WATCH_IN_AIR);
    else if (person.kick.phase == WATCH_IN_AIR)
        follow_flight(&person.kick);
    if (h != person.holder) {
        person.holder = h;
        person.holding = 0;
    } else {
        ++person.holding;
    }
}

// --- His presses ---

// A button or a tap of the stick, held PRESS_TICKS, then let go.
bool may_press() { return person.held_ticks == 0 && person.rest == 0; }

void press(uint32_t buttons, uint8_t raw_dirs = 0)
{
    if (person.trace) {
        const MatchGlobals& m = match_globals;
        const PlayerSlot* man = his_man();
        const PlayerSlot* h = m.ball_holder;
        std::printf("person t%d %s state %u presses buttons %x stick %x; his man %d at (%d, %d), ball (%d, %d, %d) "
                    "holder %s\n",
                    person.tick, scene_names[person.scene], m.match_state, buttons, raw_dirs, man ? man->number : -1,
                    man ? man->x : 0, man ? man->y : 0, ball_whole_x(), ball_whole_y(), ball_state.z >> 16,
                    !h ? "none" : h == man ? "his man" : h->team == &his_team() ? "his team" : "the other team");
    }
    person.held.buttons = buttons;
    person.held.raw_dirs = raw_dirs;
    person.held_ticks = PRESS_TICKS;
    ++person.presses;
    person.last_press = person.seen;
}

// He has watched the scene `ticks`, and as long since his last press in it.
bool waited(int32_t ticks) { return person.seen >= ticks && person.seen - person.last_press >= ticks; }

// A press asked for once: after a person's moment, and again while the
// banner still asks.
void answer_with(uint32_t button)
{
    if (may_press() && (person.presses == 0 ? waited(REACT_TICKS) : waited(RETRY_TICKS / 3)))
        press(button);
}

// The scene on the screen: the banner that asks him for a press, the
// overlays he chooses on, the strength bar, and where the ball and his man
// are.
Scene scene_now(const PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    const TeamRecord& team = his_team();
    const uint8_t s = m.match_state;
    // A mark of his side's man, the ball still the marker's: he runs on,
    // whatever the banner asks.
    if (person.runs_on && (s == MARK || s == ADVANTAGE) && m.controlled_man_a &&
        m.controlled_man_a->team == &team && m.ball_holder == m.controlled_man_a)
        return SCENE_RUN_ON;
    if (const uint16_t* prompt = prompt_to_show()) {
        Scene answer = SCENE_NONE;
        for (const uint16_t* id = prompt; *id != TEXT_END && answer == SCENE_NONE; ++id)
            answer = answer_to(*id);
        if (answer != SCENE_NONE)
            return answer;
    }
    // The bar of his set kick fills.
    if (m.controlled_man_a && m.controlled_man_a->team == &team && m.ball_holder == m.controlled_man_a &&
        m.meter_phase != 0)
        return kick_out_state(s) ? SCENE_SET_STRENGTH : SCENE_METER_KICK;
    if (s == BOUNCE_IN_AIR || s == BALL_UP_IN_AIR || s == THROW_IN_IN_AIR)
        return SCENE_CONTEST;
    if (open_play_state(s) && man)
        return SCENE_OPEN_PLAY;
    return SCENE_NONE;
}

// The stick as he steers in play: toward a point, looked at again every few ticks.
uint8_t steer_at(const PlayerSlot* man, int32_t x, int32_t y)
{
    if (person.stick_age-- > 0)
        return person.stick;
    person.stick_age = STEER_TICKS;
    person.stick = stick_toward(x - man->x, y - man->y);
    return person.stick;
}

// A choice: a tap of the stick, then a button once the tap has shown; again
// while the banner still asks.
void choose(uint8_t tap, uint32_t button)
{
    if (!may_press() || !waited(REACT_TICKS))
        return;
    if (person.presses % 2 == 0 || waited(RETRY_TICKS))
        press(0, tap);
    else
        press(button);
}

// The plans stand in a row across the screen, the frame on the one a press
// takes: he steps the shorter way to the plan he takes next and takes it;
// for the other team's kick-out he takes the plan framed.
void kick_out_plan()
{
    const TeamRecord& team = his_team();
    if (!may_press() || !waited(REACT_TICKS))
        return;
    if (team.side != match_globals.awarded_side) {
        if (person.presses == 0 || waited(RETRY_TICKS))
            press(ACTION_2);
        return;
    }
    const int32_t at = team.setup_choice < 0 ? 0 : team.setup_choice & 7;
    const int32_t right = (person.next_plan - at + PERSON_KICK_OUT_PLANS) % PERSON_KICK_OUT_PLANS;
    if (right == 0)
        press(ACTION_2);
    else
        press(0, right <= PERSON_KICK_OUT_PLANS / 2 ? DIR_RIGHT : DIR_LEFT);
}

// The plan's receivers, each under the arrow of the button that picks him
// (X, C, V): he picks the one he sees with the most room from the
// opponents he sees, or X's when he sees none of them.
void pick_receiver()
{
    if (!may_press() || !(person.presses == 0 ? waited(REACT_TICKS) : waited(RETRY_TICKS / 3)))
        return;
    TeamRecord& team = his_team();
    uint32_t button = ACTION_2;
    int32_t room = -1;
    for (int32_t b = 1; b <= 3; ++b) {
        const PlayerSlot* r = kick_out_button_receiver(&team, b);
        if (!r || !sees(*r))
            continue;
        const int32_t free = nearest_opponent(team, r->x, r->y);
        if (free > room) {
            room = free;
            button = ACTION_1 << b;
        }
    }
    press(button);
}

// The countdown's bars fill, and kick to his receiver when full: he waits
// for them. Full a second with nothing gone, or with no bars shown at all,
// he kicks himself.
void await_countdown()
{
    bool full = !countdown_bar.open;
    if (countdown_bar.open && countdown_bar.length > 0)
        full = countdown_ticks_run() > 2 * countdown_bar.length;
    person.bars_full = full ? person.bars_full + 1 : 0;
    if (person.bars_full > BARS_FULL_TICKS)
        answer_with(ACTION_2);
}

// A strength bar he stops at `want` thousandths: the press is seen a frame
// later and the bar does not wait, so he presses as far ahead as it moved
// in the last two frames.
void stop_bar_at(int32_t want, uint32_t button)
{
    const int32_t fill = bar_fill();
    const int32_t step = std::max(0, fill - person.bar_before);
    person.bar_before = fill;
    if (may_press() && match_globals.meter_phase == 1 && fill + 2 * step >= std::min(want, 1000))
        press(button);
}

// His mark: its banner names the ways on, Z (a kick at goal or to a man;
// only while there is one to kick to), X (a handball; only while a
// team-mate is in its reach) and the stick (he plays on). He takes the
// first he judges will go and has not seen come to nothing: Z when the
// banner names it and he stands in his range facing the goal or sees a
// free team-mate ahead to kick to, X when the banner names it and he sees
// a team-mate in a handball's reach, else the stick toward the goal (and
// then he has 15 seconds to get rid of the ball). A press that changed
// nothing in a second and a half (nobody the game would take) he does not
// make again.
enum MarkTry { MARK_TRY_Z = 1, MARK_TRY_X = 2, MARK_TRY_STICK = 4 };

bool banner_names(std::initializer_list<uint16_t> texts)
{
    const uint16_t* prompt = prompt_to_show();
    return prompt && std::find(texts.begin(), texts.end(), prompt[0]) != texts.end();
}

bool banner_names_kick()
{
    return banner_names({TEXT_YOUR_MARK, TEXT_YOUR_MARK_BUTTONS, TEXT_YOUR_MARK_NO_HANDBALL,
                         TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS, TEXT_MARK_ENDS_QUARTER, TEXT_MARK_ENDS_QUARTER_BUTTONS});
}

bool banner_names_handball()
{
    return banner_names(
        {TEXT_YOUR_MARK, TEXT_YOUR_MARK_BUTTONS, TEXT_YOUR_MARK_NO_KICK, TEXT_YOUR_MARK_NO_KICK_BUTTONS});
}

uint8_t his_mark(PlayerSlot* man)
{
    PersonRecord& r = *person.record;
    if (!waited(person.presses ? RETRY_TICKS : REACT_TICKS))
        return 0;
    if (person.mark_pending) {
        // Still his mark a second and a half after the press: it did nothing.
        person.mark_tried |= person.mark_pending;
        person.mark_pending = 0;
        ++r.mark_presses_in_vain;
    }
    if (!may_press())
        return 0;
    const bool shot = in_his_range(man) && faces_goal(man);
    if (!(person.mark_tried & MARK_TRY_Z) && banner_names_kick() &&
        (shot || free_team_mate_ahead(man, man->x, man->y))) {
        press(ACTION_1);
        person.mark_pending = MARK_TRY_Z;
        ++(shot ? r.shots : r.passes);
        ++r.mark_kicks;
        return 0;
    }
    if (!(person.mark_tried & MARK_TRY_X) && banner_names_handball() && team_mate_in_reach(man, HANDBALL_REACH)) {
        press(ACTION_2);
        person.mark_pending = MARK_TRY_X;
        ++r.handballs;
        ++r.mark_handballs;
        return 0;
    }
    if (!(person.mark_tried & MARK_TRY_STICK)) {
        person.mark_tried |= MARK_TRY_STICK;
        ++r.mark_runs;
    }
    return steer_at(man, attacked_goal_x(man), 0);
}

// A mark of his side's man with --person-runs-on: from a person's moment
// on (the marker may still be taking the ball) the stick toward the goal he
// attacks, held until play is on. He runs at a point 10 m out in front of
// its middle (from on its line, or carried over it, that is back into the
// ground: run on behind the goal he carried the ball over for a behind),
// the stick put to it afresh as the camera turns; within 6 m of that point
// he keeps the stick he holds (aimed afresh there he ran round it). Held
// up half a second by a man in his way (the man on the mark stands between
// him and the goal), he steers an eighth of a turn further round.
constexpr int32_t RUN_ON_SHORT_OF_GOAL = 2560;
constexpr int32_t RUN_ON_KEEP_STICK = 1536;
constexpr int32_t RUN_ON_HELD_UP_TICKS = 31;
constexpr int32_t RUN_ON_HELD_UP_MOVE = 64;

uint8_t run_on(const PlayerSlot* marker)
{
    if (person.seen < REACT_TICKS)
        return 0;
    if (!person.run_on_looked || person.seen - person.run_on_looked >= RUN_ON_HELD_UP_TICKS) {
        if (person.run_on_looked && dist(marker, person.run_on_x, person.run_on_y) < RUN_ON_HELD_UP_MOVE) {
            ++person.run_on_turns;
            person.run_on_stick = 0;
        }
        person.run_on_looked = person.seen;
        person.run_on_x = marker->x;
        person.run_on_y = marker->y;
    }
    const int32_t gx = attacked_goal_x(marker);
    const int32_t to_x = gx > 0 ? gx - RUN_ON_SHORT_OF_GOAL : gx + RUN_ON_SHORT_OF_GOAL;
    if (!person.run_on_stick || dist(marker, to_x, 0) > RUN_ON_KEEP_STICK) {
        const int32_t way = vector_angle(to_x - marker->x, -marker->y) + 32 * person.run_on_turns;
        person.run_on_stick = stick_toward(fixed_sin(static_cast<uint8_t>(way), 4096), fixed_cos(static_cast<uint8_t>(way), 4096));
    }
    return person.run_on_stick;
}

// The team-mate his man lines up his free kick at, as he sees it: his man
// walks back from the mark to run up along the kick's line, and the man in
// view ahead of the mark nearest that line is the one.
const PlayerSlot* lined_up_team_mate(const PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    if (vector_length(m.mark_x - man->x, m.mark_y - man->y) < RUN_UP_SEEN)
        return nullptr;
    const int32_t line = vector_angle(m.mark_x - man->x, m.mark_y - man->y) & 0xFF;
    const PlayerSlot* best = nullptr;
    int32_t off_best = 17;
    for (const PlayerSlot& t : man->team->slots) {
        if (&t == man || !playing(t) || !sees(t) || ahead_of(man, t) < 0)
            continue;
        const int32_t off = std::abs(angle_diff(vector_angle(t.x - m.mark_x, t.y - m.mark_y) & 0xFF, line));
        if (off < off_best) {
            off_best = off;
            best = &t;
        }
    }
    return best;
}

// His free kick's meter: Z starts it (out of range, with a free team-mate
// in view ahead, he first aims short with X), then Z as the bar reaches the
// length of the kick: just past the posts, or to the team-mate his man
// lines up at (half the bar when he cannot make him out).
void meter_kick(const PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    if (m.meter_phase == 0) {
        person.bar_before = 0;
        if (!may_press() || !waited(REACT_TICKS))
            return;
        if (person.presses == 0 && !in_his_range(man) && free_team_mate_ahead(man, m.mark_x, m.mark_y)) {
            person.aimed_short = true;
            press(ACTION_2);
        } else if (person.presses == (person.aimed_short ? 1 : 0) || waited(RETRY_TICKS / 3)) {
            press(ACTION_1);
            ++(person.aimed_short ? person.record->passes : person.record->shots);
        }
        return;
    }
    if (!person.aimed_short) {
        const int32_t length = dist(man, attacked_goal_x(man), 0) + SET_KICK_SPARE - SET_KICK_RUN_UP;
        stop_bar_at(static_cast<int32_t>(std::max(0, length) * 1000LL / FULL_BAR_GUESS), ACTION_1);
    } else if (const PlayerSlot* t = lined_up_team_mate(man)) {
        const int32_t length = dist(man, t->x, t->y) - SET_KICK_RUN_UP;
        stop_bar_at(static_cast<int32_t>(std::max(0, length) * 1000LL / FULL_BAR_GUESS), ACTION_1);
    } else {
        stop_bar_at(SHORT_KICK_BAR_PERCENT * 10, ACTION_1);
    }
}

// With the ball: at goal when in range, else to a free team-mate ahead
// when pressed or after a second, else on toward the goal; hemmed in, a
// handball to a team-mate in reach.
uint8_t with_ball(PlayerSlot* man)
{
    PersonRecord& r = *person.record;
    const int32_t gx = attacked_goal_x(man);
    // Wrapped up in a tackle with the ball still his: a handball to a
    // team-mate at his side gets it away. With none there nothing does,
    // and he waits for the umpire's whistle.
    if (man->primary_animation == ANIM_TACKLED_STAND_KEEP_BALL) {
        if (++person.tackled > REACT_TICKS && may_press() && team_mate_in_reach(man, TACKLED_HANDBALL_REACH)) {
            press(ACTION_2);
            ++r.handballs;
        }
        return 0;
    }
    person.tackled = 0;
    // Kicking, handballing or bouncing the ball: he waits for it.
    if ((man->man_flags & MAN_BUSY) || person.holding < REACT_TICKS)
        return steer_at(man, gx, 0);
    if (in_his_range(man)) {
        // The stick toward the goal, then Z: the game shoots when his stick
        // points at the goal.
        person.stick = stick_toward(gx - man->x, -man->y);
        if (may_press() && his_pad().dirs == rotate_direction_bits(person.stick)) {
            press(ACTION_1, person.stick);
            ++r.shots;
        }
        return person.stick;
    }
    const int32_t pressed_by = nearest_opponent(*man->team, man->x, man->y);
    if (const PlayerSlot* t = free_team_mate_ahead(man, man->x, man->y);
        t && (pressed_by < 2560 || person.holding > 62)) {
        // He turns his man to the team-mate before he kicks.
        person.stick = stick_toward(t->x - man->x, t->y - man->y);
        const int32_t off = std::abs(angle_diff(vector_angle(t->x - man->x, t->y - man->y) & 0xFF, man->facing));
        if (may_press() && off <= 32) {
            press(ACTION_1, person.stick);
            ++r.passes;
        }
        return person.stick;
    }
    if (pressed_by < 768 && may_press() && person.holding > 30 && team_mate_in_reach(man, HANDBALL_REACH)) {
        press(ACTION_2, person.stick);
        ++r.handballs;
    } else if ((pressed_by < 2560 || person.holding > KICK_ON_TICKS) && may_press()) {
        // Nobody free that he sees: he kicks it on up the ground, to the
        // team-mate the game picks.
        person.stick = stick_toward(gx - man->x, -man->y);
        press(ACTION_1, person.stick);
        ++r.passes;
        return person.stick;
    }
    return steer_at(man, gx, 0);
}

// Without the ball: a lead ahead of a team-mate who has it; else at the
// ball (or where the man who has it is going), tackling him within reach,
// leaping at a ball coming down on him, and pressing C as it works: his man
// leaves his group and the free team-mates nearest the ball are his. He
// presses it when he sees a team-mate nearer the ball than his man.
uint8_t open_play(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    PersonRecord& r = *person.record;
    const PlayerSlot* h = m.ball_holder;
    if (h == man)
        return with_ball(man);
    const int32_t gx = attacked_goal_x(man);
    if (h && h->team == man->team) {
        const int32_t lead_x = std::clamp(h->x + (gx > 0 ? 5120 : -5120), -21000, 21000);
        return dist(man, lead_x, h->y / 2) <= 512 ? 0 : steer_at(man, lead_x, h->y / 2);
    }
    int32_t bx, by;
    if (h) {
        bx = h->x + 12 * h->velocity_x;
        by = h->y + 12 * h->velocity_y;
    } else {
        ball_target(&bx, &by);
    }
    // A busy man (in a tackle's lunge, a leap, getting up) does nothing of
    // his: he may only take over another.
    if (may_press()) {
        const bool free = !(man->man_flags & MAN_BUSY);
        const BallSight& b = person.ball;
        const int32_t to_ball = vector_length(b.x - man->x, b.y - man->y);
        const bool coming_down = person.ball_before.seen && b.z > LEAP_HEIGHT && b.z < person.ball_before.z;
        if (free && h && octagonal_distance(h->x - man->x, h->y - man->y) <= TACKLE_REACH) {
            press(ACTION_2, person.stick);
            ++r.tackles;
        } else if (free && !h && coming_down && to_ball < LEAP_REACH) {
            press(ACTION_2, person.stick);
            ++r.leaps;
        } else if (person.takes_over && person.tick - person.last_c > TAKE_OVER_TICKS && to_ball > TACKLE_REACH &&
                   team_mate_nearer(man, bx, by)) {
            press(ACTION_3, person.stick);
            person.last_c = person.tick;
            ++r.take_overs;
        }
    }
    return steer_at(man, bx, by);
}

} // namespace

bool person_answers(uint16_t text) { return answer_to(text) != SCENE_NONE; }

void PersonRecord::add(const PersonRecord& r)
{
    matches += r.matches;
    for (int k = 0; k < PERSON_FREE_KICK_KINDS; ++k) {
        free_kicks_for[k] += r.free_kicks_for[k];
        free_kicks_against[k] += r.free_kicks_against[k];
    }
    too_slow_unprompted += r.too_slow_unprompted;
    too_slow_not_his_man += r.too_slow_not_his_man;
    encroaching_kick_out_first_second += r.encroaching_kick_out_first_second;
    encroaching_kick_out_later += r.encroaching_kick_out_later;
    for (int e = 0; e < PERSON_KICK_ENDS; ++e) {
        for (int a = 0; a < PERSON_KICK_AIMS; ++a)
            kicks[a][e] += r.kicks[a][e];
        for (int p = 0; p < PERSON_KICK_OUT_PLANS; ++p)
            kick_outs[p][e] += r.kick_outs[p][e];
    }
    shots += r.shots;
    passes += r.passes;
    handballs += r.handballs;
    tackles += r.tackles;
    leaps += r.leaps;
    take_overs += r.take_overs;
    mark_kicks += r.mark_kicks;
    mark_handballs += r.mark_handballs;
    mark_runs += r.mark_runs;
    mark_presses_in_vain += r.mark_presses_in_vain;
    run_on_marks += r.run_on_marks;
    run_on_catches += r.run_on_catches;
    run_on_marks_played_on += r.run_on_marks_played_on;
    run_on_catches_played_on += r.run_on_catches_played_on;
    ticks_his += r.ticks_his;
    ticks_ours += r.ticks_ours;
    ticks_theirs += r.ticks_theirs;
    ticks_theirs_far += r.ticks_theirs_far;
    group_men += r.group_men;
    group_ticks += r.group_ticks;
}

void person_start(int32_t side, PersonRecord* record, bool plays, int32_t pad, int32_t first_plan, bool takes_over,
                  bool runs_on)
{
    person = Person{};
    person.side = side;
    person.record = record;
    person.plays = plays;
    person.takes_over = takes_over;
    person.runs_on = runs_on;
    person.pad = pad;
    person.next_plan = first_plan & 7;
    person.trace = plays && std::getenv("MATCHRUN_TRACE_PERSON") != nullptr;
    ++record->matches;
}

uint8_t stick_toward(int32_t dx, int32_t dy)
{
    if (!dx && !dy)
        return 0;
    // The ground's eight ways, by compass (0 along +y, 64 along +x), as the
    // match reads a stick already turned to the camera.
    static const uint8_t ways[8] = {DIR_UP,   DIR_UP | DIR_RIGHT,   DIR_RIGHT, DIR_DOWN | DIR_RIGHT,
                                    DIR_DOWN, DIR_DOWN | DIR_LEFT, DIR_LEFT,  DIR_UP | DIR_LEFT};
    const uint8_t want = ways[((vector_angle(dx, dy) + 16) & 0xFF) >> 5];
    // He pushes the way on the screen that the camera turns into it.
    for (uint8_t raw : ways)
        if (rotate_direction_bits(raw) == want)
            return raw;
    return want;
}

PersonPad person_decide()
{
    PersonPad pad;
    if (!person.record)
        return pad;
    ++person.tick;
    watch_the_ball();
    if (!person.plays)
        return pad;
    look_at_ball();
    PlayerSlot* man = his_man();
    const Scene now = scene_now(man);
    person.prompted = prompt_to_show() && now != SCENE_MEN_FORMING ? 0 : person.prompted + 1;
    if (now != person.scene) {
        PersonRecord& r = *person.record;
        if (now == SCENE_RUN_ON) {
            ++r.run_on_marks;
            r.run_on_catches += person.mark_caught_set_kick;
        } else if (person.scene == SCENE_RUN_ON && match_globals.match_state == PLAY_ON) {
            ++r.run_on_marks_played_on;
            r.run_on_catches_played_on += person.mark_caught_set_kick;
        }
        person.scene = now;
        person.run_on_stick = 0;
        person.run_on_turns = person.run_on_looked = 0;
        person.seen = 0;
        person.presses = 0;
        person.last_press = 0;
        person.stick_age = 0;
        person.bars_full = 0;
        person.bar_before = 0;
        person.aimed_short = false;
        person.mark_tried = person.mark_pending = 0;
    }
    ++person.seen;
    uint8_t stick = 0;
    switch (now) {
    case SCENE_CALL_TOSS: choose(DIR_UP, ACTION_2); break;
    case SCENE_CHOOSE_END: choose(DIR_RIGHT, ACTION_2); break;
    case SCENE_CHOOSE_UP: choose(DIR_UP, ACTION_2); break;
    case SCENE_KICK_OUT_PLAN: kick_out_plan(); break;
    case SCENE_READY_KICK_OUT:
    case SCENE_START_BAR:
    case SCENE_RUN_IT_OUT: answer_with(ACTION_2); break;
    case SCENE_PICK_RECEIVER: pick_receiver(); break;
    case SCENE_MEN_FORMING: break;
    case SCENE_COUNTDOWN: await_countdown(); break;
    case SCENE_SET_STRENGTH: stop_bar_at(KICK_OUT_BAR_PERCENT * 10, ACTION_2); break;
    case SCENE_MARK: stick = man ? his_mark(man) : 0; break;
    case SCENE_RUN_ON: stick = run_on(match_globals.controlled_man_a); break;
    case SCENE_METER_KICK:
        if (man)
            meter_kick(man);
        break;
    case SCENE_CONTEST:
        if (man) {
            int32_t bx, by;
            ball_target(&bx, &by);
            stick = steer_at(man, bx, by);
        }
        break;
    case SCENE_OPEN_PLAY: stick = man ? open_play(man) : 0; break;
    case SCENE_NONE: break;
    }
    if (person.held_ticks > 0) {
        pad = person.held;
        if (--person.held_ticks == 0)
            person.rest = REST_TICKS;
        // A button pressed in play keeps the stick where it was.
        if (!pad.raw_dirs && pad.buttons)
            pad.raw_dirs = stick;
        return pad;
    }
    if (person.rest > 0)
        --person.rest;
    pad.raw_dirs = stick;
    return pad;
}

void print_person(std::FILE* f, const char* who, const PersonRecord& r)
{
    static const char* const aims[PERSON_KICK_AIMS] = {"at goal", "to a man", "into space"};
    std::fprintf(f, "%s: %d matches; kicks (goals, behinds, taken by his team, by the other, a stoppage first):", who,
                 r.matches);
    for (int a = 0; a < PERSON_KICK_AIMS; ++a) {
        const int32_t* e = r.kicks[a];
        std::fprintf(f, "%s %s %d, %d, %d, %d, %d", a ? ";" : "", aims[a], e[KICK_GOAL], e[KICK_BEHIND], e[KICK_OURS],
                     e[KICK_THEIRS], e[KICK_STOPPED]);
    }
    std::fprintf(f, "\n%s: kick-outs by plan (taken by his team / by the other / a stoppage first):", who);
    for (int p = 0; p < PERSON_KICK_OUT_PLANS; ++p)
        std::fprintf(f, " %d: %d/%d/%d", p, r.kick_outs[p][KICK_OURS], r.kick_outs[p][KICK_THEIRS],
                     r.kick_outs[p][KICK_STOPPED]);
    std::fprintf(f, "\n%s: free kicks by kind (to his team / against it):", who);
    for (int k = FREE_KICK_KIND_FIRST; k <= FREE_KICK_KIND_LAST; ++k)
        if (r.free_kicks_for[k] || r.free_kicks_against[k])
            std::fprintf(f, " %d %s %d/%d;", k, free_kick_reasons[k], r.free_kicks_for[k], r.free_kicks_against[k]);
    const int32_t held = r.ticks_his + r.ticks_ours + r.ticks_theirs;
    const double open = held > 0 ? held : 1;
    std::fprintf(f, "\n%s: the ball held in open play %.0f%% by his team, %.0f%% by the other", who,
                 100.0 * (r.ticks_his + r.ticks_ours) / open, 100.0 * r.ticks_theirs / open);
    if (r.group_ticks) {
        std::fprintf(f, "; %.0f%% by the man he steers; while the other team held it his man was over 20 m from it "
                        "%.0f%% of the time; %.2f men in his group\n",
                     100.0 * r.ticks_his / open, r.ticks_theirs ? 100.0 * r.ticks_theirs_far / r.ticks_theirs : 0.0,
                     double(r.group_men) / r.group_ticks);
        std::fprintf(f, "%s: presses: %d at goal, %d to a team-mate, %d handballs, %d tackles, %d leaps at the ball, %d "
                        "take-overs\n",
                     who, r.shots, r.passes, r.handballs, r.tackles, r.leaps, r.take_overs);
        std::fprintf(f, "%s: at his marks: Z %d, X %d, played on %d; presses that did nothing %d\n", who, r.mark_kicks,
                     r.mark_handballs, r.mark_runs, r.mark_presses_in_vain);
        if (r.run_on_marks)
            std::fprintf(f, "%s: ran on from his side's marks %d, %d of them played on; of those marks %d caught his "
                            "team's set kick, %d of them played on\n",
                         who, r.run_on_marks, r.run_on_marks_played_on, r.run_on_catches, r.run_on_catches_played_on);
        std::fprintf(f, "%s: too slow free kicks against his team %d: %d with no prompt asking him for a press in the "
                        "2 s before, %d with the slow kicker not his man\n",
                     who, r.free_kicks_against[FREE_KICK_TOO_SLOW], r.too_slow_unprompted, r.too_slow_not_his_man);
    } else {
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "%s: encroaching free kicks against his team at the other side's kick-out: %d in the first second "
                    "of its set-up, %d later\n",
                 who, r.encroaching_kick_out_first_second, r.encroaching_kick_out_later);
}
