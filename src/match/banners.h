// Event banners: short messages built from language texts by number, with a
// club's name or a man's name, handed to the match's message banner.
#pragma once

#include "match/match_records.h"

#include <cstdint>

constexpr uint16_t TEXT_END = 0xFFFF; // ends a list of text numbers

// The language texts the match's banners are built from, by number. Texts
// are joined with nothing between them: TEXT_GAP is the blank. A club's
// name is text (club number), its second name TEXT_CLUB_NICKNAMES + club.
enum BannerText : uint16_t {
    TEXT_CLUB_NICKNAMES = 20,
    TEXT_LEAD = 161, // [text, 163, 169, 161, 169, 162]
    TEXT_GROWS = 162,
    TEXT_POSSESSIVE = 163, // straight after a name
    TEXT_WON = 164,
    TEXT_LOST = 165,
    TEXT_THE_TOSS = 166,
    TEXT_HIT_THE_FRONT = 167, // straight after a club's name
    TEXT_DRAW_LEVEL = 168,
    TEXT_GAP = 169, // the separator between words
    TEXT_EXCLAIM = 170,
    TEXT_FANS_ON_THEIR_FEET = 171,
    TEXT_FREE_KICK_OPENING = 173, // opens a banner that names a man
    TEXT_FREE_KICK = 175,         // after the free kick's reason
    TEXT_SCORE_MARK = 176,        // between GOAL or BEHIND and TEXT_KICKED_BY
    TEXT_TO = 179,
    TEXT_GOAL = 182,
    TEXT_STRIKING = 183,
    TEXT_TRIPPING = 185,
    TEXT_KICKED_BY = 199, // the scorer's name follows
    TEXT_TOOK_TOO_LONG = 201,
    TEXT_END_OF = 202, // then a period text
    TEXT_THE_MATCH = 203,
    TEXT_THE_FIRST_HALF = 207,
    // The HUD's result line: a side, a result by mode 0, 1 or 2, a closing.
    TEXT_HOME_SIDE = 210,
    TEXT_RESULT_LOST = 211,
    TEXT_RESULT_DREW = 212,
    TEXT_AWAY_SIDE = 213,
    TEXT_RESULT_WON = 214,
    TEXT_RESULT_CLOSING = 215,
    TEXT_FIFTY_METRE_PENALTY = 285,
    TEXT_PLAY_ON = 312,
    TEXT_OF_EXTRA_TIME = 314,
    TEXT_KICK_OUT_TO = 316,
    TEXT_GREAT_WORK_BY = 323,
    TEXT_BIG_EFFORT_FROM = 324,
    TEXT_IN_CONTROL = 325,
    TEXT_BALL_AWARDED_TO = 326,
    TEXT_ADVANTAGE_TO = 327,
    TEXT_FREE_KICK_TO = 328,
    TEXT_OUT_ON_THE_FULL = 329,
    TEXT_WASTING_TIME = 330,
    TEXT_BEHIND = 332,
    TEXT_RUNNING_TOO_FAR = 333,
    TEXT_HELD_IT_IN = 334,
    TEXT_BALL_UP = 335,
    TEXT_HOLDING_THE_BALL = 336,
    TEXT_DELIBERATELY_OUT_BY = 337,
    TEXT_THE_FIRST_QUARTER = 338,
    TEXT_THE_THIRD_QUARTER = 339,
    TEXT_PUSH_IN_THE_BACK_BY = 340,
    TEXT_ILLEGAL_TACKLE_BY = 341,
    TEXT_ENCROACHING_BY = 342,
    TEXT_ENCROACHING_FREE_KICK = 343, // TEXT_ENCROACHING_BY follows
    TEXT_INSIDE_CENTRE_CIRCLE = 344,
    TEXT_END_OF_EXTRA_TIME_HALF = 345,
    TEXT_SUDDEN_DEATH = 346,
    TEXT_EXTRA_TIME = 347,
    TEXT_WILL_KICK_TO = 348, // the toss: then the end chosen
    TEXT_NEGATIVE_END = 349, // the end side 1 attacks
    TEXT_POSITIVE_END = 350,
    TEXT_CALL_THE_TOSS = 351,
    TEXT_CALL_KEYS = 352,
    TEXT_YOU_WON_THE_TOSS = 353,
    TEXT_END_KEYS = 354,
    TEXT_INJURY_TO = 355,
    TEXT_INTERCHANGE = 356,
    // Our prompts: what a person presses at a choice or a kick, with the
    // keyboard's keys; each has a pad's wording below.
    TEXT_CHOOSE_SETUP = 357,
    TEXT_CHOOSE_OPTION = 358,
    TEXT_CHOOSE_KICK_OUT = 359,
    TEXT_CHOOSE_THROW_IN = 360,
    TEXT_TAKE_KICK = 361,
    TEXT_TAKE_KICK_OUT = 362,
    TEXT_CALL_BUTTONS = 363,
    TEXT_END_BUTTONS = 364,
    TEXT_CHOOSE_KICK_OUT_BUTTONS = 365,
    TEXT_TAKE_KICK_BUTTONS = 366,
    TEXT_TAKE_KICK_OUT_BUTTONS = 367,
    TEXT_KICK_OUT_KICK = 368,
    TEXT_KICK_OUT_KICK_BUTTONS = 369,
    TEXT_KICK_OUT_COUNTDOWN = 370, // a receiver's: the kick goes by itself when the bars are full
    TEXT_KICK_OUT_COUNTDOWN_BUTTONS = 371,
    TEXT_PICK_RECEIVER = 372,
    TEXT_PICK_RECEIVER_BUTTONS = 373,
    TEXT_KICK_OUT_FORMING = 374, // no key does anything while his men take their places
    TEXT_KICK_OUT_STRENGTH = 375,
    TEXT_KICK_OUT_STRENGTH_BUTTONS = 376,
    TEXT_RUN_IT_OUT = 377, // the eighth plan: a kick to himself and on
    TEXT_RUN_IT_OUT_BUTTONS = 378,
    TEXT_YOUR_MARK = 379, // what Z, X and the stick do at his mark
    TEXT_YOUR_MARK_BUTTONS = 380,
    TEXT_YOUR_MARK_NO_HANDBALL = 381, // nobody in a handball's reach: X does nothing
    TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS = 382,
    TEXT_PLAYING_ON = 383, // played on from his mark: run 4 m, kick or handball
    TEXT_PLAYING_ON_BUTTONS = 384,
    TEXT_PLAYING_ON_NO_HANDBALL = 385,
    TEXT_PLAYING_ON_NO_HANDBALL_BUTTONS = 386,
    TEXT_TIME_UP_PLAYING_ON = 387, // the same, 5 s before the set kick's time is up
    TEXT_TIME_UP_PLAYING_ON_BUTTONS = 388,
    TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL = 389,
    TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL_BUTTONS = 390,
    TEXT_TIME_UP_TAKE_KICK = 391, // the set kick's first press, 5 s before its time is up
    TEXT_TIME_UP_TAKE_KICK_BUTTONS = 392,
    TEXT_CHOOSE_OWN_KICK_OUT = 393, // his own kick-out's plan: Z takes one too
    TEXT_CHOOSE_OWN_KICK_OUT_BUTTONS = 394,
    TEXT_MARK_ENDS_QUARTER = 395, // his mark once the quarter's time is up: Z kicks, the stick ends the quarter
    TEXT_MARK_ENDS_QUARTER_BUTTONS = 396,
    // The same where Z would kick nobody: Z is not named.
    TEXT_YOUR_MARK_NO_KICK = 397, // X handballs or the stick plays on
    TEXT_YOUR_MARK_NO_KICK_BUTTONS = 398,
    TEXT_YOUR_MARK_NO_DISPOSAL = 399, // nor X: only the stick; names no key
    TEXT_PLAYING_ON_NO_KICK = 400,
    TEXT_PLAYING_ON_NO_KICK_BUTTONS = 401,
    TEXT_PLAYING_ON_NO_DISPOSAL = 402,
    TEXT_PLAYING_ON_NO_DISPOSAL_BUTTONS = 403,
    TEXT_TIME_UP_PLAYING_ON_NO_KICK = 404,
    TEXT_TIME_UP_PLAYING_ON_NO_KICK_BUTTONS = 405,
    TEXT_TIME_UP_PLAYING_ON_NO_DISPOSAL = 406, // names no key
    TEXT_MARK_ENDS_QUARTER_NO_KICK = 407, // the stick ends the quarter
    TEXT_MARK_ENDS_QUARTER_NO_KICK_BUTTONS = 408,
};
constexpr int BANNER_TEXT_SIZE = 129;

