#pragma once
// The states: a switch with a case that names one is a switch on a state.
enum MatchState { PLAY_ON = 1, MARK = 41, FREE_KICK = 49 };
