// The image window's data-set commands against a fake client: the raw
// export into a chosen set, showing a set and deleting it under the window,
// the macro menu posting its command files to the client, and the window's
// help topic.
#include "imagewin/DataSetController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>

#include <array>
#include <vector>

#include "ImageWindowOpen.h"
#include "base/Arr2DIter.h"
#include "calib/MasterImages.h"
#include "data/DDtIterator.h"
#include "data/DataSetStore.h"
#include "data/MoveRecord.h"
#include "data/d2DSet.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/DataSetExchange.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/PWindow.h"
#include "platform/MessagePayload.h"
#include "shell/PrivateMessages.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "ui/DListBox.h"
#include "ui/DialogMessages.h"

namespace ORV_UNITY_ID {

namespace {

// The tests drive a BitmapView through its command and message handlers, then read the outcome
// from its document, the fake sets or the messages the host window recorded. The fixture registers
// Sets as the global data-set client, so the commands reach it without being handed a pointer. A
// test fills a set and puts its index in choice before sending a command, because choice is the
// fake's ready answer when a target set is asked for.
class Client : public QMdiArea, public PWindow {
public:
    Client() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t, intptr_t lParam) override
    {
        if (msg == UM_RUNCMDFILE) {
            // A message without text is recorded under a placeholder, so it still counts and
            // building the string from a null pointer is avoided.
            const char* name = MessageText(lParam);
            files.push_back(name ? name : "(keine)");
        }
        return 0;
    }
    std::vector<std::string> files;
};

// Owns the sets and answers with them by index. The change and show notifications do nothing, so a
// window learns of a change only from the messages a test sends it.
class Sets : public DataSetClient {
public:
    std::vector<std::unique_ptr<d2DSet>> sets;
    int32_t choice = 0;
    explicit Sets(int n)
    {
        for (int i = 0; i < n; ++i)
            sets.push_back(std::make_unique<d2DSet>());
    }
    int32_t ChooseTargetSet(const char*, int32_t, uint32_t) override { return choice; }
    // Out-of-range numbers, negative ones included, give null, which is also what each lookup
    // returns once a test has cleared the vector.
    d2DSet* Set(int32_t n) override { return n >= 0 && size_t(n) < sets.size() ? sets[n].get() : nullptr; }
    void NotifySetChange(int32_t, int) override {}
    void ShowSet(int32_t) override {}
    void SetSetName(int32_t, const std::string&) override {}
    std::string SetTitle(int32_t) override { return "Satz"; }
    std::string SetComment(int32_t) override { return ""; }
};

class DataSetWindow : public testing::Test {
protected:
    DataSetWindow()
    {
        client.resize(640, 480);
        client.show();
        SetImageDataSetClient(&sets);
    }
    // The destructor body runs before the members are destroyed, so the global pointer is
    // withdrawn while sets still exists.
    ~DataSetWindow() override { SetImageDataSetClient(nullptr); }

    BitmapView* Open()
    {
        BitmapView* view = OpenImageWindow(client, counter, "", 320, 240)->ImageView();
        return view;
    }

    // Declared ahead of the scope that refers to it, so the scope ends first.
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    Client client;
    Sets sets{3};
    int32_t counter = 20302;
};

} // namespace

TEST_F(DataSetWindow, RawExportShowAndDeleteUnderTheWindow)
{
    BitmapView* view = Open();
    view->Document().SetLocalImage(GreyImage(6, 4, 1234), false);
    view->Redraw(true);
    sets.choice = 2;
    view->HandleCommand(CM_EXPORTRAW16, 0, nullptr);
    ASSERT_EQ(sets.sets[2]->Z.Rank(), 2);
    // Column 5, row 3 is the far corner of the 6 x 4 image, so a truncated or transposed export
    // would not pass.
    EXPECT_EQ(PixelAt(sets.sets[2]->Z, 5, 3).Red(), 1234);

    BitmapView* other = Open();
    sets.choice = 2;
    other->HandleCommand(CM_USEDATASET, 0, nullptr);
    ASSERT_TRUE(other->Document().GetImageArray());
    EXPECT_EQ(other->Document().Source().dataSetIndex, 2);
    // Destroys the set the second window is showing. The redraw and the grab then force a paint,
    // and the pixel must still read 1234 without the set.
    sets.sets.clear();
    other->Redraw(true);
    other->viewport()->grab();
    EXPECT_EQ(PixelAt(*other->Document().GetImageArray(), 0, 0).Red(), 1234);
}

