// What the use of each row of the animation table asks of the animation it
// plays, beyond what every animation holds (paf.h): every row, that it lasts
// past the frame of each event its row fires that play waits on; and a table
// of the rows whose use asks more of the motion, one entry a row. A need
// refuses only a file without which a match stops for good: each entry says
// what play waits on that the file would never give.
#include "model/anim_table.h"

#include "model/skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum RowNeed : uint8_t {
    // The driver moves the man by the root's position keys: the header's
    // root-motion flag is 1 and the root has position keys. Without them
    // the gaits carry nobody, and the men at PRE_MATCH, MARK and a centre
    // bounce's set-up never get to their places.
    NEED_ROOT_MOTION = 1,
    // Over the whole animation the root carries him forward (ahead, +z), or
    // backward, at the stride its rate plays it for, and no further across
    // than that way. With travel gone or reversed the set-ups above wait for
    // good, and a jog turned well off his facing carries its man round in
    // circles about his place. A frame that stands or steps back on the way
    // does no harm: the whole animation carries him.
    NEED_FORWARD = 2,
    NEED_BACKWARD = 4,
    // Its contact is the ball at his hands, where the men aim it (the ball
    // joint at the contact frame): with the ball drawn apart the pick-up
    // looks for it at his feet and never gathers it, and the ball lies for
    // good. The ball joint there lies lower than the gather's reach
    // (GATHER_REACH): the planners meet the ball where it is at that joint's
    // height, and the gather takes only a ball below its reach, so a pick-up
    // that carries the ball at his chest never takes one up and the set kick
    // that waits on it waits for good. A catch so made is another matter:
    // the ball it misses falls loose, and play goes on.
    NEED_BALL_AT_HANDS = 8,
    // A standing turn keeps him on his spot: the root stays within a model
    // unit (2.56 ground units) of where it starts, up to the turn's event.
    // A man who has come to his place turns to face the ball there; carried
    // off it he runs back and turns again, and the set-ups never see every
    // man placed. The captains' handshake the same, to its end: walked off
    // each other, the captains' meeting waits for good.
    NEED_STAYS = 16,
    // A standing row with the ball keeps him on his spot as it plays on:
    // the root's keys after the first, summed, carry him at most
    // kMostStandingStride a frame over the animation. The field umpire
    // stands with the ball at a ball-up's spot while the men take their
    // places about it; carried off at a jog's stride he leads them over the
    // ground and off it, and the set-up waits for good.
    NEED_STANDS = 32,
    // The running pick-up carries him over the ground up to its contact
    // frame, kLeastPickUpStride a frame at least. The planners give a
    // running man only this pick-up, planned at the speed its root carries
    // him to that frame, and only for a ball he need go no faster than 1.8
    // times that to meet: the slower it carries him, the nearer the ball he
    // must be before it is planned. With its travel gone it is never
    // planned, the men sent for the ball never take it up on the run, and
    // the set kick or kick-out that waits on one of them to take it waits
    // for good.
    NEED_PICKS_UP_RUNNING = 64,
};

struct RowNeeds {
    int16_t row;
    uint8_t needs;
    // A gait's pace: the speed (ground units a tick) at which the driver
    // plays it at the table's rate, 20 frames a second; its rate is the
    // man's speed over this. At its pace the man goes his speed when a
    // frame carries him pace x 3.1 ground units: its stride. 0: the row
    // plays at a rate of its own, whatever its travel.
    uint8_t pace;
};

constexpr uint8_t kGait = NEED_ROOT_MOTION | NEED_FORWARD;
constexpr uint8_t kWalkBack = NEED_ROOT_MOTION | NEED_BACKWARD;

