// Two teams with their contest groups for the team AI and the behaviour
// handlers: the first team a human's, driven through device 0, whose reads
// the tests set by hand.
#pragma once

#include "match/two_teams.h"

#include "match/match_hooks.h"
#include "platform/controllers.h"
#include "players/contact_planners.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"

#include <gtest/gtest.h>

#include <cstring>

class TeamAi : public ::testing::Test {
protected:
    ContestGroup& pad = controllers[0]; // a human's device
    void SetUp() override
    {
        set_up_two_teams(22);
        list_active_men(18);
        clear_match_hooks();
        std::memset(controllers, 0, sizeof controllers);
        reset_contest_groups();
        reset_team_ai();
        clear_contact_plans();
        match_globals.random_state_a = match_globals.random_state_b = 0x13579;
        match_globals.difficulty = 50;
        pad.present = 1;
        pad.side = -1;
        team_records[0].human_count = 1;
        for (TeamRecord& t : team_records)
            for (PlayerSlot& m : t.slots) m.top_speed = 30;
    }
    PlayerSlot* man(int t, int n) { return &team_records[t].slots[n]; }
    void drive(PlayerSlot* m)
    {
        pad.men[0] = m;
        m->contest_group = &pad;
        m->man_flags |= MAN_IN_CONTEST;
    }
    // One read of the device: the buttons that came on and the stick.
    void press(uint32_t buttons, uint8_t dirs = 0)
    {
        pad.pressed = buttons;
        pad.released = 0;
        pad.dirs = dirs;
        pad.dirs_pressed = dirs;
        pad.raw_dirs_pressed = dirs;
    }
    void idle() { press(0); }
    // The kick-out's taker with the ball, standing in his goal square.
    void ready_to_kick_out(PlayerSlot* k)
    {
        MatchGlobals& g = match_globals;
        g.awarded_side = k->side;
        g.controlled_man_a = k;
        g.ball_holder = k;
        k->x = static_cast<int16_t>(k->side == 2 ? -23794 : 23794);
        k->y = 0;
        k->arrived = 1;
        k->turning = 0;
    }
};
