// The image window and the client's data sets on a fake client: the 8-bit
// export packs the high bytes and a set's bitmap unpacks them, the shown set
// exported raw into itself changes nothing, a set's only 2-D array may be Y,
// masters and gradation curves go both ways with the messages for sets that
// do not fit, and a deleted shown set leaves nothing dangling.
#include "imagedoc/DataSetExchange.h"

#include "DocTestSupport.h"
#include "data/d2DSet.h"
#include "image/Dib.h"
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Drives DataSetExchange between a real ImageDocument and this in-memory client, which owns the
// sets and answers the prompts for a target. A test fills sets and queues indices in choices,
// calls an export, import or show function, then reads the arrays back from the sets or the
// document. What the exchange told the client is kept in prompts, notices and shown, while
// refusals arrive as texts in questions.errors. Window wires these objects together, so each test
// starts with fresh ones.
class FakeClient : public DataSetClient {
public:
    std::vector<std::unique_ptr<d2DSet>> sets;
    std::vector<std::string> titles;
    std::deque<int32_t> choices;    // empty: cancel
    std::vector<std::string> prompts;
    std::vector<std::pair<int32_t, int>> notices;
    std::vector<int32_t> shown;

    explicit FakeClient(int n)
    {
        for (int i = 0; i < n; ++i) {
            sets.push_back(std::make_unique<d2DSet>());
            titles.emplace_back();
        }
    }
    // The prompt is recorded before the queue is looked at, so a cancelled question can still be
    // checked. Answers are used up front to back, one per question, and an empty queue gives -1.
    int32_t ChooseTargetSet(const char* prompt, int32_t, uint32_t) override
    {
        prompts.push_back(prompt);
        if (choices.empty())
            return -1;
        const int32_t c = choices.front();
        choices.pop_front();
        return c;
    }
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    // The client keeps ownership; once sets is cleared, every index gives null.
    d2DSet* Set(int32_t n) override { return n >= 0 && size_t(n) < sets.size() ? sets[n].get() : nullptr; }
    void NotifySetChange(int32_t n, int phase) override { notices.emplace_back(n, phase); }
    void ShowSet(int32_t n) override { shown.push_back(n); }
    // The index is not checked here. titles is separate from sets and keeps its entries when the
    // sets are cleared, so SetTitle still works for a deleted set.
    void SetSetName(int32_t n, const std::string& name) override { titles[n] = name; }
    std::string SetTitle(int32_t n) override { return titles[n]; }
    std::string SetComment(int32_t) override { return "C:\\daten\\mond.xdf"; }
};

// Members are built in declaration order: doc needs questions and observer, and exchange needs
// doc, client and questions, so exchange has to stay last.
struct Window {
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc{questions, &observer};
    FakeClient client;
    DataSetExchange exchange;
    explicit Window(int sets) : client(sets), exchange(doc, client, questions) { exchange.windowTitle = "Bild 1"; }
};

// Copies the element's raw bytes into a double, so the array must hold Double elements; the type
// is not checked.
double At(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    double v;
    __builtin_memcpy(&v, it.SetPos(x, y), sizeof v);
    return v;
}

} // namespace

