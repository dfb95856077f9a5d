// The behaviour handlers of fights: the fight moves, and a fight started with the nearest opponent.
#include "players/behaviour_handlers.h"
#include "players/behaviour_common.h"

#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "players/man_queries.h"
#include "players/movement.h"

#include <initializer_list>

using namespace behaviour_common;

void fight_move_a(PlayerSlot* man)
{
    const PlayerSlot* o = man->fight_opponent;
    start_animation_by_id(man, o && (o->man_flags & MAN_IN_BOTH_GRIDS) ? ANIM_DIRTY_GROUND_KICK
                                                           : ((game_random() & 1) ? ANIM_JAB_NOSTEP : ANIM_JAB_WITHSTEP));
}
void fight_move_b(PlayerSlot* man)
{
    const PlayerSlot* o = man->fight_opponent;
    start_animation_by_id(man, o && (o->man_flags & MAN_IN_BOTH_GRIDS) ? ANIM_DIRTY_BIG_GROUND_KICK
                                                           : ((game_random() & 1) ? ANIM_HOOK_NOSTEP : ANIM_HOOK_WITHSTEP));
}
void fight_move_c(PlayerSlot* man)
{
    const PlayerSlot* o = man->fight_opponent;
    start_animation_by_id(man, o && (o->man_flags & MAN_IN_BOTH_GRIDS) ? ANIM_BODY_STAMP : ANIM_UPPERCUT);
}
void fight_move_d(PlayerSlot* man) { start_animation_by_id(man, (game_random() & 1) ? ANIM_LOW_KICK : ANIM_LOW_KNEE); }
void fight_move_e(PlayerSlot* man)
{
    start_animation_by_id(man, (game_random() & 1) ? ANIM_HEADBUTT : ANIM_GRABBING_HEADBUTT);
}
void fight_move_f(PlayerSlot* man) { start_animation_by_id(man, ANIM_DIRTY_GROUND_KICK); }
void fight_move_g(PlayerSlot* man) { start_animation_by_id(man, ANIM_DIRTY_BIG_GROUND_KICK); }
void fight_move_h(PlayerSlot* man) { start_animation_by_id(man, ANIM_BODY_STAMP); }

int32_t start_animation_by_id(PlayerSlot* man, int32_t anim)
{
    MatchGlobals& g = G();
    if (man->contest_group && !is_group_leader(man))
        return 0;
    const int32_t s = g.match_state;
    if (s != PLAY_ON && s != FIGHT && s != FIGHT_PENDING)
        return 0;
    if (s == FIGHT && man->melee && man->primary_animation >= ANIM_UPPERCUT &&
        man->primary_animation <= ANIM_LOW_PUNCH_NOSTEP)
        return 0;
    PlayerSlot* o = nearest_opponent(man);
    if (!o)
        return 0;
    // A fighter's protest ends the fight once it has played, and a knock-out
    // once its man is down: a blow asked for meanwhile would start both men's
    // animations over, and a person pressing on would keep the fight going
    // until the siren.
    auto ending = [](const PlayerSlot* p) {
        return p->primary_animation == ANIM_ARGUE_NOT_GUILTY || p->primary_animation == ANIM_KNOCKOUT;
    };
    if (s == FIGHT && (ending(man) || ending(o)))
        return 0;
    if (o->contest_group && contest_regroup_allowed(o, 1))
        contest_restart_with(o);
    const int32_t d = vector_length(o->x - man->x, o->y - man->y);
    if (!((d < 768 || s == FIGHT_PENDING) && o->speed < 19 &&
          (s == FIGHT || s == FIGHT_PENDING ||
           !(o->man_flags & (MAN_OUT_OF_PLAY | MAN_IN_BOTH_GRIDS | MAN_AIRBORNE | MAN_BUSY | MAN_KICK_FLAG)))))
        return 0;
    if (g.ball_holder == o)
        give_ball_to(nullptr);
    const uint8_t a = angle_between(man, o->x, o->y);
    for (PlayerSlot* p : {man, o}) {
        p->target_x = p->x;
        p->target_y = p->y;
        p->move_dx = p->move_dy = 0;
        // Stood still: his motion a tick too, the step that would carry him
        // on were he busy.
        set_man_motion_fixed(p, 0, 0);
        p->arrived = 1;
        p->action = ACT_SQUARE_UP;
        p->secondary_animation = 0;
        p->primary_position = 0;
        p->phase_from = 0;
    }
    man->facing = a;
    man->wanted_facing = a;
    o->facing = static_cast<uint8_t>(a + 128);
    o->wanted_facing = static_cast<uint8_t>(a + 128);
    man->fight_opponent = o;
    o->fight_opponent = man;
    man->queued_blow = static_cast<uint16_t>(anim);
    o->queued_blow = 0;
    for (PlayerSlot* p : {man, o})
        if (!p->melee) {
            p->melee = 1;
            ++p->rack_offs;
            p->stamina = static_cast<uint8_t>(person_skill(p, 21) + person_skill(p, 24));
            // The byte above is his running stamina, which recovers every
            // tick; the blows wear down a store of its own.
            p->fight_stamina = p->fight_stamina_max =
                static_cast<int16_t>(person_skill(p, 21) + person_skill(p, 24));
        }
    if (!g.fight_started) {
        if (s != FIGHT_PENDING) {
            g.return_match_state = static_cast<uint8_t>(s);
            g.fight_pair[0] = man;
            g.fight_pair[1] = o;
        }
        presentation::set_fight_bars(202, 438, 202, 438);
        // The fight is on once both men of the fight pair are in it: in a
        // pending fight another pair squaring up first does not start it.
        PlayerSlot* p0 = g.fight_pair[0];
        PlayerSlot* p1 = g.fight_pair[1];
        if (p0 && p1 && p0->melee && p1->melee) {
            for (PlayerSlot* p : {p0, p1})
                if (p->team && p->team->human_count) {
                    for (int i = 0; i < GROUND_MEN; ++i)
                        if (ContestGroup* grp = p->team->slots[i].contest_group) {
                            contest_clear(grp);
                            grp->men[0] = p;
                            p->contest_group = grp;
                            break;
                        }
                }
            g.fight_started = 1;
            set_match_state(FIGHT);
        }
    }
    return 1;
}
