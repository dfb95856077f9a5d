// The scene's texture directories, chosen from the ground, the time of day,
// the weather and the finals stage with the match's own random numbers.
#include "display/match_scene.h"
#include "league/game_settings.h"
#include "match/game_maths.h"
#include "match/man_behaviours.h"
#include "match/match_records.h"
#include "match/scene_choice.h"
#include "match/random_draws.h"
#include "model/rotation.h"
#include "model/tca_model.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <string>
#include <utility>
#include <vector>

namespace {

// The scene choice, the settings and the match globals are process-wide, so both SetUp and
// TearDown put them back. SetUp also seeds the two random state words with fixed numbers, which
// makes the draws repeatable from test to test. The location is put back in TearDown alone, so a
// test sets its own before choosing.
class ScenePaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_scene_choice();
        game_settings = GameSettings{};
        match_globals = MatchGlobals{};
        match_globals.random_state_a = 4242, match_globals.random_state_b = 99;
    }
    void TearDown() override
    {
        reset_scene_choice();
        game_settings = GameSettings{};
        match_globals = MatchGlobals{};
        user_settings.location = 0;
    }
    // The numbers the choice will draw, from the same state.
    std::vector<uint32_t> draws(int n) { return peek_game_random(n); }
};

const std::string kStadia = "3d display\\stadia\\";
const char* const kFinePitch[5] = {"circle\\", "dirty_lawn\\", "field\\", "lawn\\", "muddy\\"};
const char* const kDullPitch[5] = {"circle_dull\\", "dirty_lawn_dull\\", "field_dull\\", "lawn_dull\\", "muddy_dull\\"};
const char* const kFineSky[5] = {"sunny\\", "sunny2\\", "sunny3\\", "eve\\", "morning\\"};
const char* const kBadSky[4] = {"cloud\\", "dull\\", "gloom\\", "storm\\"};

