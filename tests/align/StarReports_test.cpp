/*
 * Checks the log wording for star matching: each table case feeds a match outcome to the rating
 * and compares its return value and appended text, and a separate test covers the selection marks.
 */
#include "align/StarReports.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

struct RatingCase {
    const char* name;
    MatchOutcome outcome;
    bool rated;
    const char* text;
};

void PrintTo(const RatingCase& c, std::ostream* os) { *os << c.name; }

class MatchRating : public testing::TestWithParam<RatingCase> {};

} // namespace

TEST_P(MatchRating, WritesTheLogText)
{
    // Starts non-empty so that a rating which overwrote the line instead of appending would fail.
    std::string text = "Bild 1: ";
    EXPECT_EQ(AppendMatchRating(text, GetParam().outcome), GetParam().rated);
    EXPECT_EQ(text, std::string("Bild 1: ") + GetParam().text);
}

// The bar is five characters wide, filled by the matched share: 3 / 10 x 5 = 1.5 gives two
// asterisks, 1 / 20 x 5 = 0.25 none. Reaching the minimum exactly still rates, and a message wins
// even over enough pairs (8 of 6).
INSTANTIATE_TEST_SUITE_P(
    StarReports, MatchRating,
    testing::Values(
        RatingCase{"ThreeOfTen", {nullptr, 10, 3, 3, 0.25}, true, "**    (3 / 10 matches, sigma=0.25) "},
        RatingCase{"TenOfTen", {nullptr, 10, 10, 3, 0.0123456}, true,
                   "***** (10 / 10 matches, sigma=0.0123) "},
        RatingCase{"MorePairsThanMasterStars", {nullptr, 4, 9, 3, 1.0}, true,
                   "***** (9 / 9 matches, sigma=1) "},
        RatingCase{"OneOfTwentyRoundsToNone", {nullptr, 20, 1, 1, 2.5}, true,
                   "      (1 / 20 matches, sigma=2.5) "},
        RatingCase{"TooFewForDefaultMinimum", {nullptr, 10, 3, 6, 0.25}, false,
                   "Nur 3 Stern-Übereinstimmungen (von 6) gefunden!"},
        RatingCase{"NoPairs", {nullptr, 10, 0, 6, 0.0}, false, "Keine Stern-Übereinstimmungen gefunden!"},
        RatingCase{"MatcherMessage", {"Zu wenige Sterne!", 10, 8, 6, 0.0}, false, "Zu wenige Sterne!"}),
    NamedCaseName());

TEST(StarReports, SelectMarks)
{
    // Both marks go into one string, so their trailing blanks count too.
    std::string text;
    AppendSelectMark(text, true);
    AppendSelectMark(text, false);
    EXPECT_EQ(text, "[+] [  ] ");
}

}  // namespace ORV_UNITY_ID
