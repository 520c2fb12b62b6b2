// Data sets of the client into the fit document: copies and references of
// the active, a numbered, the stored or a chosen set, unequal sets refused,
// and the two-point default data of a window without any.
#include "fit/win/FitSetTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DDataHead.h"
#include "data/QuelmoData.h"
#include "fit/FitArrays.h"
#include "../FitDocumentSupport.h"

namespace ORV_UNITY_ID {

namespace {

// Takes x and y of different lengths without comparing them, which is how the set titled "Schief"
// comes to hold three x and four y values. The vectors are first turned into local arrays, because
// Swap needs something it can exchange with the set's own.
void Fill(QuelmoData& set, const std::vector<double>& x, const std::vector<double>& y, const char* title)
{
    Arry ax = FitArrayOf(x);
    Arry ay = FitArrayOf(y);
    set.X.Swap(ax);
    set.Y.Swap(ay);
    set.SetTitle(title);
}

// Members are built in declaration order, so transfer has to stay last: its initializer uses
// rig.doc and the address of store. Its lambda captures this and reads active at the time of the
// call, so a fixture must not be copied or moved.
struct Fixture {
    Fixture()
    {
        store.InsertSets(0, 3);
        Fill(*store.GetSet(0), {1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}, "Messung");
        Fill(*store.GetSet(1), {1, 2, 3}, {1, 2, 3, 4}, "Schief");
        Fill(*store.GetSet(2), {7, 8}, {1, 1}, "");
        rig.doc.SetClient(&transfer);
    }
    DDataHead store;
    int32_t active = 0;
    FitDocumentRig rig;
    FitSetTransfer transfer{rig.doc, &store, [this] { return active; }};
};

}  // namespace

// Number -1 resolves to the active set, here 0. A reference leaves source 1 and an empty
// description, while a copy leaves source 0, sets kDataCopy and takes over the set's title. Number
// -5 ends with source 4, set number -1 and the points 0 and 1.
TEST(FitSetTransfer, TakesCopiesAndReferencesOfSets)
{
    struct Case {
        int32_t n;
        bool reference;
        int32_t setAfter;
        int16_t sourceAfter;
        std::vector<double> x;
        std::string description;
    };
    const Case cases[] = {
        {-1, true, 0, 1, {1, 2, 3, 4, 5}, ""},
        {-1, false, 0, 0, {1, 2, 3, 4, 5}, "Messung"},
        {2, true, 2, 1, {7, 8}, ""},
        {-5, true, -1, 4, {0, 1}, ""},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the data and flags of one transfer out of the next.
        Fixture f;
        EXPECT_EQ(f.transfer.TransferDataSet(c.n, c.reference), nullptr) << c.n;
        EXPECT_EQ(f.rig.doc.Data().setNumber, c.setAfter) << c.n;
        EXPECT_EQ(f.rig.doc.Data().dataSource, c.sourceAfter) << c.n;
        EXPECT_EQ(FitValues(f.rig.doc.Data().dataX), c.x) << c.n;
        EXPECT_EQ((f.rig.doc.Display().displayFlags & FitDisplay::kDataCopy) != 0, c.sourceAfter == 0) << c.n;
        EXPECT_EQ(f.rig.doc.Files().description, c.description) << c.n;
        EXPECT_TRUE(f.rig.questions.errors.empty()) << c.n;
    }
}

TEST(FitSetTransfer, UnequalSetsAreRefusedWhileTheWindowHasData)
{
    Fixture f;
    // This transfer must come first: with data present set 1 is refused, but an empty window
    // accepts the same call and gets default points.
    ASSERT_EQ(f.transfer.TransferDataSet(0, true), nullptr);
    for (bool reference : {true, false}) {
        EXPECT_STREQ(f.transfer.TransferDataSet(1, reference), "Der Datensatz ist nicht für Fits geeignet!");
        EXPECT_EQ(FitValues(f.rig.doc.Data().dataY), (std::vector<double>{2, 4, 6, 8, 10}));
        EXPECT_EQ(f.rig.doc.Data().setNumber, 0);
    }
    // Without data the window takes its own two points.
    Fixture empty;
    EXPECT_EQ(empty.transfer.TransferDataSet(1, true), nullptr);
    EXPECT_EQ(FitValues(empty.rig.doc.Data().dataX), (std::vector<double>{0, 1}));
    EXPECT_EQ(empty.rig.doc.Data().dataSource, 4);
    EXPECT_EQ(empty.rig.doc.Curves().modelX.GetElemCount(), 10u);
}

TEST(FitSetTransfer, AChoiceCancelledChangesNothing)
{
    Fixture f;
    ASSERT_EQ(f.transfer.TransferDataSet(2, true), nullptr);
    // Index -1 stands for a cancelled choice. The transfer still returns nullptr, so only the
    // unchanged set number and data show that nothing was taken.
    f.rig.questions.index = -1;
    EXPECT_EQ(f.transfer.TransferDataSet(-3, true), nullptr);
    EXPECT_EQ(f.rig.questions.asked.back(), "Datensatz für den Transfer auswählen:");
    EXPECT_EQ(f.rig.questions.lastPreset, 2);
    EXPECT_EQ(f.rig.doc.Data().setNumber, 2);
    EXPECT_EQ(FitValues(f.rig.doc.Data().dataX), (std::vector<double>{7, 8}));
    // Chosen: set 1 of the list.
    f.rig.questions.index = 0;
    EXPECT_EQ(f.transfer.TransferDataSet(-3, false), nullptr);
    EXPECT_EQ(f.rig.doc.Data().setNumber, 0);
    EXPECT_EQ(f.rig.doc.Files().description, "Messung");

    std::string title;
    // Set 0 exists and hands out its title; 7 lies beyond the three sets.
    EXPECT_TRUE(f.transfer.SetTitle(0, title));
    EXPECT_EQ(title, "Messung");
    EXPECT_FALSE(f.transfer.SetTitle(7, title));
}

}  // namespace ORV_UNITY_ID
