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

// The commentary's events: the phrase groups the match and the commentary
// name (0 to 315; the number is the group's), and below them the events
// that say no phrase of their own. A group no rule names (most of the
// colour, the closings and banter) is said only through a range below.
// Margin classes, as score_margin_check gives them: WIDE (1) a big margin,
// CLOSE (0) a close one, TRAILING (-1) the human side well behind.
enum CommentaryGroup : int32_t {
    COMMENT_DELAY_GATE = -4,   // the gate the pending event waits at
    COMMENT_DROP_WAITING = -3, // forget the waiting event
    COMMENT_SAY_WAITING = -2,  // the waiting event, once the speaker is free
    COMMENT_NAME_ALONE = -1,   // the first man's name, nothing else
    COMMENT_NO_GROUP = 0,      // every change of state offers it; never said

    // A kick aimed at a man, by its length and way (said as the ball lands).
    COMMENT_LONG_KICK = 1,
    COMMENT_SHORT_KICK = 2,
    COMMENT_KICK_TO_FLANK = 4,     // away from the ground's long axis
    COMMENT_KICK_FORWARD = 7,
    COMMENT_KICK_BACK_OR_INFIELD = 9,
    // About the man on the ball.
    COMMENT_KICK = 10,             // he kicks (deferred until the ball lands)
    COMMENT_KICK_TO_FREE_MATE = 11, // lands with a free team-mate
    COMMENT_LOOSE_KICK = 12,       // gone astray, or picked off
    COMMENT_LONG_HANDBALL = 21,
    COMMENT_HANDBALL = 22,
    COMMENT_SHORT_HANDBALL = 23,
    COMMENT_SPOIL = 25,
    COMMENT_INTO_FORWARD_LINE = 29, // a possession reaches the forward half
    COMMENT_HIT_OUT = 31,          // the tap from a centre bounce
    COMMENT_KNOCK_ON = 32,
    COMMENT_BALL_UP_CALLED = 33,   // held in a tackle: the umpire calls a ball-up over him
    COMMENT_DELIBERATELY_OUT = 34,
    COMMENT_SET_KICK_KEPT = 37,    // a queued event the set kicks' entries keep
    COMMENT_OUT_ON_THE_FULL = 39,
    COMMENT_OUT_ON_THE_FULL_BY_BENCH = 40,
    COMMENT_THROW_IN = 41,
    COMMENT_THROW_IN_BY_BENCH = 42,
    COMMENT_THROWN_UP = 43,        // the umpire throws the ball in
    COMMENT_TACKLE_COLLISION = 45, // a tackle on a man without the ball
    COMMENT_FREE_KICK_TO_TEAM = 46,
    COMMENT_MARK_MOVED_ON = 47,    // the mark moved, or a run of set kicks
    COMMENT_SET_SHOT = 48,
    COMMENT_GOAL = 49,
    COMMENT_BEHIND = 53,           // between goal and behind post
    COMMENT_RUSHED_BEHIND = 54,    // carried or knocked through
    COMMENT_HIT_THE_POST = 55,
    COMMENT_GOAL_BY_NAMED_PLAYER = 56, // followed by his spoken name
    COMMENT_GOAL_BY_NAMED_CAPTAIN = 57,
    COMMENT_UNDER_WAY = 58,
    COMMENT_FIRST_QUARTER_OVER = 59,
    COMMENT_SECOND_QUARTER_OVER = 61,
    COMMENT_THIRD_QUARTER_OVER = 63,
    COMMENT_MATCH_OVER = 65,
    COMMENT_FIRST_QUARTER_UNDER_WAY = 66,
    COMMENT_PLAY_PHRASE_67 = 67,   // said once
    COMMENT_BIG_MARK = 68,
    COMMENT_HIGH_MARK = 69,
    COMMENT_INTERCEPT = 71,
    COMMENT_PICK_UP = 72,
    COMMENT_MARK = 73,
    COMMENT_SPECTACULAR_MARK = 74,
    COMMENT_SPECTACULAR_MARK_BY_NAMED = 75, // followed by his spoken name
    COMMENT_SOCCER_KICK = 76,      // played on without a kick
    COMMENT_UNDER_PRESSURE = 77,
    COMMENT_SMOTHER = 78,
    COMMENT_BUMP = 80,
    COMMENT_INJURED = 85,
    COMMENT_FIGHT_FILLER = 86,
    COMMENT_INJURED_REPLACED = 90, // the injured man goes off
    COMMENT_TOSS_WON = 94,
    COMMENT_PLAY_PHRASES_LAST = 105,

