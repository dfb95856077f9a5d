// Fixture for the movement and action tests: two small teams in the
// game-state block, the first 18 of each in play, a hook table that records
// what the match asked of the presentation, screen transitions on a clock the
// test moves, and animation rows given data of a chosen length.
#pragma once

#include "lib/paf_writer.h"
#include "match/game_maths.h"
#include "match/match_hooks.h"
#include "match/two_teams.h"
#include "model/anim_table.h"
#include "model/paf.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "players/contact_tables.h"
#include "match/match_flow.h"
#include "match/match_setup.h"
#include "match/man_behaviours.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Gives movement and action tests a match in a known state and a record of what it asked of its
// presentation. The hooks capture nothing, so they reach the test through the one global log: they
// write calls and switches there, and read back the clock and transition fields that a test may
// set. Before each test the fixture builds the teams, starts a fresh log and installs the hooks;
// afterwards it removes the hooks and frees the animation data handed out. A test places its men
// first and then sets targets and speeds.
struct HookLog {
    std::vector<std::string> calls;
    CommentaryGroup pending_kind = COMMENT_NONE;
    int32_t pending_event[6] = {};
    uint32_t clock_ms = 0;
    uint32_t transition_end = 0;
    bool transition_on = false;
    int32_t fade_in_kind = -1;
    bool sprites_on = true;
    bool text_on = true;
    std::vector<int32_t> commentary;
};

inline HookLog hook_log;

inline MatchHooks recording_hooks()
{
    // Starts from the headless set, so a hook not replaced below keeps its headless behaviour.
    MatchHooks h = headless_presentation;
    h.commentary.mute_commentary = [] { hook_log.calls.push_back("mute"); };
    h.commentary.unmute_commentary = [] { hook_log.calls.push_back("unmute"); };
    h.commentary.set_pending_commentary = [](CommentaryGroup e, int32_t t, int32_t m, int32_t t2, int32_t m2,
                                             int32_t p) {
        hook_log.pending_kind = e;
        // The group goes in slot 0 and the five arguments follow in call order, filling
        // pending_event exactly.
        const int32_t v[6] = {e, t, m, t2, m2, p};
        std::memcpy(hook_log.pending_event, v, sizeof v);
    };
    h.commentary.pending_commentary_event = [] { return hook_log.pending_kind; };
    // Keeps the group alone; the five numbers are dropped.
    h.commentary.commentate = [](CommentaryGroup e, int32_t, int32_t, int32_t, int32_t, int32_t) {
        hook_log.commentary.push_back(e);
    };
    h.sound.crowd_react = [](CrowdReaction k) { hook_log.calls.push_back("crowd " + std::to_string(k)); };
    h.hud.pause_hud_flag = [] { hook_log.calls.push_back("pause hud"); };
    h.hud.clear_message_banner = [] { hook_log.calls.push_back("clear banner"); };
    h.hud.close_hud_panels = [] { hook_log.calls.push_back("close panels"); };
    // A transition runs its time on the test's clock.
    h.screen.start_transition = [](ScreenTransition kind, int32_t ms, TransitionDirection direction) {
        hook_log.calls.push_back((direction ? "fade in " : "fade out ") + std::to_string(kind));
        hook_log.transition_on = true;
        // With the clock at 200, a 500 ms transition ends at 700: still running at 699, over at
        // 700.
        hook_log.transition_end = hook_log.clock_ms + static_cast<uint32_t>(ms);
    };
    h.screen.hw_transition_running = []() -> int32_t {
        // The end is noticed only when asked for, so transition_on stays set after the time has
        // passed until this hook is called.
        if (hook_log.transition_on && hook_log.clock_ms >= hook_log.transition_end) hook_log.transition_on = false;
        return hook_log.transition_on ? 1 : 0;
    };
    h.screen.enable_sprite_queue = [] { hook_log.sprites_on = true; };
    h.screen.disable_sprite_queue = [] { hook_log.sprites_on = false; };
    h.screen.enable_text_sprite_queue = [] { hook_log.text_on = true; };
    h.screen.disable_text_sprite_queue = [] { hook_log.text_on = false; };
    return h;
}

class MenTest : public ::testing::Test {
protected:
    std::vector<int> rows_given;

    void SetUp() override
    {
        set_up_two_teams(22);
        // Listing 18 of the 22 set up leaves slots 18 to 21 of each team as the bench.
        list_active_men(18);
        match_globals.pending_cut_state = -1;
        match_globals.match_state = PLAY_ON;
        // A fixed seed makes the random draws repeat from run to run.
        match_globals.random_state_a = match_globals.random_state_b = 0x1234567u;
        match_tick_record.speed_percent = 100;
        match_tick_record.period = 16;
        // The log is global and outlives a test, so calls left from the last one must go.
        hook_log = HookLog{};
        const MatchHooks h = recording_hooks();
        match_hooks = h;
        reset_contest_groups();
        // The predicted ball stays high: no path step qualifies.
        for (auto& p : predicted_ball_path.position) p[0] = p[1] = p[2] = 5000 * 65536;
        ball_state.flags = 1;
        for (TeamRecord& t : team_records)
            for (PlayerSlot& m : t.slots) m.top_speed = 30;
    }
    void TearDown() override
    {
        clear_match_hooks();
        for (int r : rows_given) {
            free_paf(animation_table[r].data);
            // Left set, the pointer would have a later give_row free the same data again.
            animation_table[r].data = nullptr;
        }
    }

    // n is a slot index from 0 and is not checked.
    PlayerSlot* man(int team, int n) { return &team_records[team].slots[n]; }

    // Gives a row still data of `frames` frames (length frames x 50000 us).
    void give_row(int row, int frames)
    {
        PafFileData f;
        f.tracks.resize(16);
        // Runs to frames inclusive, because the last key marks the end: 2 frames need keys at 0, 1
        // and 2 frame times.
        for (int k = 0; k <= frames; ++k) {
            const uint32_t t = static_cast<uint32_t>(k) * PAF_FRAME_US;
            for (auto& tr : f.tracks) tr.rot.push_back({t, 1, 0, 0, 0});
            f.tracks[0].pos.push_back({t, 0, 0, 0});
        }
        give_row(row, f);
    }
    // Gives a row the animation f, as the kit writes it and the game reads it.
    void give_row(int row, const PafFileData& f)
    {
        const std::vector<uint8_t> bytes = write_paf(f);
        const char* why = nullptr;
        if (animation_table[row].data) free_paf(animation_table[row].data);
        animation_table[row].data = parse_paf(bytes.data(), static_cast<uint32_t>(bytes.size()), &why);
        // A failed parse returns here, before the row is listed for TearDown, but the calling test
        // carries on.
        ASSERT_NE(animation_table[row].data, nullptr) << (why ? why : "");
        rows_given.push_back(row);
    }

    // The target becomes his own spot, so set a target after this call. Speed, action and move
    // offsets keep their old values.
    static void place(PlayerSlot* m, int x, int y, int facing = 0)
    {
        m->x = static_cast<int16_t>(x);
        m->y = static_cast<int16_t>(y);
        m->facing = static_cast<uint8_t>(facing);
        m->wanted_facing = static_cast<int16_t>(facing);
        m->target_x = m->x;
        m->target_y = m->y;
    }
};
