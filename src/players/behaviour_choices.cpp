// The behaviour handlers of the team overlays' choices: the centre bounce's and ball-up's set-up,
// the throw-in's zone, the option, the coin toss's call and the end chosen.
#include "players/behaviour_handlers.h"
#include "players/behaviour_common.h"

#include "match/match_flow.h"
#include "match/match_hooks.h"

using namespace behaviour_common;

namespace {

// A person's press chooses a set-up, an option or a throw-in zone only once
// the choice's prompt has come up on his screen: a press made while another
// banner stands (the toss's, after a line-up cut short) would choose what he
// was never asked for.
bool prompt_seen(const TeamRecord* t) { return t && owed_prompt_shown(); }

} // namespace

// The stoppage choice is the overlay's step: the ring (or the throw-in's
// zone) turns by it to the next option, and the option it stops on is the
// one a press confirms.
void stoppage_choice_step(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!prompt_seen(t) || !is_group_leader(man) || t->setup_chosen)
        return;
    const uint8_t d = raw_dirs(man);
    if (d & 1)
        t->overlay.step = 2;
    if (d & 2)
        t->overlay.step = -2;
}

// A press while the ring still turns takes the option it is turning to, the
// one he stepped to: a step down turns it on to the next option, up back to
// the one before.
void confirm_stoppage_choice(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!prompt_seen(t) || t->setup_chosen)
        return;
    const TeamOverlayState& o = t->overlay;
    const int32_t heading = o.step < 0 ? o.selection + 1 : (o.step > 0 ? o.selection - 1 : o.selection);
    t->setup_choice = static_cast<int8_t>(heading & 3);
    t->setup_chosen = 1;
}

void throw_in_choice_step(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!prompt_seen(t) || !is_group_leader(man) || t->setup_chosen)
        return;
    const uint8_t d = raw_dirs(man);
    if (d & 1)
        t->overlay.step = 1;
    if (d & 2)
        t->overlay.step = -1;
    if (d & 3)
        t->overlay.ring_angle = 0;
}

void confirm_throw_in_choice(PlayerSlot* man)
{
    MatchGlobals& g = G();
    TeamRecord* t = man->team;
    if (!prompt_seen(t))
        return;
    g.flow_flags = static_cast<uint16_t>((g.flow_flags | CLOCK_RUNNING) & ~CLOCK_STOPPED);
    // The zone still changing is the one he stepped to.
    t->setup_choice = static_cast<int8_t>((t->overlay.selection + t->overlay.step) & 3);
    t->setup_chosen = 1;
}

void option_choice_step(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!prompt_seen(t) || !is_group_leader(man) || t->option_chosen)
        return;
    const uint8_t d = raw_dirs(man);
    int32_t i = t->option_choice == 255 ? -1 : t->option_choice;
    if (d & 1)
        i = i >= 8 ? 0 : i + 1;
    if (d & 2)
        i = i <= 0 ? 8 : i - 1;
    if (d & 3) {
        t->option_choice = static_cast<uint8_t>(i);
        // The new option's diagram grows again from nothing.
        t->overlay.diagram_growth = 0;
    }
}

// An option is taken only while it is shown whole: the first once the ring
// has closed up round the set-up, each other once its diagram has grown
// after his step (a quarter of a second). A press before that does nothing;
// his prompt shows only once the first option can be taken.
void confirm_option_choice(PlayerSlot* man)
{
    MatchGlobals& g = G();
    TeamRecord* t = man->team;
    if (!prompt_seen(t) || t->option_chosen || t->option_choice == 255 ||
        t->overlay.diagram_growth != OVERLAY_SHOWN)
        return;
    if (g.flow_flags & CLOCK_RUNNING)
        g.flow_flags = static_cast<uint16_t>((g.flow_flags | CLOCK_RUNNING) & ~CLOCK_STOPPED);
    presentation::update_team_overlay(t, OVERLAY_GROW_DIAGRAM, 0);
    t->option_chosen = 1;
}

void coin_call_step(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!t || !is_group_leader(man) || t->overlay.toss_done)
        return;
    const uint8_t d = raw_dirs(man);
    int8_t call = 0;
    if (d & 1)
        call = 1;
    if (d & 2)
        call = -1;
    if (!call)
        return;
    // The call turns the coin that way until it rests on a face.
    t->toss_call = call;
    t->overlay.choice = call;
}

void confirm_coin_call(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!t || t->overlay.toss_done)
        return;
    // The face the coin rests on is the call: frame 0 one face, the stop frame
    // the other. Pressed while it still turns, the call is the face it turns
    // to, the one he turned it to: forward it runs on from 0 to the stop
    // frame and from there round to 0, back the other way.
    const TeamOverlayState& o = t->overlay;
    const int32_t f = o.coin_frame, stop = o.stop_frame;
    int8_t confirmed;
    if (o.choice == 1)
        confirmed = f < stop ? 1 : -1;
    else if (o.choice == -1)
        confirmed = f > 0 && f <= stop ? -1 : 1;
    else if (f == 0)
        confirmed = -1;
    else if (f == stop)
        confirmed = 1;
    else
        return;
    t->end_choice = confirmed;
    t->overlay.toss_done = 1;
    G().toss_call[t == &team_records[0] ? 0 : 1] = confirmed;
}

void toss_choice_step(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!t || !is_group_leader(man) || t->overlay.toss_done)
        return;
    const uint8_t d = raw_dirs(man);
    int32_t c = 0;
    if (d & 4)
        c = 1;
    if (d & 8)
        c = 2;
    if (!c)
        return;
    TeamOverlayState& o = t->overlay;
    if (presentation::use_3d_hardware()) {
        // The pointer slides over to the new end before it can swing back.
        if (o.slide_timer != 0 || c == t->toss_call)
            return;
        o.slide_timer = 70;
    }
    t->toss_call = c;
    o.choice = static_cast<int8_t>(c);
}

void confirm_toss_choice(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!t || t->overlay.toss_done || (t->toss_call != 1 && t->toss_call != 2))
        return;
    t->end_choice = t->toss_call;
    t->overlay.toss_done = 1;
}
