// The commentator's words as the kit's phrase file gives them
// (sources/commentary/phrases.txt): one line a key, "key: text | text | ...".
// A key is a phrase group's number, whose samples take the texts in turn, or
// one of the named lines: "any" (the groups with no line of their own),
// "club_players" (the phrases about a club's named players), "zones" (the
// fourteen ball-position phrases) and the clubs' name-file lines
// ("club_set_one", "club_set_two", "club_closing_rest", "club_closings",
// "club_lead_in").
#pragma once

#include <map>
#include <string>
#include <vector>

using PhraseLines = std::map<std::string, std::vector<std::string>>;

// Reads the file's lines. Every text must be one the game plays: a line that
// is no "key: texts", a key the game has no use for, a group whose samples
// are the players' own names, or more texts than the game has samples for
// (a group's sample count is the game's, display/commentary_groups.h) fails
// with the line's number and what is wrong.
bool kit_parse_phrases(const std::string& text, PhraseLines& lines, std::string& error);
