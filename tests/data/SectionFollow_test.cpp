// The arrays that follow a new section of X (or of Y of a grid), and the
// questions when one of them is too short.
#include "data/SectionFollow.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "SetCommandFakes.h"
#include "data/QuelmoData.h"

namespace ORV_UNITY_ID {

namespace {

using V = std::vector<double>;

// Answers the questions from a queue and records each one as caption, bar and text, so that a test
// can check both how often and what was asked.
struct ScriptedSectionQuestions : SectionQuestions {
    bool AskYesNo(const char* text, const char* caption) override
    {
        asked.push_back(std::string(caption) + "|" + text);
        // An exhausted queue answers No, so an unexpected question does not stop the test but
        // shows up in the count of questions.
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
    std::deque<bool> answers;
    std::vector<std::string> asked;
};

V Range(int n)
{
    V v;
    for (int i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

}  // namespace

TEST(FollowSection, DependentArraysTakeTheRangeOrCutThePrimaryOnYes)
{
    // nx, ny and nz are the lengths of the arrays, with nz 0 for a set without Z. start and count
    // are the section put on X, and the want fields are the counts expected in the ranges
    // afterwards.
    const struct {
        const char* name;
        int nx, ny, nz;
        uint32_t start, count;
        std::deque<bool> answers;
        size_t questions;
        uint32_t wantX, wantY, wantZ;
        bool changed;
    } cases[] = {
        {"CurveFits", 10, 10, 0, 2, 5, {}, 0, 5, 5, 0, true},
        {"YShorterYes", 10, 8, 0, 0, 10, {true}, 1, 8, 8, 0, true},
        {"YShorterNo", 10, 8, 0, 0, 10, {false}, 1, 10, 8, 0, false},
        {"LineZShorterYes", 10, 10, 6, 0, 10, {true}, 1, 6, 6, 6, true},
        {"LineZShorterNo", 10, 10, 6, 0, 10, {false}, 1, 10, 10, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuelmoData set;
        set.X = MakeArry(Range(c.nx));
        set.Y = MakeArry(Range(c.nx == c.ny ? c.ny : c.nx));
        if (c.nz)
            set.Z = MakeArry(Range(c.nx));
        // The store's arrays are whole when the dialog opens; a shorter one
        // is made so after the shape was read.
        if (c.ny != c.nx)
            set.Y = MakeArry(Range(c.ny));
        if (c.nz && c.nz != c.nx)
            set.Z = MakeArry(Range(c.nz));
        // The snapshot has to be taken before X gets its new range, since FollowSection is given
        // the earlier state to compare with.
        const SectionSnapshot before = TakeSection(set);
        set.X.SetDimRangeArgs(c.start, c.count, 1, 0);
        ScriptedSectionQuestions q;
        q.answers = c.answers;
        // In CurveFits Y has 10 values, enough for 5 from position 2, so it follows without a
        // question. In YShorterYes X wants 10 but Y has 8, and Yes cuts both to 8. No leaves the
        // ranges as they are and returns false.
        EXPECT_EQ(FollowSection(set, false, before, q), c.changed);
        // One question settles the whole set: in LineZShorterYes a single Yes brings X, Y and Z
        // down to 6.
        EXPECT_EQ(q.asked.size(), c.questions);
        EXPECT_EQ(set.X.GetDimRecord(0).count, c.wantX);
        EXPECT_EQ(set.Y.GetDimRecord(0).count, c.wantY);
        if (c.nz) {
            EXPECT_EQ(set.Z.GetDimRecord(0).count, c.wantZ);
        }
    }
}

TEST(FollowSection, TheQuestionsReadAsTheyShould)
{
    QuelmoData set;
    set.X = MakeArry(Range(10));
    set.Y = MakeArry(Range(8));
    const SectionSnapshot before = TakeSection(set);
    ScriptedSectionQuestions q;
    q.answers = {true};
    // X was given no new range here. Its 10 values against the 8 of Y are enough to raise the
    // question, and Yes counts as a change.
    EXPECT_TRUE(FollowSection(set, false, before, q));
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_EQ(q.asked[0],
              "Datensatzausschnitt ändern:|Die maximale Größe des zweiten Feldes ist kleiner als Zielgröße!\n\nSoll "
              "der Ausschnitt für das erste Feld auf diese geringere Größe reduziert werden?\n\n (Andernfalls kann der "
              "Datensatz nicht mehr als 2D/3D behandelt werden!)");
    EXPECT_EQ(ValuesOf(set.X), Range(8));
}

TEST(FollowSection, AGridFollowsAlongTheAxisChosenAndAnUnchangedRangeReportsNoChange)
{
    QuelmoData set;
    set.X = MakeArry(Range(4));
    set.Y = MakeArry(Range(3));
    set.Z = MakeArry(Range(12), ArryElemType::Double, {4, 3});
    SectionSnapshot before = TakeSection(set);
    ScriptedSectionQuestions q;
    // Lengths of 4 and 3 raise no question in a grid, because X belongs to dimension 0 of Z and Y
    // to dimension 1.
    EXPECT_FALSE(FollowSection(set, false, before, q));
    set.Y.SetDimRangeArgs(1, 2, 1, 0);
    // With true the range of Y is followed instead of that of X: start 1 and count 2 go to
    // dimension 1 of Z, and dimension 0 keeps its 4. The snapshot is still valid because the call
    // before changed nothing.
    EXPECT_TRUE(FollowSection(set, true, before, q));
    EXPECT_EQ(set.Z.GetDimRecord(1).start, 1u);
    EXPECT_EQ(set.Z.GetDimRecord(1).count, 2u);
    EXPECT_EQ(set.Z.GetDimRecord(0).count, 4u);
    EXPECT_TRUE(q.asked.empty());
}

}  // namespace ORV_UNITY_ID
