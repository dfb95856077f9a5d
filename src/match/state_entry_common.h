// What state entry, possession, the prompts and the readiness tests share: men off the ground, the person's prompts.
#pragma once

#include "match/match_records.h"

#include <cstdint>

namespace state_entry_common {

inline bool busy(const PlayerSlot* man) { return man->busy_flag != 0; }
inline bool out_of_play(const PlayerSlot* man) { return (man->man_flags & MAN_OUT_OF_PLAY) != 0; }

// The text, or its pad's wording when the team's persons all play with pads.
uint16_t worded_for(const TeamRecord& team, uint16_t text);
// Shows the prompt of a choice the rules wait on a person for.
void prompt_choice(uint16_t text);

} // namespace state_entry_common