// A chosen set's values give the data kind it is shown by: small values
// (the guide's 0, 85, 170, 255) as grey 8.8, large ones as 8-bit colour
// values R + 256 G + 65536 B, packed pixels as 16-bit colour.
TEST_F(DataSetWindow, AChosenSetIsShownByTheKindItsValuesSuggest)
{
    struct Case {
        std::vector<double> values;
        int kind;
        std::vector<std::array<int, 3>> shown;
    };
    double packed = 0;
    // The double serves here as raw storage for the packed channels; its numeric value is not
    // meant to be read as a grey level.
    dRGB16Pixel(1000, 2000, 3000).StoreTo(&packed);
    // Expected channels are 16-bit, so 8-bit values appear times 256: 85 gives 21760 and 255 gives
    // 65280. For 0x123456 the low byte 0x56 is red, giving 0x5600, then 0x34 green and 0x12 blue.
    const Case cases[] = {
        {{0, 85, 170, 255}, kKindGrey88, {{0, 0, 0}, {21760, 21760, 21760}, {43520, 43520, 43520}, {65280, 65280, 65280}}},
        {{0x123456, 0xFF, 0xFF00, 0xFF0000}, kKindRGB8, {{0x5600, 0x3400, 0x1200}, {0xFF00, 0, 0}, {0, 0xFF00, 0}, {0, 0, 0xFF00}}},
        {{packed, packed, packed, packed}, kKindRGB16, {{1000, 2000, 3000}, {1000, 2000, 3000}, {1000, 2000, 3000}, {1000, 2000, 3000}}},
    };
    for (const Case& c : cases) {
        // GreyImage supplies only the 2 x 2 shape and the cell storage; the loop overwrites all
        // four cells with doubles. Index i maps to column i % 2 and row i / 2, so i = 2 is column
        // 0, row 1, and the check below reads in the same order.
        Arry z = GreyImage(2, 2, 0);
        Arr2DIter it;
        it.Init(&z);
        for (int i = 0; i < 4; ++i)
            *reinterpret_cast<double*>(it.SetPos(uint32_t(i % 2), uint32_t(i / 2))) = c.values[size_t(i)];
        sets.sets[1]->Z.AssignCopy(z, ArryCopyMode::Reset);
        BitmapView* view = Open();
        sets.choice = 1;
        view->HandleCommand(CM_USEDATASET, 0, nullptr);
        // The mask leaves only the kind bits to compare; the second value is printed to tell which
        // case failed.
        EXPECT_EQ(view->Document().EffectiveFormat() & kFormatKindMask, c.kind) << c.values[1];
        Arry shown;
        ASSERT_TRUE(view->Document().CopyCurrentImage(shown, true, false));
        for (int i = 0; i < 4; ++i) {
            const dRGB16Pixel p = PixelAt(shown, i % 2, i / 2);
            EXPECT_EQ((std::array<int, 3>{p.Red(), p.Green(), p.Blue()}), c.shown[size_t(i)]) << c.values[size_t(i)];
        }
    }
}

TEST_F(DataSetWindow, RenumberingAndAChangeOfTheShownSetUpdateTheWindow)
{
    sets.sets[1]->Z.AssignCopy(GreyImage(4, 4, 100), ArryCopyMode::Reset);
    BitmapView* view = Open();
    sets.choice = 1;
    view->HandleCommand(CM_USEDATASET, 0, nullptr);
    ASSERT_EQ(view->Document().Source().dataSetIndex, 1);

    // Two sets inserted before it: set 1 is now set 3.
    MoveRecord insert;
    insert.from = 0;
    insert.to = -1;
    insert.count = 2;
    SendPayloadTo(view, UM_DATANOTIFY, 17, insert);
    EXPECT_EQ(view->Document().Source().dataSetIndex, 3);

    // Set 3 changed: the window shows its new array; other sets leave it alone.
    sets.sets.resize(4);
    // Growing the vector leaves null pointers in the new slots, and set 3 is dereferenced below.
    for (auto& s : sets.sets)
        if (!s)
            s = std::make_unique<d2DSet>();
    sets.sets[3]->Z.AssignCopy(GreyImage(4, 4, 700), ArryCopyMode::Reset);
    // This store carries only the changed flags for the queries; the pixels come from the fake
    // sets.
    DataSetStore store;
    ASSERT_TRUE(store.EnsureSet(4));
    store.GetSet(0)->flags |= CSF_Changed;
    DDtQuery other(&store, CSF_Changed);
    SendPayloadTo(view, UM_DATANOTIFY, 22, other);
    // Set 3 already holds 700 at this point, so still reading 100 proves that a change of set 0
    // triggers no reload.
    EXPECT_EQ(PixelAt(*view->Document().GetImageArray(), 1, 1).Red(), 100);
    // Set 0 stays flagged, so the window has to find its own number among several changed sets.
    store.GetSet(3)->flags |= CSF_Changed;
    DDtQuery changed(&store, CSF_Changed);
    SendPayloadTo(view, UM_DATANOTIFY, 22, changed);
    EXPECT_EQ(PixelAt(*view->Document().GetImageArray(), 1, 1).Red(), 700);
}

