// The jump-spoil planners on the kit's slap animations: which slap rows a
// man may take the falling ball with, and the one his stride meets.
#include "kit_fixture.h"

#include "match/game_maths.h"
#include "players/contact_planners.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

class JumpSpoil : public KitMan {
protected:
    JumpSpoilOption* row() { return jump_spoil_options[candidate_index(man)]; }
    void SetUp() override
    {
        KitMan::SetUp();
        std::memset(static_cast<void*>(jump_spoil_options), 0, sizeof jump_spoil_options);
        ball_state.x = 500 << 16;
        ball_state.y = 0;
    }
    // The ball's predicted path straight ahead of him (+x) at v units a tick,
    // 300 up.
    static void path_ahead(int32_t v)
    {
        for (int i = 0; i < PREDICTED_STEPS; ++i) {
            predicted_ball_path.position[i][0] = std::min(v * i, 30000) * 65536;
            predicted_ball_path.position[i][1] = 300 * 65536;
            predicted_ball_path.position[i][2] = 0;
        }
    }
    // The travel a tick the last running slap (62) gives him to its contact.
    static int32_t stride_of_last_slap()
    {
        const ContactRow& r = slap_rows[SLAP_ROWS - 1];
        int32_t d[3];
        get_animation_displacement(d, r.animation, 0, r.contact_frame, 64);
        return vector_length(d[0] >> 8, d[2] >> 8) / r.contact_frame / 3;
    }
};

// Running, he may take only the nine running slaps; standing, all seventeen.
// Each kept option holds the path's step at the row's contact frame (3.1
// ticks a frame) and the ball there.
TEST_F(JumpSpoil, TheDirectionKeepsTheRunningSlapsOnTheMoveAndAllStanding)
{
    path_ahead(20);
    for (bool running : {true, false}) {
        SetUp();
        play_man_animation(man, running ? 3 : 0, 0, 1.0);
        man->speed = running ? 20 : 0;
        choose_jump_spoil_direction(man);
        for (int j = 0; j < SLAP_ROWS; ++j) {
            const JumpSpoilOption& o = row()[j];
            EXPECT_EQ(o.valid != 0, !running || j >= SLAP_ROWS - 9) << running << " row " << j;
            if (!o.valid)
                continue;
            const int32_t step = static_cast<int32_t>(std::lround(slap_rows[j].contact_frame * 3.1));
            EXPECT_EQ(o.step, step) << j;
            EXPECT_EQ(o.point[0], 20 * step) << j;
            EXPECT_EQ(o.point[1], 300) << j;
            EXPECT_EQ(o.animation, slap_rows[j].animation) << j;
        }
    }
}

// A ball coming down behind him, or across his facing by more than 32, gives
// no option; one that an earlier plan left for another man is cleared.
TEST_F(JumpSpoil, ABallOffHisFacingGivesNoOptionAndClearsTheOthers)
{
    jump_spoil_options[20][2].valid = 1;
    for (auto& p : predicted_ball_path.position) {
        p[0] = 0;
        p[1] = 300 * 65536;
        p[2] = 3000 * 65536; // +y: 64 off his facing
    }
    choose_jump_spoil_direction(man);
    for (int j = 0; j < SLAP_ROWS; ++j) EXPECT_FALSE(row()[j].valid) << j;
    EXPECT_FALSE(jump_spoil_options[20][2].valid);
}

// Outside open play, busy, or over 2560 from the ball the planners leave the
// table and the man as they are: not even an option an earlier plan left him
// is started.
TEST_F(JumpSpoil, ThePlannersWaitForAFreeManNearTheBallInOpenPlay)
{
    path_ahead(20);
    for (int k = 0; k < 3; ++k) {
        SetUp();
        JumpSpoilOption& stale = row()[SLAP_ROWS - 1];
        stale = JumpSpoilOption{1, 37, {740, 300, 0}, {0, 0}, 62, 1.0};
        if (k == 0) match_globals.match_state = MARK;
        if (k == 1) man->man_flags |= MAN_BUSY;
        if (k == 2) ball_state.x = 2600 << 16;
        choose_jump_spoil_direction(man);
        choose_jump_spoil_part(man);
        EXPECT_TRUE(stale.valid) << k;
        EXPECT_EQ(man->primary_animation, 0u) << k;
    }
}

// The part takes the option whose speed ratio is nearest 1 within the slap
// bounds and starts its slap at once, turned to the ball and carried onto it;
// a ball going away faster than any stride starts nothing.
TEST_F(JumpSpoil, ThePartStartsTheSlapHisStrideMeetsBest)
{
    const int32_t stride = stride_of_last_slap();
    ASSERT_GT(stride, 0) << "the kit's running slaps carry the man";
    play_man_animation(man, 3, 0, 1.0);
    man->speed = 20;
    path_ahead(stride);
    choose_jump_spoil_direction(man);
    const JumpSpoilOption* best = nullptr;
    for (int j = 0; j < SLAP_ROWS; ++j) {
        const JumpSpoilOption& o = row()[j];
        if (o.valid && o.speed_ratio >= 0.75 && o.speed_ratio <= 1.5 &&
            (!best || std::fabs(o.speed_ratio - 1) < std::fabs(best->speed_ratio - 1)))
            best = &o;
    }
    ASSERT_NE(best, nullptr);
    choose_jump_spoil_part(man);
    EXPECT_EQ(man->primary_animation, best->animation);
    EXPECT_EQ(man->man_flags & (MAN_OUT_OF_PLAY | MAN_BUSY), MAN_OUT_OF_PLAY | MAN_BUSY);
    EXPECT_NEAR(man->facing, 64, 2) << "turned to the ball ahead";
    EXPECT_GT(man->velocity_x * 65536 + man->velocity_x_frac, 0) << "carried on toward it";

    SetUp();
    play_man_animation(man, 3, 0, 1.0);
    man->speed = 20;
    path_ahead(stride * 4);
    choose_jump_spoil_direction(man);
    choose_jump_spoil_part(man);
    EXPECT_EQ(man->primary_animation, 3u);
    EXPECT_FALSE(man->man_flags & MAN_BUSY);
}

} // namespace