// The texts of the ids one after another, at most 128 characters.
void build_text_from_ids(const uint16_t* ids, char* out);
// A banner shows that is not one of our own prompts (they give way to the
// match's banners, which refuse only what the match itself shows).
bool other_banner_shows();
// Opens a banner of the kind: its handle; 0 when it takes the place of our
// prompt showing (its text goes into the banner that shows, held anew);
// -1 when another banner shows.
int32_t open_banner_over_prompt(int32_t kind);
// A blank and the word.
void append_word(char* text, const char* word);

// The club-name text of a team, and of the team whose side is awarded_side.
uint16_t club_text(const TeamRecord* team);
uint16_t awarded_club_text();

// The banners, most named by the numbers of the texts they join; beside
// each, what it says ("... to" and "... by" end on a club's or a man's name).
// The banner_update_ ones rewrite the banner that shows, and only while one
// shows and their flag asks for it.
void banner_team_message_a(const PlayerSlot* man); // free kick kicked by
void banner_club_201(const TeamRecord* team); // "... took too long"
void banner_327_club(const TeamRecord* team); // advantage to
void banner_team_message_b(const PlayerSlot* man); // goal kicked by
void banner_355_text(const char* text); // injury to
void interchange_hook();
void banner_team_message_c(const PlayerSlot* man); // behind kicked by
void banner_312(); // play on
void banner_347(); // extra time
void banner_202_203(); // end of the match
void banner_345(); // end of extra time half
void banner_346(); // sudden death
void banner_202_207(); // end of the first half
void banner_202_338(); // end of the first quarter
void banner_202_339(); // end of the third quarter
void banner_202_207_314(); // end of the first half of extra time
void banner_316_club(); // kick out to
void banner_175_club(); // free kick to a club
void free_kick_banner_a(); // out on the full
void free_kick_banner_b(); // running too far
void free_kick_banner_c(); // holding the ball
void banner_offender_club(); // held it in
void banner_183_club(); // striking
void banner_185_club(); // tripping
void banner_326_club(); // ball awarded to
void coin_toss_banner();
void banner_update_167(const TeamRecord* team, int32_t flag); // rewrites the banner: hit the front
void banner_update_168(const TeamRecord* team, int32_t flag); // rewrites the banner: draw level
void banner_285_club(const TeamRecord* team); // fifty metre penalty
void banner_330_club(const TeamRecord* team); // wasting time
void banner_update_164(const TeamRecord* team, int32_t count, int32_t flag); // rewrites the banner: toss result
void banner_update_163(uint16_t id, int32_t flag); // rewrites the banner: lead grows
void banner_update_171(const TeamRecord* team, int32_t flag); // rewrites the banner: fans on their feet
void banner_update_325(const TeamRecord* team, int32_t flag); // rewrites the banner: in control
void banner_323_club(const TeamRecord* team); // great work by
void banner_324_club(const TeamRecord* team); // big effort from
void banner_337_club(const PlayerSlot* man); // deliberately out by
void banner_340(const PlayerSlot* man); // push in the back by
void banner_341(const PlayerSlot* man); // illegal tackle by
void banner_343_342(const PlayerSlot* man); // encroaching by
void banner_344(); // inside centre circle

// The human controllers' greetings: a team's, and the toss winner's. Nothing
// in the game calls them; the state entries show the same texts themselves.
void banner_351_352(const TeamRecord* team); // call the toss
void banner_353_354(); // you won the toss
// The HUD's two text lines for a team: its club on line 1, and a result line
// by mode 0, 1 or 2 on line 2, opened by 210 or by 213. Nothing calls them.
void hud_result_text_210(const TeamRecord* team, int32_t mode); // the home side's result line
void hud_result_text_213(const TeamRecord* team, int32_t mode); // the away side's result line

// Restarts after a penalty against the penalised man: the ball is placed at
// his spot for a centre bounce set-up, under the first or the second banner.
void penalty_restart_285(); // after the fifty metres banner
void penalty_restart_330(); // after the wasting time banner