// clang-format off
const RowNeeds kRowNeeds[] = {
    // The locomotion gaits, without and with the ball: the man gets to
    // every place of open play and of every set-up by them.
    {1, kGait, 8},   // WALK
    {2, kGait, 18},  // JOG
    {3, kGait, 25},  // RUN
    {4, kGait, 25},  // SPRINT
    {6, kGait, 8},   // WALK_WITHBALL
    {7, kGait, 15},  // JOG_WITHBALL
    {8, kGait, 26},  // RUN_WITHBALL
    {9, kGait, 29},  // SPRINT_WITHBALL
    // The running quarter turns (the left one mirrors the right one's file):
    // they carry him on as he turns. Carried across instead, a man running
    // to a point some way off turns left and right about it for good, never
    // nearer: a boundary umpire sent for a ball over the line never takes it
    // up, and the throw-in waits for him.
    {124, NEED_ROOT_MOTION | NEED_FORWARD, 0}, // RUNNING_TURN_LEFT_45
    {125, NEED_ROOT_MOTION | NEED_FORWARD, 0}, // RUNNING_TURN_RIGHT_45
    // The umpire's stand with the ball: he stands on his spot.
    {5, NEED_STANDS, 0}, // STAND_WITHBALL
    // The standing turns: he turns on his spot.
    {121, NEED_STAYS, 0}, // STANDING_TURN_LEFT_90
    {122, NEED_STAYS, 0}, // STANDING_TURN_RIGHT_90
    {123, NEED_STAYS, 0}, // STANDING_TURN_180
    // The captains' handshake: they shake hands where they met.
    {317, NEED_STAYS, 0}, // HANDSHAKE
    // The pick-ups: the hands meet the ball on the ground; the running
    // one carries him there on the run.
    {239, NEED_BALL_AT_HANDS, 0}, // STANDING_PICKUP
    {240, NEED_BALL_AT_HANDS, 0}, // WALKING_PICKUP
    {241, NEED_BALL_AT_HANDS | NEED_PICKS_UP_RUNNING, 0}, // RUNNING_PICKUP
    // Walking backwards to a place, facing away from it: the men at a
    // centre bounce's set-up, and a goal umpire to his line.
    {257, kWalkBack, 0}, // WALK_BACKWARDS_NB
    {258, kWalkBack, 0}, // WALK_BACKWARDS_WB
    {316, kWalkBack, 0}, // GOALJUDGE_WALK_BACKWARDS
};
// clang-format on

// Ground units in a model unit; frames a second and ticks a second.
constexpr double kGroundPerModel = 2.56;
constexpr double kTicksAFrame = 62.0 / 20.0;
// The least a walk backwards carries its man a frame, a ground unit: the
// men at a set-up walk back to their places by it, and much slower they
// take minutes to get there.
constexpr double kLeastTravelAFrame = 1.0 / kGroundPerModel;
// A gait's stride may be half or twice what its pace asks: the man then
// goes at half or twice his speed, and still gets where he is sent. Further
// off, the set-ups' stoppages last far longer than a match's own.
constexpr double kStrideSlack = 2.0;
// Over the whole animation the man goes across at most as far as he goes
// ahead, 45 degrees off his facing: a gait that carries him much further
// off it takes him round his place rather than to it.
constexpr double kAcrossShare = 1.0;
// The farthest a standing turn's root goes from its start, in model units.
constexpr double kMostStandingDrift = 1.0;
// The farthest a standing row with the ball carries its man a frame, in
// model units, over the animation: two thirds of a jog's stride, well
// short of the jog's, which carries him off his spot.
constexpr double kMostStandingStride = 13.4;
// The least the running pick-up carries him a frame up to its contact
// frame, in model units: a third of a jog's stride (the jog's pace is 18
// ground units a tick). So carried, it is planned for a man still some way
// off the ball; much slower, only for a man nearly on it, and a taker who
// cannot get that near never takes it up.
constexpr double kLeastPickUpStride = 18 * kTicksAFrame / kGroundPerModel / 3;

// What each frame event asks of the animation that fires it. The driver
// fires the event of frame F as the animation leaves F, and only while it
// lasts past F: one that ends at frame F or before never fires it, and what
// the event does never happens (the coin's landing, the umpire's signal
// done, a kick's release: the match waits on each for good).
enum EventNeed : uint8_t {
    // An empty handler, or a sound: play goes on without it.
    EVENT_ASKS_NOTHING,
    EVENT_AT_ITS_FRAME, // done at its frame: the animation lasts past it
    // The same upkeep on each frame of a run of it: the animation lasts past
    // the run's first two frames (one that ends later inside the run has
    // done it on its own last frame, as a shorter idle or gait does). Ended
    // on the run's first frame, the upkeep does not come: a boundary umpire
    // who has gathered the ball keeps the flag of it through one-frame idles
    // and never sets off for the next ball. The run's second frame gives
    // it.
    EVENT_EACH_FRAME,
    // Done at its frame, and it turns the man as far as the animation has
    // turned him by then (the turns of half a turn): one that has not
    // turned him a unit of his facing (1/256 of a turn) leaves him facing as
    // he did, and he is asked for the same turn again, for good.
    EVENT_TURNS_BY_ITS_ROOT,
};