TEST(DataSetExchange, EightBitExportPacksHighBytesAndTheBitmapUnpacksThem)
{
    Window w(2);
    w.doc.SetLocalImage(DocImage(2, 1, [](int, int) { return dRGB16Pixel(0x1234, 0x5678, 0x9ABC); }), false);
    w.doc.SetDescription("Mond");
    w.client.choices = {1};
    ASSERT_TRUE(w.exchange.ExportToDataSet(kExport8Bit));
    const d2DSet& set = *w.client.sets[1];
    ASSERT_EQ(set.Z.Rank(), 2);
    // The high bytes are red 0x12, green 0x56 and blue 0x9A. Red goes into the lowest byte and
    // blue into the third, giving 0x9A5612, stored as a double.
    EXPECT_EQ(At(set.Z, 0, 0), double(0x9A5612));
    // The axes follow the picture: one X element per column and one Y element per row, here 2 and
    // 1.
    EXPECT_EQ(set.X.GetDimSize(0), 2u);
    EXPECT_EQ(set.Y.GetDimSize(0), 1u);
    EXPECT_EQ(w.client.titles[1], "Mond");
    EXPECT_EQ(w.client.prompts[0], "In welchen Datensatz soll das Bild exportiert werden?");
    // Exactly one pair of notices, phase 0 before phase 1, both for the target set.
    EXPECT_EQ(w.client.notices, (std::vector<std::pair<int32_t, int>>{{1, 0}, {1, 1}}));
    EXPECT_EQ(w.client.shown, std::vector<int32_t>{1});

    const std::unique_ptr<Dib> dib = ArrayToDib24(set.Z);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Row(0)[0], 0x9A);  // blue
    EXPECT_EQ(dib->Row(0)[1], 0x56);  // green
    EXPECT_EQ(dib->Row(0)[2], 0x12);  // red
}

TEST(DataSetExchange, SixteenBitExportIsTheImageAndTheShownSetIntoItselfChangesNothing)
{
    Window w(4);
    const Arry image = DocImage(3, 2, [](int x, int y) { return dRGB16Pixel(uint16_t(x), uint16_t(y), 7); });
    w.client.sets[3]->Z.AssignCopy(image, ArryCopyMode::Reset);
    // An index passed in is used without a question; choices is still empty here, so a prompt
    // would have cancelled the call.
    ASSERT_TRUE(w.exchange.ChooseDataSetToShow(3));
    EXPECT_EQ(w.doc.GetImageArray(), &w.doc.Source().dataSetArray);
    // The target is now the set being shown. The export returns false and sends no change notice,
    // and the pixels must still match the source picture.
    w.client.choices = {3};
    EXPECT_FALSE(w.exchange.ExportToDataSet(0));
    EXPECT_TRUE(w.client.notices.empty());
    EXPECT_EQ(DocPixel(w.client.sets[3]->Z, 2, 1).Bits(), DocPixel(image, 2, 1).Bits());

    w.client.choices = {0};
    ASSERT_TRUE(w.exchange.ExportToDataSet(0));
    EXPECT_EQ(DocPixel(w.client.sets[0]->Z, 2, 1).Bits(), DocPixel(image, 2, 1).Bits());
}

TEST(DataSetExchange, SetWithOnlyATwoDimensionalYIsShownAndOthersAreRefused)
{
    Window w(2);
    w.client.sets[0]->Y.AssignCopy(GreyDocImage(4, 3, 100), ArryCopyMode::Reset);
    // A one-dimensional X of five values is all this set holds, so it offers nothing
    // two-dimensional to show.
    w.client.sets[1]->X.Init1D(ArryElemType::Double, 5);
    w.client.titles[0] = "";
    ASSERT_TRUE(w.exchange.ChooseDataSetToShow(0));
    EXPECT_EQ(w.doc.GetImageArray()->GetDimSize(0), 4u);
    EXPECT_EQ(w.doc.Source().dataSetIndex, 0);
    EXPECT_EQ(w.exchange.ShownDataSetName(), "mond.xdf") << "the file-name part of the comment";

    EXPECT_FALSE(w.exchange.ChooseDataSetToShow(1));
    ASSERT_EQ(w.questions.errors.size(), 1u);
    EXPECT_EQ(w.questions.errors[0], "Der ausgewählte Datensatz kann nicht als Bitmap angezeigt werden!");
    EXPECT_FALSE(w.exchange.ChooseDataSetToShow(-1)) << "cancelled";
    EXPECT_EQ(w.client.prompts.back(), "Welcher Datensatz soll als Bitmap angezeigt werden?");
}

