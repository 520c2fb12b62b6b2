// The image window's distortion-template commands offscreen: their enablers
// and hints, copy then paste through the system clipboard, the apply
// question with its buttons and check box, and the error of an empty list.
#include "imagewin/DistortionController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <string>

#include "ImageWindowOpen.h"
#include "align/Trans.h"
#include "align/TransArray.h"
#include "imagedoc/DistortionTemplate.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntry.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/InputDescr.h"

namespace ORV_UNITY_ID {

namespace {

// Sends the distortion-template commands to a real image window and reads the outcome from the
// document, the clipboard and the recorded message boxes. Cubic supplies a known third-order
// transform that the tests build into a template and later compare by coefficient. The fixture
// opens windows and fills the frame list. Message boxes land in the inherited prompts, while the
// apply question is a dialog answered by a step queued on driver. Such a step has to be queued
// before HandleCommand, which does not return until the dialog is closed.
TRANS Cubic()
{
    TRANS t;
    t.order = 3;
    t.D = 1e-6, t.E = -2e-6, t.F = 3e-7, t.G = 4e-9, t.H = -5e-9;
    t.L = 6e-7, t.M = -7e-7, t.N = 8e-7, t.O = 9e-9, t.P = -1e-9;
    return t;
}

class DistortionWindow : public ImageWindowTest {
protected:
    DistortionWindow() : ImageWindowTest(20402) {}
    // A dialog that stayed open until the driver gave up fails the test here, even if the
    // expectations before it held.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    void SetUp() override
    {
        client.resize(600, 400);
        client.show();
    }

    // Called twice in one test, it gives a source and a target window over the shared client and
    // counter.
    BitmapView* Open()
    {
        BitmapView* view = OpenImageWindow(client, counter, "", 400, 300)->ImageView();
        return view;
    }

    static bool Enabled(BitmapView* view, int id)
    {
        CommandEnabler ce(id);
        view->EnableCommand(ce);
        return ce.enabled;
    }