struct EventNeeds {
    uint8_t need;
    const char* does; // for the refusal's words
};

constexpr int kFrameEvents = 54; // the handlers, 0 to 53

// The marks of the table's own contact and release frames (16, 20, 25, 27;
// 3, 21, 41) are events here too: the planners read the man's pose at them.
// The release mark 32 of the bumped men is read by none (the planners read
// the release frames of kicks, handballs and the throw-in only).
// clang-format off
const EventNeeds kEventNeeds[kFrameEvents] = {
    {EVENT_ASKS_NOTHING, "nothing"},                                          // 0
    {EVENT_EACH_FRAME,   "his speed from his travel, and him free to choose"}, // 1
    {EVENT_AT_ITS_FRAME, "the landing of his fall"},                          // 2
    {EVENT_AT_ITS_FRAME, "the ball's release"},                               // 3
    {EVENT_ASKS_NOTHING, "nothing"},                                          // 4
    {EVENT_ASKS_NOTHING, "nothing"},                                          // 5
    {EVENT_AT_ITS_FRAME, "the end of his turn"},                              // 6
    {EVENT_AT_ITS_FRAME, "the end of his turn"},                              // 7
    {EVENT_TURNS_BY_ITS_ROOT, "the end of his turn, as far as it turns him"}, // 8
    {EVENT_AT_ITS_FRAME, "the end of his turn"},                              // 9
    {EVENT_AT_ITS_FRAME, "the end of his turn"},                              // 10
    {EVENT_AT_ITS_FRAME, "the end of his turn"},                              // 11
    {EVENT_AT_ITS_FRAME, "the end of his turn"},                              // 12
    {EVENT_TURNS_BY_ITS_ROOT, "the end of his turn, as far as it turns him"}, // 13
    {EVENT_AT_ITS_FRAME, "the tackler's call for the ball"},                  // 14
    {EVENT_AT_ITS_FRAME, "the kick under way"},                               // 15
    {EVENT_AT_ITS_FRAME, "the catch"},                                        // 16
    {EVENT_AT_ITS_FRAME, "the take-off"},                                     // 17
    {EVENT_AT_ITS_FRAME, "him free again"},                                   // 18
    {EVENT_AT_ITS_FRAME, "the chance of a stumble"},                          // 19
    {EVENT_AT_ITS_FRAME, "the slap"},                                         // 20
    {EVENT_AT_ITS_FRAME, "the injury"},                                       // 21
    {EVENT_AT_ITS_FRAME, "the umpire's signal done, and his job on"},         // 22
    {EVENT_AT_ITS_FRAME, "the tackled man's hold of the ball"},               // 23
    {EVENT_AT_ITS_FRAME, "the rate of his descent"},                          // 24
    {EVENT_AT_ITS_FRAME, "the pick-up"},                                      // 25
    {EVENT_AT_ITS_FRAME, "the umpire's signal done"},                         // 26
    {EVENT_AT_ITS_FRAME, "the kick along the ground"},                        // 27
    // Homing on his man each frame, and the contact at its own frame.
    {EVENT_EACH_FRAME,   "the bump"},                                         // 28
    {EVENT_AT_ITS_FRAME, "the bounce's spot"},                                // 29
    {EVENT_AT_ITS_FRAME, "the play after the bounce"},                        // 30
    // Turns the man for the rows kStepsRound names; the other rows nothing.
    {EVENT_AT_ITS_FRAME, "his step round"},                                   // 31
    {EVENT_ASKS_NOTHING, "nothing"},                                          // 32
    {EVENT_EACH_FRAME,   "the tackle's hold"},                                // 33
    {EVENT_AT_ITS_FRAME, "the tackled man let go"},                           // 34
    {EVENT_AT_ITS_FRAME, "the clock started"},                                // 35
    {EVENT_ASKS_NOTHING, "the bounce's sound"},                               // 36
    {EVENT_ASKS_NOTHING, "the crowd at a goal"},                              // 37
    {EVENT_AT_ITS_FRAME, "the blow"},                                         // 38
    {EVENT_AT_ITS_FRAME, "his recovery from a blow"},                         // 39
    {EVENT_EACH_FRAME,   "his turn to his opponent"},                         // 40
    {EVENT_AT_ITS_FRAME, "the ball dropped"},                                 // 41
    {EVENT_AT_ITS_FRAME, "the coin's landing"},                               // 42
    {EVENT_AT_ITS_FRAME, "the captains' gaze"},                               // 43
    {EVENT_AT_ITS_FRAME, "the spoil"},                                        // 44
    {EVENT_AT_ITS_FRAME, "the all clear"},                                    // 45
    {EVENT_AT_ITS_FRAME, "the toss again"},                                   // 46
    {EVENT_AT_ITS_FRAME, "the throw-in's signal done"},                       // 47
    {EVENT_ASKS_NOTHING, "the siren"},                                        // 48
    {EVENT_AT_ITS_FRAME, "the end of his injury"},                            // 49
    {EVENT_ASKS_NOTHING, "the end of the script"},                            // 50
    {EVENT_ASKS_NOTHING, "the call of play on"},                              // 51
    {EVENT_AT_ITS_FRAME, "the end of the mark's spoil"},                      // 52
    {EVENT_ASKS_NOTHING, "the thud of his fall"},                             // 53
};
// clang-format on