TEST_F(ScenePaths, FollowTheGroundTimeAndWeatherInTheOrderTheyAreDrawn)
{
    struct Case {
        const char* what;
        uint32_t location;
        uint8_t time, weather;
        const char* code;
    } cases[] = {
        {"fine day", 0, 2, 0, "hbr"},
        {"overcast afternoon", 2, 1, 1, "slt"},
        {"wet day", 3, 3, 2, "qry"},
        {"clear evening", 4, 2, 3, "tdw"},
        {"random weather", 5, 1, 4, "rdg"},
        {"the random location row", 7, 2, 0, "lgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs again for each row so that the choice starts from the same seed with no
        // earlier choice standing. The row's own settings must follow it, since it clears both
        // records.
        SetUp();
        user_settings.location = c.location;
        game_settings.weather = c.weather;
        match_globals.time_of_day = c.time;
        // The numbers are looked at before choose_match_scene draws them. Three is the most a row
        // can need: weather, pitch and sky, in that order.
        const auto r = draws(3);
        // The index moves on only when a number is spent. With fixed weather the pitch takes r[0]
        // and the sky r[1]; with weather 4 the weather takes r[0] and the others move to r[1] and
        // r[2].
        size_t next = 0;
        uint32_t w = c.weather;
        if (w == 4) w = r[next++] & 3;
        const bool fine = w == 0 || w == 3;
        // The low 16 bits modulo 5 pick the row: a draw of 0x10007 leaves 7, and 7 % 5 is 2, the
        // field. The bad skies number four, so there the two low bits are enough.
        const std::string pitch = (fine ? kFinePitch : kDullPitch)[(r[next++] & 0xFFFF) % 5];
        const std::string sky = fine ? kFineSky[(r[next] & 0xFFFF) % 5] : kBadSky[r[next] & 3];
        choose_match_scene();
        build_stadium_paths();
        EXPECT_EQ(stadium_directory, kStadia + "stad_" + c.code + "\\" + (w == 1 || w == 2 ? "dull\\" : "normal\\"));
        EXPECT_EQ(pitch_directory, kStadia + "pitch\\" + pitch);
        EXPECT_EQ(sky_directory, kStadia + "sky\\" + sky);
    }
}

TEST_F(ScenePaths, NightAndTheGrandFinalHaveTheirOwnDirectories)
{
    user_settings.location = 1;
    match_globals.time_of_day = 0;
    game_settings.weather = 1;
    choose_match_scene();
    build_stadium_paths();
    EXPECT_EQ(stadium_directory, kStadia + "stad_irb\\night\\");
    EXPECT_EQ(pitch_directory, kStadia + "pitch\\muddy_night\\");
    EXPECT_EQ(sky_directory, kStadia + "sky\\night_1\\");

    // A Grand Final, even at night and in the rain, is played under a fine sky.
    match_globals.game_type = GAME_FINAL_8;
    game_settings.finals_week = 5;
    game_settings.weather = 2;
    // Peeked only now, because the night choice above may have moved the random state. The stadium
    // and pitch names are fixed for this match, so the first draw goes to the sky.
    const auto r = draws(1);
    choose_match_scene();
    build_stadium_paths();
    EXPECT_EQ(stadium_directory, kStadia + "stad_irb\\GrandFinal\\");
    EXPECT_EQ(pitch_directory, kStadia + "pitch\\Grand_Final\\");
    EXPECT_EQ(sky_directory, kStadia + "sky\\" + kFineSky[(r[0] & 0xFFFF) % 5]);
}

// The toss winner's pointer, as the kit draws it and the scene turns it: the
// choice 1 gives side 1, the choice 2 side 2, and the pointer stands over the
// goal that side will attack, whichever team won the toss.
TEST(EndPointer, PointsAtTheGoalTheChosenSideAttacks)
{
    ASSERT_NE(std::getenv("KOB99_DATA_DIR"), nullptr);
    ModelContainer model{};
    ASSERT_EQ(load_tca_file(&model, data_file_on_disk("3d display\\tcas\\arrow_o.tca").c_str()), 1) << tca_error();
    const TcaMesh& m = model.meshes[0];
    // The tip is the vertex farthest along z, so the unturned arrow is taken to point along z and
    // its z is the arrow's length.
    TcaVec3 tip = m.vertices[0];
    for (int v = 1; v < m.vertex_count; ++v)
        if (m.vertices[v].z > tip.z) tip = m.vertices[v];
    // The turn is about the vertical axis and leaves y as it was, so x and z alone are returned.
    auto turned_tip = [&](int32_t value) {
        double turn[9];
        mat3_from_angles(turn, 0, pointer_arrow_turn(value), 0);
        const float p[3] = {tip.x, tip.y, tip.z};
        float r[3];
        vec_mul_mat3(p, turn, r);
        return std::pair{r[0], r[2]};
    };
    const float length = tip.z;
    for (uint8_t side : {1, 2}) {
        PlayerSlot man{};
        man.side = side;
        // The pointer's travel runs from 0 for side 1 to 70 for side 2, which makes 35 the
        // half-way place tested below.
        const auto [x, across] = turned_tip(side == 1 ? 0 : 70);
        SCOPED_TRACE(side);
        // The product is above zero only when the tip and the goal lie on the same side of the
        // centre, so the test need not say which goal that is.
        EXPECT_GT(x * static_cast<float>(attacked_goal_x(&man)), 0.0f) << "toward that side's goal";
        EXPECT_NEAR(std::abs(x), length, length * 0.01f);
        EXPECT_NEAR(across, 0.0f, length * 0.01f);
    }
    const auto [x, across] = turned_tip(35);
    EXPECT_NEAR(x, 0.0f, length * 0.01f) << "half way it stands across the ground";
    EXPECT_NEAR(std::abs(across), length, length * 0.01f);
    free_tca_arrays(&model);
}

} // namespace