    // A list of three frames, frame 2 aligned with the entry's transform.
    static void GiveList(ImageDocument& doc, int alignedOrder)
    {
        ImageList& list = doc.List();
        for (int p = 0; p < 3; ++p) {
            list.SetEntry(p, ("frame" + std::to_string(p) + ".fit").c_str());
            ImageListEntry e = GetDefaultEntry();
            e.Number = p;
            // With alignedOrder 0 this branch is skipped and the three entries keep the default
            // transform, as the apply test needs. With 3, frame 2 gets Cubic's coefficients and a
            // 3 px shift.
            if (p == 2 && alignedOrder > 0) {
                e.Trans = Cubic();
                e.Trans.order = alignedOrder;
                e.X = 3.0f;
            }
            list.PutEntry(p, e);
        }
        // Frame 0 is the master and the list is active; the apply command refuses an empty or
        // inactive list with a message.
        list.Master_Index = 0;
        list.Is_Active = true;
    }
};

} // namespace

TEST_F(DistortionWindow, EnablersFollowTheTemplateAndTheList)
{
    BitmapView* view = Open();
    ImageDocument& doc = view->Document();
    struct Row {
        int id;
        bool empty, withTemplate, withList;
    };
    // The columns are states reached one after another in the same window: fresh, template built,
    // list added. Copy and apply follow the template, the last two rows wait for the list with its
    // aligned frame, and paste and "from pairs" stay enabled throughout.
    const Row rows[] = {
        {CM_TEMPLATECOPY, false, true, true},     {CM_TEMPLATEPASTE, true, true, true},
        {CM_TEMPLATEAPPLY, false, true, true},    {CM_TEMPLATEFROMPAIRS, true, true, true},
        {CM_TEMPLATEFROMALIGN, false, false, true}, {CM_TEMPLATEREMOVE, false, false, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Enabled(view, r.id), r.empty) << r.id;
    doc.Distortion().Build(Cubic());
    for (const Row& r : rows)
        EXPECT_EQ(Enabled(view, r.id), r.withTemplate) << r.id;
    GiveList(doc, 3);
    for (const Row& r : rows)
        EXPECT_EQ(Enabled(view, r.id), r.withList) << r.id;
    EXPECT_STREQ(DistortionCommandHint(CM_TEMPLATECOPY),
                 "Vorlage für die Verzeichnungskorrektur als 2D-Datenfeld in die Zwischenablage kopieren");
    EXPECT_STREQ(DistortionCommandHint(CM_TEMPLATEREMOVE),
                 "Verzeichnungskorrekturvorlage aus der Bilderliste &entfernen");
    // An id outside the template commands gets a null hint, so a caller has to check the pointer
    // before using it.
    EXPECT_EQ(DistortionCommandHint(CM_ALIGN), nullptr);
}

TEST_F(DistortionWindow, CopyThenPasteThroughTheClipboard)
{
    BitmapView* from = Open();
    from->Document().Distortion().Build(Cubic());
    from->HandleCommand(CM_TEMPLATECOPY, 0, nullptr);
    BitmapView* to = Open();
    to->HandleCommand(CM_TEMPLATEPASTE, 0, nullptr);
    // Besides proving that the paste was silent, this makes the single box expected further down
    // belong to the failing paste.
    EXPECT_TRUE(prompts.Boxes().empty());
    ASSERT_TRUE(to->Document().Distortion().Has());
    TRANS t;
    t.FromDistortionTemplate(to->Document().Distortion().Array());
    // The order reads back as 4 although Cubic has 3, so single coefficients are compared instead
    // of the order. They must match exactly, without rounding on the way through the clipboard.
    EXPECT_EQ(t.order, 4);
    const TRANS c = Cubic();
    EXPECT_EQ(t.D, c.D);
    EXPECT_EQ(t.H, c.H);
    EXPECT_EQ(t.L, c.L);
    EXPECT_EQ(t.P, c.P);
    // A clipboard without a template: the message in the paste box.
    QApplication::clipboard()->setText("nichts");
    to->HandleCommand(CM_TEMPLATEPASTE, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text.find("Die Zwischenablage enthält keine Verzeichnungskorrekturvorlage!") !=
                  std::string::npos,
              true)
        << prompts.Boxes()[0].text;
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler beim Einfügen:");
}

TEST_F(DistortionWindow, ApplyAsksAndEntersTheTemplateWithoutAlignment)
{
    BitmapView* view = Open();
    ImageDocument& doc = view->Document();
    doc.Distortion().Build(Cubic());
    // No driver step is queued, because with the list still empty the command reports through a
    // message box instead of opening its question.
    view->HandleCommand(CM_TEMPLATEAPPLY, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Verzeichnungskorrektur anwenden:");
    EXPECT_NE(prompts.Boxes()[0].text.find("Die Bilderliste ist leer oder inaktiv!"), std::string::npos);

    GiveList(doc, 0);
    // "&Nur eintragen" with the master box cleared: the frames only.
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Verzeichnungskorrektur in die Bilderliste einarbeiten:");
        auto* option = FindCtrlAs<QAbstractButton>(d, IDC_INPUT_OPTION);
        ASSERT_NE(option, nullptr);
        EXPECT_TRUE(option->isChecked()) << "set at first";
        EXPECT_EQ(FindCtrl(d, IDC_BUTTON_FIRST)->property("text").toString().toStdString(), "&Mit Ausrichtung");
        option->setChecked(false);
        // The buttons count up from IDC_BUTTON_FIRST: +0 is "&Mit Ausrichtung", +1 enters the
        // template alone and +2 cancels.
        ModalDriver::ClickCtrl(d, IDC_BUTTON_FIRST + 1);
    });
    view->HandleCommand(CM_TEMPLATEAPPLY, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(doc.List().GetEntry(0).Trans.order, 0) << "the master stays unaligned";
    const TRANS entered = doc.List().GetEntry(1).Trans;
    EXPECT_EQ(entered.order, 4);
    EXPECT_EQ(entered.B, 1.0) << "an unaligned entry gets an identity linear part";
    EXPECT_EQ(entered.K, 1.0);
    EXPECT_EQ(doc.List().GetEntry(2).Trans.G, Cubic().G);
    // The box's state lasts: cleared now; "A&bbrechen" changes nothing.
    driver.Then([](QWidget* d) {
        EXPECT_FALSE(FindCtrlAs<QAbstractButton>(d, IDC_INPUT_OPTION)->isChecked());
        FindCtrlAs<QAbstractButton>(d, IDC_INPUT_OPTION)->setChecked(true);
        ModalDriver::ClickCtrl(d, IDC_BUTTON_FIRST + 2);
    });
    view->HandleCommand(CM_TEMPLATEAPPLY, 0, nullptr);
    EXPECT_EQ(doc.List().GetEntry(0).Trans.order, 0);
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDC_BUTTON_FIRST + 1); });
    view->HandleCommand(CM_TEMPLATEAPPLY, 0, nullptr);
    // This third dialog leaves the box untouched. Had the tick from the cancelled one been
    // remembered, the master would have received the template and its order would no longer be 0.
    EXPECT_EQ(doc.List().GetEntry(0).Trans.order, 0) << "a cancelled dialog keeps the box's old state";
}

}  // namespace ORV_UNITY_ID