constexpr int kBumpEvent = 28;
constexpr int kStepRoundEvent = 31;
// The rows whose event 31 turns the man: the running man bumped (269 to
// 271), the man bumped from the front while out of the contest (268), and
// the lunge (375).
constexpr int16_t kStepsRound[] = {268, 269, 270, 271, 375};

char g_refusal[640];

const RowNeeds* needs_of(int row)
{
    for (const RowNeeds& n : kRowNeeds)
        if (n.row == row) return &n;
    return nullptr;
}

// "row 2 (JOG)", for the refusal's words.
void row_words(int row, char* out, size_t size)
{
    if (const char* name = animation_name(row))
        std::snprintf(out, size, "row %d (%s)", row, name);
    else
        std::snprintf(out, size, "row %d", row);
}

// The frames an animation lasts: the driver fires the events of frames 0 up
// to one before this.
uint32_t frames_lasting(const PafAnimation* a) { return paf_length(a) / PAF_FRAME_US; }

// Row script_row's events fire on the animation of row: its own, and for
// the walk to the sprint the with-ball row's too, as the driver fires them
// for the man with the ball.
int with_ball_row(int row) { return row >= 1 && row <= 4 ? row + 5 : -1; }

// True when the event of frame f of the script must fire for the row's use.
bool event_needed(int row, const uint8_t* script, int f)
{
    const uint8_t e = script[f];
    if (e >= kFrameEvents) return false;
    if (e == kStepRoundEvent && std::find(std::begin(kStepsRound), std::end(kStepsRound), row) == std::end(kStepsRound))
        return false;
    switch (kEventNeeds[e].need) {
    case EVENT_AT_ITS_FRAME: case EVENT_TURNS_BY_ITS_ROOT: return true;
    case EVENT_EACH_FRAME: {
        const bool first = f == 0 || script[f - 1] != e;
        const bool second = !first && (f == 1 || script[f - 2] != e);
        return first || second || (e == kBumpEvent && f == bump_contact_frame(row));
    }
    default: return false;
    }
}

