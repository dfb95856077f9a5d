// What the match asks the presentation to sound: the effect samples, each
// named for the sample it plays (KOB99_SFX\<name>.LKA), the crowd's
// reactions, and the commentary's events that say no phrase of their own.
#pragma once

#include <cstdint>

enum MatchEffectId : int32_t {
    EFFECT_CATCH = 0, // CATCH3
    EFFECT_TACKLE1 = 1,
    EFFECT_TACKLE2 = 2,
    EFFECT_TACKLE3 = 3,
    EFFECT_TACKLE4 = 4,
    EFFECT_TACKLE5 = 5,
    EFFECT_TACKLE6 = 6,
    EFFECT_TACKLE7 = 7,
    EFFECT_TACKLE8 = 8,
    EFFECT_HITPOST = 9,
    EFFECT_KICK = 10,
    EFFECT_SLAP = 11,
    EFFECT_WHISTLE = 12, // WHISTLE2
    EFFECT_SIREN = 13,
    EFFECT_CHEER1 = 14,
    EFFECT_CHEER2 = 15,
    EFFECT_CHEER3 = 16,
    EFFECT_BOO = 17,
    EFFECT_BOO2 = 18,
    EFFECT_CHANT4 = 19,
    EFFECT_CHANT6 = 20,
    EFFECT_CHANT7 = 21,
    EFFECT_CHANT8 = 22,
    EFFECT_CHANT9 = 23,
    EFFECT_CHANT11 = 24,
    EFFECT_WHISTLE_LONG = 25, // WHISTLE1
    EFFECT_BOUNCE = 26,
    EFFECT_THUD = 27,
    EFFECT_FIGHT_1 = 28,
    EFFECT_FIGHT_3 = 29,
    EFFECT_FIGHT_4 = 30,
    EFFECT_FIGHT_6 = 31,
    EFFECT_FIGHT_7 = 32,
    EFFECT_FIGHT_8 = 33,
    EFFECT_GRUNT_10 = 34,
    EFFECT_GRUNT_13 = 35,
    EFFECT_GRUNT_14 = 36,
    EFFECT_GRUNT_17 = 37,
    EFFECT_GRUNT_3 = 38,
    EFFECT_GRUNT_4 = 39,
    EFFECT_GRUNT_5 = 40,
    EFFECT_GRUNT_6 = 41,
    EFFECT_GRUNT_7 = 42,
    EFFECT_GRUNT_18 = 43,
    EFFECT_GRUNT_11 = 44,
    EFFECT_ALLCLEAR = 45,
    EFFECT_PLAYON = 46,
    MATCH_EFFECT_COUNT = 47,
};

// crowd_react's kinds.
enum CrowdReaction : int32_t {
    CROWD_CHEER = 0,
    CROWD_BOO = 2,
    CROWD_RUN = 3,          // the loop plays again
    CROWD_CHANT = 5,
    CROWD_STOP = -1,        // the loop, the chants, the cheers and boos stop
    CROWD_FOLLOW_BALL = -3, // once a tick: pitch and loudness by the ball
};

// commentate's events below the phrase groups (0 and up).
enum CommentaryControl : int32_t {
    COMMENT_NAME_ALONE = -1,   // the first man's name, nothing else
    COMMENT_SAY_WAITING = -2,  // the waiting event, once the speaker is free
    COMMENT_DROP_WAITING = -3, // forget the waiting event
    COMMENT_DELAY_GATE = -4,   // the gate the pending event waits at
};
