// The match's sound effects by their sample files. Apart from the rest of the
// match sound: the data kit writes these files, and takes this table and
// nothing more of the display with it.
#include "display/match_sound.h"

MatchEffect match_effects[MATCH_EFFECT_COUNT] = {
    {"CATCH3", -1},   {"TACKLE1", -1},  {"TACKLE2", -1},  {"TACKLE3", -1},  {"TACKLE4", -1},  {"TACKLE5", -1},
    {"TACKLE6", -1},  {"TACKLE7", -1},  {"TACKLE8", -1},  {"HITPOST1", -1}, {"KICK1", -1},    {"SLAP1", -1},
    {"WHISTLE2", -1}, {"SIREN", -1},    {"CHEER1", -1},   {"CHEER2", -1},   {"CHEER3", -1},   {"BOO", -1},
    {"BOO2", -1},     {"CHANT4", -1},   {"CHANT6", -1},   {"CHANT7", -1},   {"CHANT8", -1},   {"CHANT9", -1},
    {"CHANT11", -1},  {"WHISTLE1", -1}, {"BOUNCE", -1},   {"THUD1", -1},    {"FIGHT_1", -1},  {"FIGHT_3", -1},
    {"FIGHT_4", -1},  {"FIGHT_6", -1},  {"FIGHT_7", -1},  {"FIGHT_8", -1},  {"GRUNT_10", -1}, {"GRUNT_13", -1},
    {"GRUNT_14", -1}, {"GRUNT_17", -1}, {"GRUNT_3", -1},  {"GRUNT_4", -1},  {"GRUNT_5", -1},  {"GRUNT_6", -1},
    {"GRUNT_7", -1},  {"GRUNT_18", -1}, {"GRUNT_11", -1}, {"ALLCLEAR", -1}, {"PLAYON", -1},
};
