// The client's data sets: the sets made at start-up, deletions and where the
// active set goes, names and their limits, the default layout of new sets,
// stepping the active set from the set-number edit, and the notices each
// change sends.
#include "app/Quelmo.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "shell/PrivateMessages.h"
#include "base/IndexList.h"
#include "platform/WinDefs.h"

namespace {

// A client with named sets that records the notices it sends.
class ClientSets : public testing::Test {
protected:
    void SetUp() override
    {
        client.SetNoticeObserver([this](const DataNotice& n) { notices.push_back(n); });
    }
    void Name(const char* names)
    {
        ASSERT_TRUE(client.InsertSets(client.SetCount(), static_cast<int>(std::strlen(names))));
        for (uint32_t i = 0; i < client.SetCount(); ++i) {
            const char title[2] = {names[i], 0};
            client.GetSet(i)->SetTitle(title);
        }
        notices.clear();
    }
    std::string Order() const
    {
        std::string s;
        for (uint32_t i = 0; i < client.SetCount(); ++i)
            s += client.GetSet(i)->Title();
        return s;
    }
    // The flags of the notices sent, renumberings and removals as -1 and -2.
    std::vector<int64_t> Sent() const
    {
        std::vector<int64_t> out;
        for (const DataNotice& n : notices)
            out.push_back(n.kind == DataNotice::Changed ? int64_t(n.flags) : (n.kind == DataNotice::Renumbered ? -1 : -2));
        return out;
    }

    Quelmo client;
    std::vector<DataNotice> notices;
};

} // namespace

TEST_F(ClientSets, StartUpMakesSetsZeroToTwoAndActivatesTheFirst)
{
    Quelmo fresh;
    EXPECT_EQ(fresh.SetCount(), 0u);
    fresh.SetupWindow();
    EXPECT_EQ(fresh.SetCount(), 3u);
    EXPECT_EQ(fresh.ActiveSet(), 0);
    EXPECT_EQ(fresh.InsertPosition(), -1);
    // A second run finds them and makes none.
    EXPECT_TRUE(EnsureInitialDataSets(fresh));
    EXPECT_EQ(fresh.SetCount(), 3u);
}

struct DeleteCase {
    const char* sets;
    int32_t active;
    unsigned at;
    unsigned n;
    bool result;
    const char* order;
    int32_t activeAfter;
};

std::ostream& operator<<(std::ostream& os, const DeleteCase& c)
{
    return os << c.sets << " active " << c.active << " DeleteSets(" << c.at << ", " << c.n << ")";
}

class ClientDelete : public ClientSets, public testing::WithParamInterface<DeleteCase> {};

