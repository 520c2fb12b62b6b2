// The client and its data-set store: the sets made at start-up, the
// set-number edit that steps the active set and shows it, and the store's
// notices passed on by the client.
#include "app/Quelmo.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"

namespace ORV_UNITY_ID {

TEST(QuelmoSets, StartUpMakesSetsZeroToTwoAndActivatesTheFirst)
{
    Quelmo fresh;
    EXPECT_EQ(fresh.Sets().SetCount(), 0u);
    fresh.SetupWindow();
    EXPECT_EQ(fresh.Sets().SetCount(), 3u);
    EXPECT_EQ(fresh.Sets().ActiveSet(), 0);
    EXPECT_EQ(fresh.Sets().InsertPosition(), -1);
    // A second run finds them and makes none.
    EXPECT_TRUE(EnsureInitialDataSets(fresh));
    EXPECT_EQ(fresh.Sets().SetCount(), 3u);
}

TEST(QuelmoSets, SetNumberEditStepsTheActiveSetWithinTheStore)
{
    Quelmo client;
    DataSetStore& sets = client.Sets();
    ASSERT_TRUE(sets.EnsureSet(3));
    QLineEdit edit;
    const auto step = [&](int16_t s, int32_t id = 7197) {
        const LentPayload<QWidget> lent(edit);
        return SendMessageTo(&client, UM_SETSTEP, lent.WordId(), static_cast<intptr_t>((uint32_t(id) << 16) | uint16_t(s)));
    };
    EXPECT_EQ(step(2), 0);
    EXPECT_EQ(sets.ActiveSet(), 2);
    EXPECT_EQ(edit.text().toStdString(), "3. Datensatz");
    step(10);
    EXPECT_EQ(sets.ActiveSet(), 3);
    step(-100);
    EXPECT_EQ(sets.ActiveSet(), 0);
    step(1, 7198);
    EXPECT_EQ(sets.ActiveSet(), 0);
    edit.clear();
    step(0);
    EXPECT_EQ(edit.text().toStdString(), "1. Datensatz");
    EXPECT_FALSE(sets.SelectActiveSet(4));
    // Selected by other means, the active set shows in the edit too.
    sets.SelectActiveSet(1);
    EXPECT_EQ(edit.text().toStdString(), "2. Datensatz");
}

TEST(QuelmoSets, TheClientPassesOnTheNoticesOfItsStore)
{
    Quelmo client;
    std::vector<uint32_t> flags;
    client.SetNoticeObserver([&](const DataNotice& n) { flags.push_back(n.flags); });
    ASSERT_TRUE(client.Sets().EnsureSet(1));
    EXPECT_TRUE(client.Sets().MarkSet(1, true));
    EXPECT_TRUE(client.Modified());
    EXPECT_EQ(flags, (std::vector<uint32_t>{0x20}));
}

}  // namespace ORV_UNITY_ID
