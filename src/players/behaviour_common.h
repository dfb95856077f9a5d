// What the files of the behaviour handlers share: the match globals, the action and animation
// numbers they start, and the small helpers of steering and marks.
#pragma once

#include "match/game_maths.h"
#include "match/match_records.h"
#include "match/proposals.h"
#include "players/anim_driver.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"

#include <cstdint>

namespace behaviour_common {

inline MatchGlobals& G() { return match_globals; }

inline bool busy(const PlayerSlot* m) { return (m->man_flags & MAN_BUSY) != 0; }

inline int group_slot(const ContestGroup* g) { return contest_group_index(g); }

inline const GroupSteer* steer_of(const PlayerSlot* man)
{
    const int gi = group_slot(man->contest_group);
    return gi < 0 ? nullptr : &group_steer[gi];
}

inline int32_t stick_code(const PlayerSlot* man) { return man->contest_group ? man->contest_group->dirs & 15 : 0; }

// A group without a device has no stick to steer its men by. Read as a
// stick let go, it would stand them still for as long as they are in it (a
// person's other centre men, put in such groups at a bounce, through the
// play after it): they leave it for the computer's orders, as the
// computer's own men, in no group, take them.
inline bool left_to_the_computer(PlayerSlot* man)
{
    const ContestGroup* g = man->contest_group;
    if (!g || g->present)
        return false;
    leave_contest_group(man);
    return true;
}

inline uint8_t compass_heading(int32_t index)
{
    static const uint8_t headings[9] = {0, 0, 32, 64, 96, 128, 160, 192, 224};
    return headings[index < 0 || index > 8 ? 0 : index];
}

inline void stop_at(PlayerSlot* man)
{
    man->action = ACT_STAND;
    man->target_x = man->x;
    man->target_y = man->y;
}

inline void run_along(PlayerSlot* man, uint8_t heading, int32_t distance)
{
    man->action = ACT_RUN_TO_SPOT;
    man->target_x = clamp16(man->x + fixed_sin(heading, distance));
    man->target_y = clamp16(man->y + fixed_cos(heading, distance));
}

inline void finish_mark_spoil(double rate)
{
    PlayerSlot* on_mark = G().controlled_man_b;
    if (on_mark && on_mark->secondary_data) {
        set_man_animation(on_mark, ANIM_FINISH_MARK_SPOIL, 0, rate);
        on_mark->action = ACT_STAND;
    }
}

inline uint8_t angle_between(const PlayerSlot* a, int32_t x, int32_t y)
{
    return static_cast<uint8_t>(vector_angle(x - a->x, y - a->y));
}

inline uint8_t raw_dirs(const PlayerSlot* man) { return man->contest_group ? man->contest_group->raw_dirs_pressed : 0; }

} // namespace behaviour_common
