// Whole matches headless on the kit's data, with nothing helping the men:
// they run, bump and stop by themselves.
#include "match/headless_match.h"
#include "players/anim_names.h"
#include "players/man_display.h"
#include "model/skeleton.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class WholeMatch : public HeadlessMatch {
protected:
    // Raw ticks until the state comes or the cap runs out; whether it came.
    static bool play_until(uint8_t state, int cap)
    {
        for (int i = 0; i < cap && match_globals.match_state != state; ++i)
            headless_match_tick();
        return match_globals.match_state == state;
    }
    // A match from the seed with 1-minute quarters, as matchrun plays it: the
    // digest every 256 ticks until full time (or the cap), then the ticks run
    // and both scores.
    struct Played {
        std::vector<uint32_t> digests;
        int32_t ticks = 0;
        bool full_time = false;
        int32_t points[2] = {};
    };
    Played play(uint32_t seed, int32_t cap)
    {
        MatchRunSettings s;
        s.seed = seed;
        s.quarter_minutes = 1;
        start(s);
        Played out;
        while (out.ticks < cap && !headless_match_full_time()) {
            if (headless_match_over() && !headless_match_resume())
                break;
            headless_match_tick();
            if (++out.ticks % 256 == 0)
                out.digests.push_back(headless_match_hash());
        }
        out.full_time = headless_match_full_time() != 0;
        out.points[0] = team_records[0].points;
        out.points[1] = team_records[1].points;
        return out;
    }
};

// The line-up packs each team onto a grid 256 apart that the men enter from
// one side: a man whose spot lies beyond a team-mate already standing, or
// who brakes to under a walk short of it, would never arrive and the
// captains would never meet.
TEST_F(WholeMatch, EveryStartReachesTheCaptainsMeeting)
{
    struct Start {
        uint8_t variant;
        int8_t home, away;
    } starts[] = {{0, 0, 9}, {1, 0, 9}, {2, 0, 9}, {0, 3, 7}, {1, 8, 12}};
    for (const Start& c : starts) {
        MatchRunSettings s;
        s.kick_off_variant = c.variant;
        s.home_team = c.home;
        s.away_team = c.away;
        start(s);
        ASSERT_EQ(match_globals.match_state, PRE_MATCH);
        EXPECT_TRUE(play_until(CAPTAINS_MEET, 8000))
            << "variant " << int(c.variant) << ", clubs " << int(c.home) << " and " << int(c.away)
            << ": still in state " << int(match_globals.match_state);
    }
}

// The captains walk out of their lines to the centre and shake hands there,
// wherever their club's selection stands them in the line-up. The demo's
// clubs name man 7 (the back row) and no vice-captain on the ground: he met
// two team-mates standing shoulder to shoulder in front of him, stopped there
// as if arrived, and as the other captain did the same in his mirrored line,
// the two shook hands from their lines and the toss was tossed between
// empty grass.
TEST_F(WholeMatch, TheCaptainsMeetInTheCentreFromAnyPlaceInTheLineUp)
{
    struct Case {
        uint8_t variant;
        uint8_t captain; // both teams' captain
        int vice;        // both teams' vice-captain, -1 none on the ground
    } cases[] = {
        {0, 7, -1}, {1, 7, -1}, {2, 7, -1}, {0, 9, 16}, {0, 5, -1}, {0, 14, 1}, {0, 21, -1}, {0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << int(c.variant) << ", captain " << int(c.captain) << ", vice "
                                        << c.vice);
        MatchRunSettings s;
        s.kick_off_variant = c.variant;
        start(s);
        for (TeamRecord& t : team_records) {
            t.captain = &t.slots[c.captain];
            t.vice_captain = c.vice < 0 ? nullptr : &t.slots[c.vice];
        }
        ASSERT_TRUE(play_until(CAPTAINS_MEET, 8000));
        const PlayerSlot& a = *team_records[0].captain;
        const PlayerSlot& b = *team_records[1].captain;
        for (int i = 0; i < 3000 && a.primary_animation != ANIM_HANDSHAKE && match_globals.match_state == CAPTAINS_MEET;
             ++i)
            headless_match_tick();
        ASSERT_EQ(a.primary_animation, ANIM_HANDSHAKE) << "still in state " << int(match_globals.match_state);
        for (const PlayerSlot* man : {&a, &b})
            EXPECT_LT(std::hypot(man->x, man->y), 600.0) << "captain at " << man->x << ", " << man->y;
        EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 600.0) << "hand in hand";
    }
}