TEST(DataSetExchange, DeletedShownSetLeavesTheImageWhole)
{
    Window w(1);
    w.client.sets[0]->Z.AssignCopy(GreyDocImage(5, 4, 321), ArryCopyMode::Reset);
    ASSERT_TRUE(w.exchange.ShowDataSet(0));
    // Destroys the set objects themselves, so the pixel check and ComputeImage below need image
    // data that the document can still reach without the client.
    w.client.sets.clear();
    const Arry* image = w.doc.GetImageArray();
    ASSERT_TRUE(image);
    EXPECT_EQ(DocPixel(*image, 4, 3).Red(), 321);
    Arry computed;
    EXPECT_TRUE(w.doc.ComputeImage(&computed, 0));
    EXPECT_EQ(w.exchange.ShownDataSetName(), "");
}

TEST(DataSetExchange, MastersAndCurvesBothWaysWithTheirMessages)
{
    Window w(3);
    w.doc.SetLocalImage(GreyDocImage(4, 3, 1000), false);
    w.client.sets[1]->Z.AssignCopy(GreyDocImage(4, 3, 60), ArryCopyMode::Reset);
    ASSERT_TRUE(w.exchange.ImportMasterFromSet(kExportDark, 1));
    EXPECT_EQ(DocPixel(w.doc.Masters().dark.image, 0, 0).Red(), 60);
    EXPECT_EQ(w.doc.Masters().dark.description, "Master-Dark aus Datensatz 1");
    // Set 2 has not been filled yet, which is why it is refused as a flat. It becomes the target
    // of the dark export afterwards.
    EXPECT_FALSE(w.exchange.ImportMasterFromSet(kExportFlat, 2));
    EXPECT_EQ(w.questions.errors.back(), "Der ausgewählte Datensatz kann nicht als Master-Flat verwendet werden!");

    w.client.choices = {2};
    ASSERT_TRUE(w.exchange.ExportToDataSet(kExportDark));
    EXPECT_EQ(DocPixel(w.client.sets[2]->Z, 3, 2).Red(), 60);
    // The title comes from the description the master was given at its import.
    EXPECT_EQ(w.client.titles[2], "Master-Dark aus Datensatz 1");

    // Gradation curve out and back in.
    Arry x, y;
    x.Init1D(ArryElemType::Double, 2);
    y.Init1D(ArryElemType::Double, 2);
    // A falling curve: x runs 0, 65535 while y runs 65535, 0 through the reversed index. X and Y
    // differ at both points, so mixing them up would show.
    const double v[2] = {0, 65535};
    for (uint32_t i = 0; i < 2; ++i) {
        __builtin_memcpy(x.Elem1D(i), &v[i], 8);
        __builtin_memcpy(y.Elem1D(i), &v[1 - i], 8);
    }
    w.doc.View().ownParams.SetCurve(&x, &y);
    w.client.choices = {0};
    w.exchange.ExportGradationToSet();
    EXPECT_EQ(w.client.titles[0], "Gradation - Bild 1");
    EXPECT_EQ(w.client.sets[0]->Y.GetDouble1D(0), 65535.0);
    EXPECT_TRUE(w.client.sets[0]->Is2D());

    // A second window with its own document, so the curve found there can only have come from the
    // import.
    Window other(1);
    other.client.sets[0]->X.AssignCopy(w.client.sets[0]->X, ArryCopyMode::Reset);
    other.client.sets[0]->Y.AssignCopy(w.client.sets[0]->Y, ArryCopyMode::Reset);
    other.client.choices = {0};
    other.exchange.ImportGradationFromSet();
    EXPECT_TRUE(other.doc.View().ownParams.HasCurve());
    EXPECT_EQ(other.doc.View().ownParams.curve.Y.GetDouble1D(1), 0.0);
    // Three Y values against two X values no longer form a curve. The earlier import used up its
    // queued answer, so the choice is queued again.
    other.client.sets[0]->Y.Init1D(ArryElemType::Double, 3);
    other.client.choices = {0};
    other.exchange.ImportGradationFromSet();
    EXPECT_EQ(other.questions.errors.back(),
              "Der ausgewählte Datensatz kann nicht als Gradationskurve verwendet werden!");
}

}  // namespace ORV_UNITY_ID