TEST_P(ClientDelete, KeepsOneSetAndMovesTheActiveSet)
{
    const DeleteCase& c = GetParam();
    Name(c.sets);
    ASSERT_TRUE(client.SelectActiveSet(static_cast<unsigned>(c.active)));
    EXPECT_EQ(client.DeleteSets(c.at, c.n), c.result);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(client.ActiveSet(), c.activeAfter);
    EXPECT_EQ(client.Modified(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, ClientDelete,
    testing::Values(
        DeleteCase{"ABC", 0, 0, 3, true, "C", 0},        // all of three keeps one
        DeleteCase{"ABC", 1, 0, 99, true, "C", 0},
        DeleteCase{"A", 0, 0, 1, false, "A", 0},         // the only set stays
        DeleteCase{"ABC", 0, 3, 1, false, "ABC", 0},
        DeleteCase{"ABC", 0, 1, 0, false, "ABC", 0},
        DeleteCase{"ABCDEF", 3, 2, 3, true, "ABF", 2},   // active in the block: the set after its start
        DeleteCase{"ABCDEF", 5, 1, 2, true, "ADEF", 3},  // active behind: follows its set
        DeleteCase{"ABCDEF", 0, 1, 2, true, "ADEF", 0},  // active before: stays
        DeleteCase{"ABCDEF", 4, 3, 9, true, "ABC", 2},   // block at the end: the last set left
        DeleteCase{"ABCDEF", 1, 1, 1, true, "ACDEF", 1}));

TEST_F(ClientSets, DeletionRenumbersThenRemovesFromTheEnd)
{
    Name("ABCDEF");
    ASSERT_TRUE(client.DeleteSets(1, 2));
    EXPECT_EQ(Sent(), (std::vector<int64_t>{-1, -2, 0x205, -2, 0x205, 0x10}));
    EXPECT_EQ(notices[0].record.from, 1);
    EXPECT_EQ(notices[0].record.to, 6);
    EXPECT_EQ(notices[0].record.count, 2);
    EXPECT_EQ(notices[1].set, 5);
    EXPECT_EQ(notices[3].set, 4);
    notices.clear();
    // The last set: nothing to move first.
    ASSERT_TRUE(client.DeleteSets(3, 1));
    EXPECT_EQ(Sent(), (std::vector<int64_t>{-2, 0x205, 0x10}));
}

TEST_F(ClientSets, NamesAreCutToTheLimitAndEqualNamesSendNothing)
{
    Name("AB");
    const std::string hundred(100, 'n');
    EXPECT_TRUE(client.SetSetName(1, hundred.c_str()));
    EXPECT_EQ(std::string(client.GetSet(1)->Title()), hundred.substr(0, 79));
    EXPECT_EQ(Sent(), (std::vector<int64_t>{0x120}));
    EXPECT_EQ(client.GetSet(1)->flags & CSF_NameChanged, uint32_t(CSF_NameChanged));
    notices.clear();
    EXPECT_FALSE(client.SetSetName(1, hundred.c_str()));
    EXPECT_TRUE(notices.empty());

    EXPECT_TRUE(client.SetSetName(0, nullptr));
    EXPECT_STREQ(client.GetSet(0)->Title(), "");
    // The name-changed mark moves to the newly named set.
    EXPECT_EQ(client.GetSet(1)->flags & CSF_NameChanged, 0u);
    EXPECT_TRUE(client.AppendToSetName(0, "Fit"));
    EXPECT_STREQ(client.GetSet(0)->Title(), "Fit");
    EXPECT_TRUE(client.AppendToSetName(0, "glatt"));
    EXPECT_STREQ(client.GetSet(0)->Title(), "Fit, glatt");
    EXPECT_FALSE(client.AppendToSetName(0, ""));
    EXPECT_FALSE(client.AppendToSetName(0, nullptr));
    client.SetSetName(0, std::string(77, 'x').c_str());
    notices.clear();
    EXPECT_FALSE(client.AppendToSetName(0, "y"));
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(client.SetSetName(2, "C"));
    EXPECT_FALSE(client.SetSetName(-1, "C"));
}

TEST_F(ClientSets, NewSetsGetTheLayoutOfTheirPosition)
{
    ASSERT_TRUE(client.EnsureSet(18));
    const QuelmoData* fourth = client.GetSet(3);
    EXPECT_EQ(fourth->symbol, -7);
    EXPECT_EQ(fourth->style[0], 5);   // palette entry 4, yellow 0x00E0FF
    EXPECT_EQ(fourth->areaColors[0], 0x008CA0u);
    EXPECT_EQ(fourth->areaColors[1], 0u);
    EXPECT_EQ(fourth->areaColors[2], 0x409AA6u);
    EXPECT_EQ(fourth->areaColors[3], 0x80B8C0u);
    EXPECT_EQ(client.GetSet(0)->symbol, -4);
    EXPECT_EQ(client.GetSet(0)->style[0], 2);
    EXPECT_EQ(client.GetSet(15)->style[0], 2);
    EXPECT_EQ(client.GetSet(18)->symbol, -4);
    EXPECT_EQ(client.GetSet(17)->symbol, -24);
    // Appending sends no renumbering and leaves the project unmodified.
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(client.Modified());
}

TEST_F(ClientSets, InsertingInsideRenumbersAndFreeSlotKeepsEmptySets)
{
    Name("ABC");
    EXPECT_TRUE(client.FreeSlot(1));
    EXPECT_EQ(Order(), "ABC");
    client.GetSet(1)->SetSize(3, 0);
    EXPECT_TRUE(client.FreeSlot(1));
    EXPECT_EQ(Order(), "ABC");
    EXPECT_EQ(client.SetCount(), 4u);
    EXPECT_STREQ(client.GetSet(2)->Title(), "B");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, DataNotice::Renumbered);
    EXPECT_EQ(notices[0].record.from, 1);
    EXPECT_EQ(notices[0].record.to, -1);
    EXPECT_TRUE(client.Modified());
    // The sets from the insertion on are marked changed.
    EXPECT_EQ(client.GetSet(0)->flags & CSF_Changed, 0u);
    for (uint32_t i = 1; i < 4; ++i)
        EXPECT_EQ(client.GetSet(i)->flags & CSF_Changed, uint32_t(CSF_Changed)) << i;
    EXPECT_FALSE(client.InsertSets(9, 1));
    EXPECT_FALSE(client.EnsureSet(-1));
}

TEST_F(ClientSets, MovesRenumberAndMarkBothEnds)
{
    Name("ABCDEF");
    EXPECT_TRUE(client.MoveSets(2, 5, 0));
    EXPECT_EQ(Order(), "ABFDEC");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, DataNotice::Renumbered);
    std::string changed;
    for (uint32_t i = 0; i < 6; ++i)
        changed += (client.GetSet(i)->flags & CSF_Changed) ? '1' : '0';
    EXPECT_EQ(changed, "001001");
    EXPECT_TRUE(client.MoveSets(1, 4, 2));
    EXPECT_EQ(Order(), "ADBFEC");
    EXPECT_FALSE(client.MoveSets(1, 2, 2));
    // Through the move operation a deletion keeps the active set valid too.
    client.SelectActiveSet(5);
    EXPECT_TRUE(client.MoveSets(4, 4, 2));
    EXPECT_EQ(client.ActiveSet(), 3);
}