// The first event of the row that the animation does not give what it
// needs: one at a frame it never reaches, or a turn it does not make. Null
// when there is none.
const char* refuse_events(int row, const PafAnimation* a)
{
    const uint32_t frames = frames_lasting(a);
    for (const int script_row : {row, with_ball_row(row)}) {
        const uint8_t* script = animation_events(script_row);
        if (!script) continue;
        const int count = animation_script(script_row, nullptr);
        for (int f = 0; f < count; ++f) {
            const uint8_t e = script[f];
            const bool reached = f < static_cast<int>(frames);
            if (reached && (e >= kFrameEvents || kEventNeeds[e].need != EVENT_TURNS_BY_ITS_ROOT)) continue;
            if (!event_needed(script_row, script, f)) continue;
            char words[200], own[100];
            row_words(script_row, words, sizeof words);
            if (script_row != row) {
                row_words(row, own, sizeof own);
                std::snprintf(words + std::strlen(words), sizeof words - std::strlen(words),
                              ", played on the animation of %s", own);
            }
            if (!reached) {
                std::snprintf(g_refusal, sizeof g_refusal,
                              "the animation lasts %u frame%s (its root's last key at %u microseconds), and %s fires "
                              "event %u, %s, at frame %d: the driver fires it as the animation leaves that frame, so "
                              "it lasts %d frames at least",
                              frames, frames == 1 ? "" : "s", paf_length(a), words, e, kEventNeeds[e].does, f, f + 1);
                return g_refusal;
            }
            // The facing the event sets: the root's turn in 1/256ths of a turn.
            const int32_t turn = paf_turn_at(a, f) * 256 / 16384;
            if (turn != 0) continue;
            std::snprintf(g_refusal, sizeof g_refusal,
                          "its root has turned %.4g of a turn by frame %d, and %s fires event %u, %s, there: it turns "
                          "him 1/256 of a turn at least, or he is asked for the same turn again",
                          paf_turn_at(a, f) / 16384.0, f, words, e, kEventNeeds[e].does);
            return g_refusal;
        }
    }
    return nullptr;
}

// What a row's events ask of the animation it plays: the frames it lasts
// (one past the last frame whose event the row needs) and whether one of
// them turns its man by the root; and for each file, what the rows that
// play it ask together. Worked out once, from the table's own scripts.
struct EventAsks {
    int16_t frames;
    bool turns;
};

struct EventAsksTable {
    EventAsks rows[ANIM_PLAYED_ROWS];
    EventAsks files[ANIM_PLAYED_ROWS]; // by the row that loads the file
};

const EventAsksTable& event_asks()
{
    static EventAsksTable t;
    static bool known = false;
    if (known) return t;
    for (int r = 0; r < ANIM_PLAYED_ROWS; ++r) {
        EventAsks& row = t.rows[r];
        for (const int s : {r, with_ball_row(r)}) {
            const uint8_t* script = animation_events(s);
            const int n = animation_script(s, nullptr);
            for (int f = 0; f < n; ++f) {
                if (!event_needed(s, script, f)) continue;
                row.frames = static_cast<int16_t>(f + 1);
                if (kEventNeeds[script[f]].need == EVENT_TURNS_BY_ITS_ROOT) row.turns = true;
            }
        }
        const int source = animation_source_row(r);
        EventAsks& file = t.files[source >= 0 ? source : r];
        if (row.frames > file.frames) file.frames = row.frames;
        file.turns = file.turns || row.turns;
    }
    known = true;
    return t;
}

const char* refuse_travel(const RowNeeds& n, const PafAnimation* a, const char* row)
{
    const PafTrack& root = a->tracks[0];
    const bool ahead = n.needs & NEED_FORWARD;
    const char* way = ahead ? "forward" : "backward";
    if (root.pos_count < 2) {
        std::snprintf(g_refusal, sizeof g_refusal,
                      "track 0 has %s, and %s moves its man by them: it carries him %s", root.pos_count
                          ? "one position key"
                          : "no position keys",
                      row, way);
        return g_refusal;
    }
    // Ahead is +z in the model's frame, and for a mirrored row too.
    const double sense = ahead ? 1.0 : -1.0;
    double along = 0, across = 0;
    for (uint32_t k = 1; k < root.pos_count; ++k) {
        along += root.pos[k].z * sense;
        across += root.pos[k].x;
    }
    const uint32_t last = root.pos_count - 1;
    const double frames = root.pos[last].time / static_cast<double>(PAF_FRAME_US);
    const double stride = along / frames;
    if (n.pace) {
        const double wanted = n.pace * kTicksAFrame / kGroundPerModel;
        if (stride < wanted / kStrideSlack || stride > wanted * kStrideSlack) {
            std::snprintf(g_refusal, sizeof g_refusal,
                          "track 0's position keys 1 to %u carry the man %.4g model units %s in %g frames, %.4g a "
                          "frame, and %s plays its frames for a stride of %.4g (from %.4g to %.4g)",
                          last, along, way, frames, stride, row, wanted, wanted / kStrideSlack,
                          wanted * kStrideSlack);
            return g_refusal;
        }
    } else if (stride < kLeastTravelAFrame) {
        std::snprintf(g_refusal, sizeof g_refusal,
                      "track 0's position keys 1 to %u carry the man %.4g model units %s in %g frames, %.4g a frame, "
                      "and %s carries him %.4g a frame at least",
                      last, along, way, frames, stride, row, kLeastTravelAFrame);
        return g_refusal;
    }
    if (std::fabs(across) > along * kAcrossShare) {
        std::snprintf(g_refusal, sizeof g_refusal,
                      "track 0's position keys 1 to %u carry the man %.4g model units %s and %.4g across, and %s "
                      "goes %s, at most as far across",
                      last, along, way, std::fabs(across), row, way);
        return g_refusal;
    }
    return nullptr;
}

