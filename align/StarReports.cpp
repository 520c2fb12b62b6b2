// The rating of a star match as the alignment log shows it and the
// selection mark of list lines.
#include "align/StarReports.h"

#include <algorithm>
#include <cstdio>

namespace {

void AppendInt(std::string& text, const char* format, int value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    text += buffer;
}

} // namespace

bool AppendMatchRating(std::string& text, const MatchOutcome& outcome)
{
    if (outcome.message) {
        text += outcome.message;
        return false;
    }
    const int nm = outcome.pairs;
    if (nm <= 0) {
        text += "Keine Stern-Übereinstimmungen gefunden!";
        return false;
    }
    if (nm < outcome.minStars) {
        AppendInt(text, "Nur %d Stern-Übereinstimmungen ", nm);
        AppendInt(text, "(von %d) gefunden!", outcome.minStars);
        return false;
    }
    static const char* const kStars[6] = {"     ", "*    ", "**   ", "***  ", "**** ", "*****"};
    const int m = std::max(outcome.masterStars, nm);
    // Rounded share of the master stars that found a partner, in fifths.
    const int rating = (5 * nm + m / 2) / m;
    text += kStars[std::clamp(rating, 0, 5)];
    AppendInt(text, " (%d", nm);
    AppendInt(text, " / %d matches, ", m);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "sigma=%.3g) ", outcome.sigma);
    text += buffer;
    return true;
}

void AppendSelectMark(std::string& text, bool selected)
{
    text += selected ? "[+] " : "[  ] ";
}
