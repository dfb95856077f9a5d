// A person who plays as doc/controls.md teaches, with a game pad: he steers the
// man he controls toward the ball (or where it will come down), and with it
// toward the goal he attacks; kicks at goal when he judges himself in range,
// to a free team-mate he sees ahead, and else on up the ground; at his mark
// kicks, handballs to a team-mate in reach or plays on, as he sees it; held
// in a tackle, handballs to a team-mate at his side; tackles the man with
// the ball, leaps at the ball coming down on him, and presses C (his man
// leaves his group, and the free team-mates nearest the ball are his) for a
// team-mate he sees nearer the ball; answers every prompt a banner shows
// him; and takes each kick-out plan in turn.
//
// He sees what a person sees on the screen: the men in the match camera's
// picture (matchrun steps the camera for him) and the man he controls, the
// ball and its shadow (where it will come down he judges from its flight),
// the banner that asks him for a press, the overlays' choice, the arrows
// over a kick-out's receivers and the strength bar as it fills; nothing of
// the men's minds, of the men off the screen or of the game's own
// judgements (its range of a shot, the strength a kick wants). He presses
// what a person presses, at a person's pace: a press is held a few ticks
// and let go, presses come a fifth of a second apart at most, and he acts
// on a new sight only after a quarter of a second.
//
// The same watch, without the person, follows the computer in his place in
// his match's twin: what his team's kicks came to, and who held the ball.
#pragma once

#include <cstdint>
#include <cstdio>

struct PlayerSlot;

// His pad in one frame: the stick's ways as the device gives them (1 up,
// 2 down, 4 left, 8 right) and the action buttons (ACTION_1 ..).
struct PersonPad {
    uint8_t raw_dirs = 0;
    uint32_t buttons = 0;
};

// How a kick went once it left the kicker's foot: through for a goal or a
// behind, first taken by a man of his team or of the other, or a stoppage
// before anybody took it.
enum PersonKickEnd : int { KICK_GOAL, KICK_BEHIND, KICK_OURS, KICK_THEIRS, KICK_STOPPED, PERSON_KICK_ENDS };
// A kick in play by what it was aimed at: the goal (no man, the point
// within 16 m of the middle of the goal line), a man, or a point elsewhere.
enum PersonKickAim : int { AIM_GOAL, AIM_MAN, AIM_SPACE, PERSON_KICK_AIMS };
constexpr int PERSON_KICK_OUT_PLANS = 8;
constexpr int PERSON_FREE_KICK_KINDS = 17; // by kind, 4 to 16

// What his team did over the matches watched, and what he pressed.
struct PersonRecord {
    int32_t matches = 0;
    // His team's kicks in play and at set kicks (not its kick-outs), by aim
    // and how each went; its kick-outs by the plan he took (0 to 7 along
    // the row), by how each went.
    int32_t kicks[PERSON_KICK_AIMS][PERSON_KICK_ENDS] = {};
    int32_t kick_outs[PERSON_KICK_OUT_PLANS][PERSON_KICK_ENDS] = {};
    // Free kicks given to his team and against it, by kind.
    int32_t free_kicks_for[PERSON_FREE_KICK_KINDS] = {};
    int32_t free_kicks_against[PERSON_FREE_KICK_KINDS] = {};
    // Of those against it for a slow set kick: with no prompt asking him
    // for a press in the two seconds before, and with the slow kicker a man
    // other than his.
    int32_t too_slow_unprompted = 0, too_slow_not_his_man = 0;
    // Of those against it for encroaching: at the other side's kick-out,
    // in the first second of its set-up (the ball still coming back to the
    // kicker) and later in it.
    int32_t encroaching_kick_out_first_second = 0, encroaching_kick_out_later = 0;
    // His presses with the ball: kicks at goal, kicks to a team-mate and
    // handballs; without it: tackles, leaps at a ball coming down (mark or
    // spoil), and C for a team-mate nearer the ball.
    int32_t shots = 0, passes = 0, handballs = 0, tackles = 0, leaps = 0, take_overs = 0;
    // At his marks: Z pressed (at goal or to a man), X, the stick to play
    // on, and the presses that did nothing (nobody the game would take).
    int32_t mark_kicks = 0, mark_handballs = 0, mark_runs = 0, mark_presses_in_vain = 0;
    // Running on from his side's marks (--person-runs-on): the marks, those
    // of them that caught his team's set kick, and of each how many came to
    // open play with the ball still the marker's.
    int32_t run_on_marks = 0, run_on_catches = 0, run_on_marks_played_on = 0, run_on_catches_played_on = 0;
    // Ticks of open play with the ball in the hands of the man he steers,
    // another of his team, and the other team; and of those last, the ticks
    // his man was more than 20 m from the ball.
    int32_t ticks_his = 0, ticks_ours = 0, ticks_theirs = 0, ticks_theirs_far = 0;
    // The men in his group (the man he steers and the team-mates who follow
    // his stick), summed over the ticks of open play.
    int32_t group_men = 0, group_ticks = 0;

    void add(const PersonRecord& r);
};

// Starts the watch of a match for the team on side -1 (the home team) or 1
// (the away team), its figures added to `record`. With `plays` the person
// plays that team on his pad, controller record `pad`; his team's first
// kick-out takes plan `first_plan` (0 to 7), the next the plan after it.
// Without `takes_over` he never presses C (which may hand him another man):
// he steers the man the game gives him, and the next when it gives him
// another. With `runs_on`, at each mark of his side's man he holds the
// stick toward the goal he attacks until play is on and presses nothing
// else there.
void person_start(int32_t side, PersonRecord* record, bool plays, int32_t pad = 0, int32_t first_plan = 0,
                  bool takes_over = true, bool runs_on = false);
// Before each tick, as a frame reads the pad: what he holds on it (nothing
// when he only watches).
PersonPad person_decide();
// Whether he has an answer to a prompt's text (a banner text asking for a
// press, or its keys' half).
bool person_answers(uint16_t text);
// The stick's ways (as the device gives them) that run his man along the
// ground offset (dx, dy) on the screen as the camera now turns it; 0 for
// none.
uint8_t stick_toward(int32_t dx, int32_t dy);

// His presses and what his team's kicks came to; `who` names the team.
void print_person(std::FILE* f, const char* who, const PersonRecord& r);
