/*
 * Turns the phrase text into a map from key to texts, checking each line as it is read.
 * kit_parse_phrases cuts a line at its first colon, asks texts_taken how many texts the key may
 * have, then cuts the rest at the bars and compares. texts_taken tries the named lines first and
 * falls back to a group number, whose limit comes from group_texts. The first bad line ends the
 * parse, and what earlier lines gave stays in the map.
 */
#include "lib/phrase_lines.h"

#include "display/commentary_groups.h"
#include "host/quoted.h"
#include "match/sound_ids.h"

#include <cstdlib>
#include <sstream>

namespace {

std::string trim(const std::string& s)
{
    // getline strips only the newline, so the carriage return of a CRLF file has to go here.
    const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The named lines and how many of their texts the kit says (-1: any number).
struct NamedLine {
    const char* key;
    int most;
};
constexpr NamedLine named_lines[] = {
    {"any", -1},          {"club_players", NAMED_PLAYERS}, {"zones", 14},         {"club_set_one", 1},
    {"club_set_two", 1},  {"club_closing_rest", 1},        {"club_closings", 2},  {"club_lead_in", 1},
};

// How many texts of a group's line are said; why none are, in words.
int group_texts(int group, std::string& why)
{
    if (group >= COMMENT_CLUB_NAMES_FIRST && group <= COMMENT_CLUB_NAMES_LAST) {
        why = "its samples are a club's players' names, which the kit takes from the league";
        return 0;
    }
    if (group >= COMMENT_CLUB_PLAYERS_FIRST && group <= COMMENT_CLUB_PLAYERS_LAST) {
        why = "its samples take the club_players line";
        return 0;
    }
    // One sample a club, twice: the first text for the first sixteen.
    if (group == COMMENT_CLUB_COMPARISON_A || group == COMMENT_CLUB_COMPARISON_B) return 2;
    return phrase_group(group).count;
}

// The most texts a key takes, or false with why it takes none.
bool texts_taken(const std::string& key, int& most, std::string& why)
{
    for (const NamedLine& n : named_lines)
        if (key == n.key) {
            most = n.most;
            return true;
        }
    char* end = nullptr;
    const long group = std::strtol(key.c_str(), &end, 10);
    // An empty key would parse as 0, so it has its own test, and *end catches trailing characters
    // as in "12x". A number too big for long is clamped by strtol and fails the range test, which
    // also makes the cast to int below lossless.
    if (key.empty() || *end || group < 0 || group >= PHRASE_GROUP_COUNT) {
        why = "the game has no phrase group or line of that name";
        return false;
    }
    most = group_texts(static_cast<int>(group), why);
    return most > 0;
}

} // namespace

bool kit_parse_phrases(const std::string& text, PhraseLines& lines, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A comment's # must stand in the first column; the line is not trimmed for that test.
        if (trim(line).empty() || line[0] == '#') continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            error = where + "no \"key: text | text\" in it";
            return false;
        }
        const std::string key = trim(line.substr(0, colon));
        int most = 0;
        std::string why;
        if (!texts_taken(key, most, why)) {
            error = where + host_quoted(key) + ": " + why;
            return false;
        }
        // A repeated key adds to its earlier texts, and the limit is tested on the total: ten
        // "zones" texts and then five more fail at the second line, with 15 against 14.
        std::vector<std::string>& texts = lines[key];
        std::istringstream parts(line.substr(colon + 1));
        std::string part;
        // Blank pieces are dropped, so "a | | b" gives two texts.
        while (std::getline(parts, part, '|'))
            if (!trim(part).empty()) texts.push_back(trim(part));
        if (most >= 0 && static_cast<int>(texts.size()) > most) {
            error = where + host_quoted(key) + " has " + std::to_string(texts.size()) + " texts, and the game says " +
                    std::to_string(most) + " of them";
            return false;
        }
    }
    return true;
}