    // The clubs' spoken names, one group a club in club order.
    COMMENT_CLUB_NAMES_FIRST = 106,
    COMMENT_CLUB_NAMES_LAST = 121,
    COMMENT_BLOOPERS = 122, // streamed
    COMMENT_COLOUR_FIRST = 123,
    // Colour: what a goal did to the score.
    COMMENT_GOAL_PUTS_WIDE = 126,      // the margin becomes wide
    COMMENT_GOAL_CLOSES_GAP = 127,     // close again after trailing
    COMMENT_GOAL_LEAVES_TRAILING = 129, // trailing after close
    COMMENT_FIRST_GOAL = 130,
    COMMENT_GOAL_WITHIN_A_GOAL = 131,
    COMMENT_GOAL_LEVELS = 132,
    // The situation remarks, by where the ball is and the margin class.
    COMMENT_REMARK_DEFENCE_CLOSE = 139,
    COMMENT_REMARK_DEFENCE_CLOSE_EARLY = 140,
    COMMENT_REMARK_ATTACK_WIDE = 141,
    COMMENT_REMARK_ATTACK_WIDE_EARLY = 142,
    COMMENT_REMARK_DEFENCE_WIDE_B = 145,
    COMMENT_REMARK_MIDFIELD_CLOSE = 146,
    COMMENT_REMARK_MIDFIELD_WIDE = 147,
    COMMENT_REMARK_NEVER_CHOSEN = 148, // listed, but no situation picks it
    COMMENT_REMARK_ATTACK_CLOSE = 151,
    COMMENT_REMARK_ATTACK_CLOSE_EARLY = 152,
    COMMENT_REMARK_ATTACK_WIDE_B = 153,
    COMMENT_REMARK_ATTACK_TRAILING = 154,
    COMMENT_REMARK_BOUNCE_CLOSE = 155,
    COMMENT_REMARK_BOUNCE_WIDE = 156,
    COMMENT_REMARK_BOUNCE_TRAILING = 157,
    COMMENT_REMARK_DEFENCE_CLOSE_B = 158,
    COMMENT_REMARK_DEFENCE_WIDE = 159,
    COMMENT_REMARK_DEFENCE_TRAILING = 160,
    COMMENT_REMARK_THROW_IN_TRAILING = 161,
    COMMENT_REMARK_THROW_IN_WIDE = 162,
    COMMENT_REMARK_ON_TOP = 163,
    COMMENT_REMARK_TRAILING = 164,
    COMMENT_REMARK_TRAILING_LAST_QUARTER = 165,
    COMMENT_COLOUR_SAID_ONCE_FIRST = 166,
    COMMENT_COLOUR_SAID_ONCE_LAST = 183,
    COMMENT_GOAL_FOLLOW_UP = 214,
    COMMENT_GOAL_BY_CLUBMAN = 217, // also a club's phrase for a man it does not name
    COMMENT_GOAL_FOLLOW_UP_B = 218,
    COMMENT_COLOUR_LAST = 231,

    // Openings.
    COMMENT_OPENING = 232,
    COMMENT_FINALS_OPENING_WEEK_2 = 233, // the four finals' openings are streamed
    COMMENT_FINALS_OPENING_WEEK_3 = 234,
    COMMENT_FINALS_OPENING_WEEK_4 = 235,
    COMMENT_FINALS_OPENING_WEEK_5 = 236,
    // One pair a ground (its kick-off variant): by day, and under lights
    // (time of day 0 or 2).
    COMMENT_GROUND_4_OPENING = 237,
    COMMENT_GROUND_3_OPENING = 238,
    COMMENT_GROUND_2_OPENING = 239,
    COMMENT_GROUND_0_OPENING = 240,
    COMMENT_GROUND_1_OPENING = 241,
    COMMENT_GROUND_4_OPENING_LIGHTS = 242,
    COMMENT_GROUND_2_OPENING_LIGHTS = 243,
    COMMENT_GROUND_3_OPENING_LIGHTS = 244,
    COMMENT_GROUND_0_OPENING_LIGHTS = 245,
    COMMENT_GROUND_1_OPENING_LIGHTS = 246,
    COMMENT_PLAIN_OPENING = 257,   // when no ground's opening was loaded
    COMMENT_PLAIN_OPENING_LIGHTS = 258,
    COMMENT_FIRST_QUARTER_ENDING = 259,
    COMMENT_CLUB_COMPARISON_A = 261, // one sample a club, twice
    COMMENT_CLUB_COMPARISON_B = 262,
    COMMENT_OPENING_SAID_ONCE_LAST = 263,
    COMMENT_AFTER_COMPARISON_B = 265,
    COMMENT_AFTER_COMPARISON_A = 266,
    COMMENT_OPENING_267 = 267,     // said once
    COMMENT_OPENINGS_LAST = 267,

    // Closings and banter; those the front end and full time name.
    COMMENT_STREAMED_CLOSINGS_FIRST = 268,
    COMMENT_CLOSING_LAST_WEEK_TRAILING = 270,
    COMMENT_SIGN_OFF = 271,        // said even with the commentary off
    COMMENT_CLOSING_FINALS_OTHER = 274,
    COMMENT_CLOSING_FINALS_CLOSE = 275,
    COMMENT_CLOSING_FINALS_WIDE = 276,
    COMMENT_CLOSING_FINALS_TRAILING = 277,
    COMMENT_CLOSING_CLOSE = 279,
    COMMENT_CLOSING_WIDE = 280,
    COMMENT_CLOSING_TRAILING = 281,
    COMMENT_CLOSING_LAST_WEEK_LEADING = 284,
    COMMENT_STREAMED_CLOSINGS_LAST = 286,
    COMMENT_INJURED_B = 289,
    COMMENT_FIGHT_FILLER_B = 291,  // a fresh sample before each saying
    COMMENT_REFRESHED_FILLER = 292, // likewise
    COMMENT_SPECTACULAR_MARK_B = 295, // a fresh sample even mid-phrase
    // Phrases about each club's named players, one group a club.
    COMMENT_CLUB_PLAYERS_FIRST = 298,
    COMMENT_CLUB_PLAYERS_LAST = 313,
    // The ball's part of the ground (the fourteen zone phrases).
    COMMENT_BALL_POSITION = 314,
    COMMENT_BALL_POSITION_B = 315,
};
