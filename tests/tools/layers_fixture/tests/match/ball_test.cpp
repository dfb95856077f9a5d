/*
 * Checks the match state against bare numbers in one test and the enum's name in the other.
 */
#include "host/host_test_hooks.h"
#include "match/ball.h"
TEST(Ball, Fixture) { EXPECT_EQ(match_globals.match_state, 1); EXPECT_TRUE(state_in(match_globals.match_state, {1, 41})); }
TEST(Ball, Named) { EXPECT_EQ(match_globals.match_state, PLAY_ON); EXPECT_EQ(match_globals.match_state & 1, 0); }