// Having read the coin, the field umpire holds an arm out over the winner's
// captain, not the loser's, whichever team wins: his toss row for the home
// team's win and its mirror for the away team's.
TEST_F(WholeMatch, TheUmpirePointsOutTheTossWinner)
{
    bool won[2] = {};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        MatchRunSettings s;
        s.seed = seed;
        start(s);
        ASSERT_TRUE(play_until(COIN_TOSS_WAIT, 8000));
        const PlayerSlot& umpire = official_slots[0];
        const auto frame = [&] { return static_cast<int32_t>(umpire.primary_position >> 16); };
        const auto tossing = [&] { return umpire.primary_animation == 165 || umpire.primary_animation == ANIM_DATA_TEST; };
        for (int i = 0; i < 2000 && !(tossing() && frame() >= 200) && match_globals.match_state == COIN_TOSS_WAIT; ++i)
            headless_match_tick();
        ASSERT_TRUE(tossing()) << "state " << int(match_globals.match_state);
        const int8_t w = match_globals.toss_winner;
        ASSERT_TRUE(w == 0 || w == 1);
        won[w] = true;
        int32_t hand[3];
        get_joint_position(hand, &umpire, umpire.primary_animation, 0, frame(), umpire.facing, JOINT_RIGHT_HAND);
        const PlayerSlot& winner = *team_records[w].captain;
        const PlayerSlot& loser = *team_records[w ^ 1].captain;
        // How far the hand reaches out toward a man, from the umpire.
        const auto toward = [&](const PlayerSlot& man) {
            const double dx = man.x - umpire.x, dy = man.y - umpire.y;
            return (hand[0] * dx + hand[2] * dy) / std::hypot(dx, dy);
        };
        EXPECT_GT(toward(winner), toward(loser) + 100)
            << "hand out " << hand[0] << ", " << hand[2] << " from the umpire at " << umpire.x << ", " << umpire.y
            << "; winner at " << winner.x << ", " << winner.y << ", loser at " << loser.x << ", " << loser.y;
    }
    EXPECT_TRUE(won[0] && won[1]) << "both winners seen";
}

// A whole short match twice in one process: nothing left over from the
// first may change the second, tick for tick, to the final score.
TEST_F(WholeMatch, TheSameSeedPlaysTheSameMatch)
{
    const Played first = play(3, 30000);
    ASSERT_TRUE(first.full_time) << "stopped after " << first.ticks << " ticks";
    ASSERT_GT(first.digests.size(), 20u);
    const Played again = play(3, 30000);
    EXPECT_EQ(first.digests, again.digests);
    EXPECT_EQ(first.ticks, again.ticks);
    EXPECT_TRUE(again.full_time);
    EXPECT_EQ(first.points[0], again.points[0]);
    EXPECT_EQ(first.points[1], again.points[1]);
    const std::vector<uint32_t> other = play(4, 3072).digests;
    ASSERT_EQ(other.size(), 12u);
    EXPECT_FALSE(std::equal(other.begin(), other.end(), first.digests.begin())) << "another seed, another match";
}

// The searches over every man take the men of the bands round their box.
// Every man who stands inside a box must be given, whatever moved him during
// the tick (his own step, a push, a fight, an interchange, a set play's
// placing) and however the list was sorted since the bands were made: each
// question also walks the whole list here and counts the men it left out.
TEST_F(WholeMatch, TheMensBandsGiveEveryManInASearchsBox)
{
    struct Case {
        uint32_t seed;
        int32_t fights;
        uint8_t interchange;
    } cases[] = {{7, 100, 6}, {11, 25, 4}};
    for (const Case& c : cases) {
        MatchRunSettings s;
        s.seed = c.seed;
        s.quarter_minutes = 1;
        s.fights_level = c.fights;
        s.interchange_players = c.interchange;
        start(s);
        check_men_bands(true);
        for (int i = 0; i < 30000 && !headless_match_full_time(); ++i) {
            if (headless_match_over() && !headless_match_resume())
                break;
            headless_match_tick();
        }
        const int64_t misses = men_bands_misses();
        check_men_bands(false);
        EXPECT_TRUE(headless_match_full_time()) << "seed " << c.seed;
        EXPECT_EQ(misses, 0) << "seed " << c.seed;
    }
}

} // namespace