// A standing turn's root, from its start up to the turn's event (a
// handshake's, to its end): within kMostStandingDrift of where it starts at
// every key.
const char* refuse_drift(int row, const PafAnimation* a, const char* words)
{
    const PafTrack& root = a->tracks[0];
    const uint32_t end = static_cast<uint32_t>(anim_row_frames_needed(row)) * PAF_FRAME_US;
    double x = 0, z = 0;
    for (uint32_t k = 1; k < root.pos_count && root.pos[k].time <= end; ++k) {
        x += root.pos[k].x, z += root.pos[k].z;
        const double off = std::sqrt(x * x + z * z);
        if (off <= kMostStandingDrift) continue;
        std::snprintf(g_refusal, sizeof g_refusal,
                      "track 0's position keys 1 to %u carry the man %.4g model units from where he starts (%.4g "
                      "across, %.4g ahead), and %s keeps him on his spot: %.4g at most",
                      k, off, x, z, words, kMostStandingDrift);
        return g_refusal;
    }
    return nullptr;
}

// A standing row's root over the whole animation, which plays on while he
// stands: at most kMostStandingStride a frame.
const char* refuse_stride_standing(const PafAnimation* a, const char* words)
{
    const PafTrack& root = a->tracks[0];
    if (root.pos_count < 2 || root.pos[root.pos_count - 1].time == 0) return nullptr;
    double x = 0, z = 0;
    for (uint32_t k = 1; k < root.pos_count; ++k) x += root.pos[k].x, z += root.pos[k].z;
    const double frames = root.pos[root.pos_count - 1].time / static_cast<double>(PAF_FRAME_US);
    const double stride = std::sqrt(x * x + z * z) / frames;
    if (stride <= kMostStandingStride) return nullptr;
    std::snprintf(g_refusal, sizeof g_refusal,
                  "track 0's position keys 1 to %u carry the man %.4g model units in %g frames (%.4g across, %.4g "
                  "ahead), %.4g a frame, and %s stands him on his spot: %.4g a frame at most",
                  root.pos_count - 1, std::sqrt(x * x + z * z), frames, x, z, stride, words, kMostStandingStride);
    return g_refusal;
}

// The frame after the row's last contact mark: where the planners aim the
// ball joint, and where the event's gather looks for the ball.
int contact_frame_of(int row)
{
    const uint8_t* script = animation_events(row);
    int contact = 0;
    for (int f = 0; script && f < animation_script(row, nullptr); ++f)
        if (is_contact_event(script[f])) contact = f + 1;
    return contact;
}

// A pick-up's ball joint at its contact frame: within the gather's reach of
// the ground.
const char* refuse_ball_height(int row, const PafAnimation* a, const char* words)
{
    const int contact = contact_frame_of(row);
    float angles[3] = {0, 0, 0}, at[3];
    if (!pose_skeleton(&player_model.default_skeleton, a, nullptr, static_cast<uint32_t>(contact) * PAF_FRAME_US, 0,
                       JOINT_BALL, angles, at))
        return nullptr;
    const double height = at[1] * kGroundPerModel;
    if (height < GATHER_REACH) return nullptr;
    std::snprintf(g_refusal, sizeof g_refusal,
                  "its ball joint (15) is %.4g ground units above the ground at frame %d, and %s gathers the ball "
                  "there from the ground: below %.4g",
                  height, contact, words, static_cast<double>(GATHER_REACH));
    return g_refusal;
}

