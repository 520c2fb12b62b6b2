// The client's data transfer with curves, called as windows call it through
// the client's window set port: a set read with its name, shape and curve
// layout, arrays stored into a set that then holds copies, the count of
// sets, and a set that does not exist.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/Quelmo.h"
#include "base/Arry.h"
#include "data/CurveLayoutX.h"
#include "data/DataSetStore.h"
#include "data/WindowSetPort.h"
#include "platform/WinDefs.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<double> Doubles(const Arry& a)
{
    std::vector<double> out(a.GetElemCount());
    if (!out.empty())
        std::memcpy(out.data(), a.FirstElemAddress(), out.size() * sizeof(double));
    return out;
}

class CurveTransferTest : public testing::Test {
protected:
    CurveTransferTest()
    {
        app.InitMainWindow();
        (void)Sets().EnsureSet(3);
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    DataSetStore& Sets() { return app.Client()->Sets(); }
    WindowSetPort& Port() { return *app.Client()->WindowSets(); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    QuelmoApp app{{"orvanex"}};
};

}  // namespace

TEST_F(CurveTransferTest, ReadingHandsOutTheSetsArraysNameAndLayout)
{
    QuelmoData& two = *Sets().GetSet(2);
    two.X = std::move(*ValuesArry({1, 2, 3}));
    two.Y = std::move(*ValuesArry({4, 5, 6}));
    two.Set2D(true);
    (void)Sets().SetSetName(2, "Messung");
    two.symbol = 9;
    CurveLayoutX layout;
    SetTransfer r;
    ASSERT_TRUE(Port().ReadSet(2, &layout, r));
    EXPECT_EQ(r.index, 2);
    EXPECT_EQ(r.code & 0x700, 0x100);
    EXPECT_EQ(r.x, &two.X);
    EXPECT_EQ(r.z, nullptr);
    EXPECT_EQ(r.title, "Messung");
    EXPECT_EQ(layout.symbol, 9);

    SetTransfer missing;
    ASSERT_TRUE(Port().ReadSet(40, nullptr, missing));
    EXPECT_EQ(missing.code, -2);

    SetTransfer count;
    ASSERT_TRUE(Port().ReadSet(-3, nullptr, count));
    EXPECT_EQ(count.index, static_cast<int32_t>(Sets().SetCount()));
    EXPECT_EQ(Port().SetCount(), static_cast<int32_t>(Sets().SetCount()));
}

TEST_F(CurveTransferTest, StoringCopiesTheArraysIntoTheSet)
{
    auto x = ValuesArry({0, 1});
    auto y = ValuesArry({7, 8});
    SetArrays arrays;
    arrays.x = x.get();
    arrays.y = y.get();
    arrays.name = "Kurve 1";
    SetTransfer r;
    ASSERT_TRUE(Port().StoreArrays(5, arrays, r));   // beyond the store: the set is made
    ASSERT_GE(Sets().SetCount(), 6u);
    const QuelmoData& five = *Sets().GetSet(5);
    EXPECT_EQ(Doubles(five.Y), (std::vector<double>{7, 8}));
    EXPECT_STREQ(five.Title(), "Kurve 1");
    EXPECT_EQ(r.y, &five.Y);
    EXPECT_NE(r.y, y.get());
    EXPECT_EQ(r.code & 0x700, 0x100);
}

}  // namespace ORV_UNITY_ID
