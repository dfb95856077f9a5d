// Small questions about a man (mostly about his current primary animation),
// the searches for the nearest man by various rules, body contact between
// two men, the free spot on the centre square's edge and the touch of the
// ball at a stoppage.
#pragma once

#include "match/match_records.h"

#include <cstdint>

bool is_standing_anim(const PlayerSlot* man);
bool is_walking_backwards(const PlayerSlot* man);
bool is_kick_along_ground(const PlayerSlot* man);
bool is_picking_up(const PlayerSlot* man);
bool is_running_slap(const PlayerSlot* man);
bool is_sidestepping(const PlayerSlot* man);
bool is_fight_move(const PlayerSlot* man);
bool is_kicking(const PlayerSlot* man);
bool is_jumpspoil_contact(const PlayerSlot* man);
bool is_action_57_71(const PlayerSlot* man);
// A blow of his fight partner is still to land.
bool is_hit_by_blow(const PlayerSlot* man);
// The frame of a fight move at which its blow strikes.
int32_t strike_frame(int32_t animation);
// Facing plus the turn his current animation has made, 8-bit.
uint8_t anim_facing_offset(const PlayerSlot* man);
bool check_ball_touch(PlayerSlot* man);

// The men's places on the ground, kept while a tick runs by their places in
// the active list (the men's "bands"): a search over every man tests its box
// against all of them at once and visits the men inside it in the list's
// order, so it finds the man a walk of the whole list finds. Whatever moves
// a man says so (note_man_moved), and whatever changes the list forgets the
// kept places; outside a tick every man of the list is given.
void keep_men_bands(bool on);
void note_man_moved(const PlayerSlot* man);
void forget_men_bands();
// How many times the kept places were forgotten: a walk that noted the
// list's men by their places may trust its notes while this stays the same.
uint32_t men_bands_forgotten();
// Bits of the places of the active list whose men may stand within r of
// (x, y) on both axes: every man who does, and few others.
uint64_t men_maybe_within(int32_t x, int32_t y, int32_t r);
// With checking on, each question also walks the whole list and counts every
// man within the box whose bit it left out; a build with checks walks it
// always and stops at the first such man unless a test is counting.
void check_men_bands(bool on);
int64_t men_bands_misses();

// Searches over the men in play; ties go to the man earlier in the list.
PlayerSlot* nearest_player(PlayerSlot* man);
PlayerSlot* nearest_opponent(PlayerSlot* man);
PlayerSlot* nearest_player_ahead(PlayerSlot* man, int32_t* side);
PlayerSlot* nearest_player_behind(PlayerSlot* man);

void run_to_free_boundary_spot(PlayerSlot* man);
// A man pushed off another is put this far from him.
constexpr int32_t BODY_SPACING = 180;
bool decide_bump(PlayerSlot* man);
// A runner pushed back off o, who stands in his way, has been held by him
// long enough to be turned round him by the side word of the bump: his
// target lies beyond o, not within a body's spacing of him.
bool held_to_go_round(const PlayerSlot* man, const PlayerSlot* o);
// Puts the man d from `from` along the 8-bit angle a.
void push_man(PlayerSlot* man, const PlayerSlot* from, int32_t a, int32_t d);
