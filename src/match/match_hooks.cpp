/*
 * Holds the one hook table that presentation calls read.
 */
#include "match/match_hooks.h"

MatchHooks match_hooks;

// Overwrites the whole table, so no earlier entry survives.
void clear_match_hooks() { match_hooks = headless_presentation; }