TEST_F(ClientSets, ModifiedMarksAndChangeNotices)
{
    Name("ABC");
    EXPECT_TRUE(client.MarkSet(1, true));
    EXPECT_FALSE(client.MarkSet(1, true));
    EXPECT_TRUE(client.Modified());
    EXPECT_EQ(Sent(), (std::vector<int64_t>{0x20}));
    notices.clear();
    client.ShowSet(0, false);
    client.ShowSet(0, false);
    EXPECT_EQ(Sent(), (std::vector<int64_t>{0x20D, 0x12, 0x20D, 0x32}));
    EXPECT_EQ(client.GetSet(0)->flags & CSF_Changed, uint32_t(CSF_Changed));
    notices.clear();
    IndexList list;
    list.Add(0);
    list.Add(2);
    EXPECT_TRUE(client.MarkSets(list, false));
    EXPECT_EQ(client.GetSet(0)->flags & CSF_Modified, 0u);
    EXPECT_EQ(client.GetSet(1)->flags & CSF_Modified, uint32_t(CSF_Modified));
    EXPECT_FALSE(client.MarkSets(list, false));
    EXPECT_EQ(Sent(), (std::vector<int64_t>{0x20}));

    client.GetSet(1)->X.Init1D(ArryElemType::Double, 4);
    client.GetSet(2)->Y.Assign(client.GetSet(1)->X, ArryCopyMode::Share);
    client.MarkChanged(1, true);
    EXPECT_EQ(client.GetSet(0)->flags & CSF_Changed, 0u);
    EXPECT_EQ(client.GetSet(2)->flags & CSF_Changed, uint32_t(CSF_Changed));
}

TEST_F(ClientSets, SetNumberEditStepsTheActiveSetWithinTheStore)
{
    Name("ABCD");
    QLineEdit edit;
    const auto step = [&](int16_t s, int32_t id = 7197) {
        return SendMessageTo(&client, UM_SETSTEP, reinterpret_cast<uintptr_t>(&edit),
                             static_cast<intptr_t>((uint32_t(id) << 16) | uint16_t(s)));
    };
    EXPECT_EQ(step(2), 0);
    EXPECT_EQ(client.ActiveSet(), 2);
    EXPECT_EQ(edit.text().toStdString(), "3. Datensatz");
    step(10);
    EXPECT_EQ(client.ActiveSet(), 3);
    step(-100);
    EXPECT_EQ(client.ActiveSet(), 0);
    step(1, 7198);
    EXPECT_EQ(client.ActiveSet(), 0);
    edit.clear();
    step(0);
    EXPECT_EQ(edit.text().toStdString(), "1. Datensatz");
    EXPECT_FALSE(client.SelectActiveSet(4));
}