TEST_F(DataSetWindow, DroppedSetsAreShownOrRefusedWithTheirTexts)
{
    sets.sets[0]->Z.AssignCopy(GreyImage(3, 3, 555), ArryCopyMode::Reset);
    BitmapView* view = Open();
    EXPECT_EQ(SendMessageTo(view, UM_DROPSETS, 0, 0), 1);
    EXPECT_EQ(SendMessageTo(view, UM_DROPSETS, 5, 0), 8);
    SetDragRecord record;
    EXPECT_EQ(SendPayloadTo(view, UM_DROPSETS, 1, record), 1) << "no sets";
    record.keys.Add(0);
    // Set 1 has no image, but only the first key is used when the drop is accepted, so the result
    // is set 0 with its 555.
    record.keys.Add(1);
    record.code = 8;
    EXPECT_EQ(SendPayloadTo(view, UM_DROPSETS, 1, record), 8);
    record.code = 0;
    EXPECT_EQ(SendPayloadTo(view, UM_DROPSETS, 1, record), 1);
    EXPECT_EQ(PixelAt(*view->Document().GetImageArray(), 2, 2).Red(), 555);
    // Five drops have been sent by now and just two raised a box; the size must hold before the
    // boxes are indexed.
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Datensätze können nicht mit anderen Bildern verrechnet werden!");
    EXPECT_EQ(prompts.Boxes()[1].text,
              "Nur der erste Datensatz wurde verwendet: Bildbearbeitungen können nur einen Datensatz aufnehmen!");
    record.keys.Reset();
    record.keys.Add(2);
    EXPECT_EQ(SendPayloadTo(view, UM_DROPSETS, 1, record), 8) << "set 2 has no image";
}

TEST_F(DataSetWindow, WithoutClientTheCommandsAreDisabled)
{
    BitmapView* view = Open();
    // The client goes away after the window has opened, so the enable check must look at the
    // current client and not at one remembered from opening.
    SetImageDataSetClient(nullptr);
    for (int id : {CM_EXPORTIMAGE16, CM_USEDATASET, CM_IMPORTCURVE, CM_IMPORTDARK, CM_EXPORTFLAT8}) {
        // A fresh enabler for each id keeps one command's result from carrying over to the next.
        CommandEnabler ce(id);
        view->EnableCommand(ce);
        EXPECT_FALSE(ce.enabled) << id;
    }
}

TEST_F(DataSetWindow, MacrosPostTheirFilesAndHelpOpensTheTopic)
{
    BitmapView* view = Open();
    const struct {
        int id;
        const char* file;
    } macros[] = {{18471, "Bild-Lupe.qcm"}, {18485, "BadPixel.qcm"}, {18494, "(keine)"}, {18499, "Eckenmosaik.qcm"}};
    for (const auto& m : macros)
        view->HandleCommand(m.id, 0, nullptr);
    // The commands post their messages, so nothing reaches the client until the event loop runs;
    // the files must then arrive in the order the commands were given.
    QApplication::processEvents();
    ASSERT_EQ(client.files.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(client.files[i], macros[i].file);
    // This id lies between two macro ids used above yet has no file, so the lookup must cope with
    // gaps in the range.
    EXPECT_EQ(MacroCommandFile(18474), nullptr);

    RecordingHelpPort help;
    HelpScope helpScope(help);
    view->HandleCommand(CM_IMAGECONTEXTHELP, 0, nullptr);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, 7691);
}

}  // namespace ORV_UNITY_ID
