// Texts built from alignment results: the match rating of one aligned image
// (stars out of five with pair count and fit sigma) and the selection mark
// of a list line.
#pragma once

#include <string>

// What the rating of one match needs: the matcher's message (null when it
// succeeded), the master stars taken into the match, the pairs found, the
// least number of pairs asked for and the sigma of the fitted transform.
struct MatchOutcome {
    const char* message = nullptr;
    int masterStars = 0;
    int pairs = 0;
    int minStars = 6;
    double sigma = 0.0;
};

// Appends the rating; true only when a rating (not a failure text) was written.
bool AppendMatchRating(std::string& text, const MatchOutcome& outcome);
// "[+] " for a selected line, "[  ] " otherwise.
void AppendSelectMark(std::string& text, bool selected);
