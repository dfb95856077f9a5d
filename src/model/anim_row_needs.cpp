// What the use of each row of the animation table asks of the animation it
// plays, beyond what every animation holds (paf.h): the table is data, one
// entry a row that asks more; every other row plays any animation the reader
// takes.
#include "model/anim_table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

enum RowNeed : uint8_t {
    // The driver moves the man by the root's position keys: the header's
    // root-motion flag is 1 and the root has position keys.
    NEED_ROOT_MOTION = 1,
    // Every root key after the first carries him forward (ahead, +z), or
    // backward, and over the whole animation he goes that way, not across.
    NEED_FORWARD = 2,
    NEED_BACKWARD = 4,
    // Its contact is the ball at his hands, where the men aim it (the ball
    // joint at the contact frame): a separate ball is met at his feet.
    NEED_BALL_AT_HANDS = 8,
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
    // The catches: the hands meet the ball in the air at the contact frame.
    {40, NEED_BALL_AT_HANDS, 0},  // STANDING_CHEST_CATCH
    {41, NEED_BALL_AT_HANDS, 0},  // STANDING_FINGER_CATCH
    {42, NEED_BALL_AT_HANDS, 0},  // STANDING_LOW_CATCH
    {43, NEED_BALL_AT_HANDS, 0},  // RUNNING_CHEST_CATCH
    {44, NEED_BALL_AT_HANDS, 0},  // RUNNING_FINGER_CATCH
    {45, NEED_BALL_AT_HANDS, 0},  // RUNNING_LOW_CATCH
    // The pick-ups: the hands meet the ball on the ground.
    {239, NEED_BALL_AT_HANDS, 0}, // STANDING_PICKUP
    {240, NEED_BALL_AT_HANDS, 0}, // WALKING_PICKUP
    {241, NEED_BALL_AT_HANDS, 0}, // RUNNING_PICKUP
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
// The least a walk backwards carries its man a frame: under a ground unit
// (4 mm; 20 a second) the men at a set-up take minutes to their places.
constexpr double kLeastTravelAFrame = 1.0 / kGroundPerModel;
// A gait's stride may be half or twice what its pace asks: the man then
// goes at half or twice his speed, and still gets where he is sent.
constexpr double kStrideSlack = 2.0;
// Over the whole animation the man goes across at most a quarter as far as
// he goes ahead (14 degrees): further off his facing he circles his place.
constexpr double kAcrossShare = 0.25;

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
        const PafPosKey& key = root.pos[k];
        if (!(key.z * sense > 0)) {
            std::snprintf(g_refusal, sizeof g_refusal,
                          "track 0's position key %u carries the man (%g, %g) model units (x across, z ahead), "
                          "not %s, and %s carries him %s every frame",
                          k, static_cast<double>(key.x), static_cast<double>(key.z), way, row, way);
            return g_refusal;
        }
        along += key.z * sense;
        across += key.x;
    }
    const uint32_t last = root.pos_count - 1;
    const double frames = root.pos[last].time / static_cast<double>(PAF_FRAME_US);
    if (std::fabs(across) > along * kAcrossShare) {
        std::snprintf(g_refusal, sizeof g_refusal,
                      "track 0's position keys 1 to %u carry the man %.4g model units %s and %.4g across, and %s "
                      "goes %s, at most a quarter as far across",
                      last, along, way, std::fabs(across), row, way);
        return g_refusal;
    }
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
    return nullptr;
}

} // namespace

const char* anim_row_refusal(int row, const PafAnimation* a)
{
    const RowNeeds* n = needs_of(row);
    if (!n || !a) return nullptr;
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
    return nullptr;
}

const char* anim_file_refusal(int own_row, const PafAnimation* a)
{
    for (const RowNeeds& n : kRowNeeds)
        if (n.row == own_row || animation_source_row(n.row) == own_row)
            if (const char* why = anim_row_refusal(n.row, a)) return why;
    return nullptr;
}

int anim_row_gait_pace(int row)
{
    const RowNeeds* n = needs_of(row);
    return n ? n->pace : 0;
}