// The running pick-up's root up to its contact frame, over the ground as the
// planners measure it: at least kLeastPickUpStride a frame.
const char* refuse_pick_up_stride(int row, const PafAnimation* a, const char* words)
{
    const int contact = contact_frame_of(row);
    if (contact < 1) return nullptr;
    float x, y, z;
    uint32_t key = 0; // summed from the keys as they stand, not from the sums noted when read
    root_travel(a, 0, static_cast<uint32_t>(contact) * PAF_FRAME_US, &x, &y, &z, &key, 0);
    const double travel = std::sqrt(double(x) * x + double(z) * z);
    const double stride = travel / contact;
    if (stride >= kLeastPickUpStride) return nullptr;
    std::snprintf(g_refusal, sizeof g_refusal,
                  "its root carries the man %.4g model units over the ground up to frame %d (%.4g across, %.4g "
                  "ahead), %.4g a frame, and %s is planned for a running man at the speed it carries him there: "
                  "%.4g a frame at least",
                  travel, contact, x, z, stride, words, kLeastPickUpStride);
    return g_refusal;
}

// The needs of the table of rows that ask more.
const char* refuse_use(int row, const PafAnimation* a)
{
    const RowNeeds* n = needs_of(row);
    if (!n) return nullptr;
    char words[120];
    row_words(row, words, sizeof words);
    if ((n->needs & NEED_BALL_AT_HANDS) && a->separate_ball) {
        std::snprintf(g_refusal, sizeof g_refusal,
                      "the header's separate-ball flag (byte 4) is set, and %s meets the ball at his hands, where the "
                      "men aim it: a separate ball is met at his feet",
                      words);
        return g_refusal;
    }
    if ((n->needs & NEED_ROOT_MOTION) && a->root_motion != 1) {
        std::snprintf(g_refusal, sizeof g_refusal,
                      "the header's root-motion flag (byte 3) is %u, and %s moves its man by his root: its flag is 1",
                      a->root_motion, words);
        return g_refusal;
    }
    if (n->needs & (NEED_FORWARD | NEED_BACKWARD)) return refuse_travel(*n, a, words);
    if (n->needs & NEED_STAYS) return refuse_drift(row, a, words);
    if (n->needs & NEED_STANDS) return refuse_stride_standing(a, words);
    if (n->needs & NEED_BALL_AT_HANDS)
        if (const char* why = refuse_ball_height(row, a, words)) return why;
    if (n->needs & NEED_PICKS_UP_RUNNING) return refuse_pick_up_stride(row, a, words);
    return nullptr;
}

} // namespace

const char* anim_row_refusal(int row, const PafAnimation* a)
{
    if (!a) return nullptr;
    if (const char* why = refuse_use(row, a)) return why;
    return refuse_events(row, a);
}

const char* anim_file_refusal(int own_row, const PafAnimation* a)
{
    if (!a) return nullptr;
    for (const RowNeeds& n : kRowNeeds)
        if (n.row == own_row || animation_source_row(n.row) == own_row)
            if (const char* why = refuse_use(n.row, a)) return why;
    // The events: an animation as long as its rows' events ask fires all
    // they need (the kit's, each of them), and only the turns ask more.
    if (own_row < 0 || own_row >= ANIM_PLAYED_ROWS) return nullptr;
    const EventAsks& file = event_asks().files[own_row];
    if (frames_lasting(a) >= static_cast<uint32_t>(file.frames) && !file.turns) return nullptr;
    for (int r = 0; r < ANIM_PLAYED_ROWS; ++r)
        if (r == own_row || animation_source_row(r) == own_row)
            if (const char* why = refuse_events(r, a)) return why;
    return nullptr;
}

int anim_row_frames_needed(int row)
{
    return row >= 0 && row < ANIM_PLAYED_ROWS ? event_asks().rows[row].frames : 0;
}

int anim_row_gait_pace(int row)
{
    const RowNeeds* n = needs_of(row);
    return n ? n->pace : 0;
}
