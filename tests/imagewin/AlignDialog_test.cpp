// The manual alignment dialog offscreen: Ctrl+M on a window with a list of
// generated frames opens "Ausrichten" with one or two rows of pictures (the
// screenshots go to build/tests/artefacts/), keys move the frame, Enter in an
// edit stays in the dialog, a double click shows the whole frame, and the
// buttons take a frame over and close.
#include "imagewin/AlignDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QTest>
#include <QListWidget>
#include <cstring>
#include <vector>

#include "ImageWindowOpen.h"
#include "imagedoc/AlignTextures.h"
#include "image/FitsWriter.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/XPictureWindow.h"
#include "platform/Controls.h"
#include "shell/PrivateMessages.h"
#include "stack/ImageList.h"
#include "support/ArtefactShot.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/HDragList.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 240, kH = 180;

// A grey FITS frame of the texture shifted by (dx, dy).
std::string WriteTextureFrame(const AlignTexture& tex, const std::string& name, double dx, double dy, int w = kW,
                              int h = kH)
{
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(std::lround(tex(x - dx, y - dy)));
    const std::string path = TestTempPath(name);
    EXPECT_EQ(WriteFitsPlanes(path.c_str(), w, h, 1, false, false, [&](int, void* samples) {
        std::memcpy(samples, pixels.data(), sizeof(uint16_t) * pixels.size());
    }, nullptr), nullptr);
    return path;
}

std::string Text(QWidget* dialog, int id)
{
    auto* label = dynamic_cast<QLabel*>(FindCtrl(dialog, id));
    return label ? label->text().toStdString() : std::string();
}

// The x of window 1's displacement text "x y ...".
int TextX(QWidget* dialog)
{
    const std::string text = Text(dialog, AlignDialog::kText1);
    return text.empty() ? -99999 : std::atoi(text.c_str());
}

class AlignDialogTest : public ImageWindowTest {
protected:
    AlignDialogTest() : ImageWindowTest(20402) {}
    void SetUp() override
    {
        client.resize(900, 700);
        client.show();
        AlignDialog::beepHook = [this] { ++beeps; };
    }
    void TearDown() override
    {
        EXPECT_FALSE(driver.TimedOut());
        AlignDialog::beepHook = [] { QApplication::beep(); };
    }

    // Frames 1 .. frames shifted by (2f, -f), or by (xShifts[f], 0) when
    // given; frame `larger` 40 x 20 pixels larger.
    BitmapView* Open(int frames, bool twoSections, int larger = -1, const std::vector<double>& xShifts = {})
    {
        ImageList list;
        for (int f = 0; f <= frames; ++f) {
            const int grow = f == larger ? 1 : 0;
            const double dx = xShifts.empty() ? 2.0 * f : xShifts[static_cast<size_t>(f)];
            const double dy = xShifts.empty() ? -1.0 * f : 0.0;
            list.SetEntry(f, WriteTextureFrame(tex, "manual_" + std::to_string(f) + ".fits", dx, dy, kW + 40 * grow,
                                               kH + 20 * grow));
            ImageListEntry e = GetDefaultEntry();
            e.Number = f;
            list.PutEntry(f, e);
        }
        list.Master_Index = 0;
        BitmapView* view = OpenImageWindow(client, counter, list.Name(0), 400, 300)->ImageView();
        ImageDocument& doc = view->Document();
        doc.List() = list;
        const SubFieldRange s1[2] = {AlignRange(30, 80), AlignRange(30, 60)};
        const SubFieldRange s2[2] = {AlignRange(140, 70), AlignRange(100, 60)};
        doc.Sections().Set(0, s1);
        if (twoSections)
            doc.Sections().Set(1, s2);
        ManualAlignSettings s = ManualAlignSettings::FromState(doc.Alignment().manualAlignState);
        s.options = 0;
        s.resolution = 2;
        s.ToState(doc.Alignment().manualAlignState);
        return view;
    }

    AlignTexture tex{kW, kH};
    int beeps = 0;
};

} // namespace

// Ctrl+M opens the dialog on the first frame; arrows move by one step of
// 1/4 pixel, Ctrl+Left by ten steps rounded down to whole pixels; Enter in
// "Pegel" stays in the dialog; "&Übernehmen" takes the frame over and
// shows the next; Alt+minus and Alt+plus walk the list; Esc ends the command.
TEST_F(AlignDialogTest, KeysMoveTheFrameAndButtonsTakeItOver)
{
    BitmapView* view = Open(2, false);
    bool acted = false;
    driver.Then([&](QWidget* d) {
        acted = true;
        EXPECT_EQ(d->windowTitle().toStdString().rfind("Ausrichten (2/3) - ", 0), 0u) << d->windowTitle().toStdString();
        ASSERT_NE(FindCtrl(d, AlignDialog::kTakeOver), nullptr);
        QWidget* second = FindCtrl(d, AlignDialog::kText2);
        EXPECT_TRUE(!second || !second->isVisible());
        SaveArtefactShot(d, "manual_align_one_window");
        const int x0 = TextX(d);
        QTest::keyClick(d, Qt::Key_Right);
        EXPECT_EQ(TextX(d), x0 + 64); // the text is minus the shift
        QTest::keyClick(d, Qt::Key_Left);
        QTest::keyClick(d, Qt::Key_Left, Qt::ControlModifier);
        EXPECT_EQ(TextX(d), x0 - 512); // 10 x 64 = 640, down to 2 pixels
        // Enter in a level edit steps the edit, not the dialog.
        QWidget* level = FindCtrl(d, AlignDialog::kLevel + 1);
        level->setFocus();
        QTest::keyClick(level, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowTitle().toStdString().rfind("Ausrichten (2/3)", 0), 0u);
        ModalDriver::ClickCtrl(d, AlignDialog::kTakeOver);
        EXPECT_EQ(d->windowTitle().toStdString().rfind("Ausrichten (3/3)", 0), 0u);
        // Alt with minus and plus show the row above and below.
        QTest::keyClick(d, Qt::Key_Minus, Qt::AltModifier);
        EXPECT_EQ(d->windowTitle().toStdString().rfind("Ausrichten (2/3)", 0), 0u);
        QTest::keyClick(d, Qt::Key_Plus, Qt::AltModifier);
        EXPECT_EQ(d->windowTitle().toStdString().rfind("Ausrichten (3/3)", 0), 0u);
        // Esc closes; the shown frame, not taken over, stays as it was.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    view->HandleCommand(CM_ALIGNMANUAL, 0, nullptr);
    EXPECT_TRUE(acted);
    const ImageListEntry taken = view->Document().List().GetEntry(1);
    EXPECT_TRUE(taken.IsMarked());
    EXPECT_NE(taken.Mismatch, 0);
    EXPECT_FALSE(view->Document().List().GetEntry(2).IsMarked());
    EXPECT_EQ(view->Document().List().AlignPosition, 1);
}

// Two sections give two rows; a search with "&o" moves the frame onto its
// shift; a double click on the difference picture shows the whole frame.
TEST_F(AlignDialogTest, TwoWindowsSearchAndWholeView)
{
    BitmapView* view = Open(1, true);
    driver.Then([&](QWidget* d) {
        ASSERT_NE(FindCtrl(d, AlignDialog::kText2), nullptr);
        EXPECT_TRUE(FindCtrl(d, AlignDialog::kText2)->isVisible());
        auto* dialog = dynamic_cast<AlignDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->Alignment().Comparison().WindowCount(), 2);
        dialog->Alignment().settings.searchRadius = 3;
        ModalDriver::ClickCtrl(d, AlignDialog::kSearch);
        ImageListEntry e;
        dialog->Alignment().Comparison().StoreEntry(e);
        EXPECT_EQ(std::fabs(e.X), 2 * 256.0f);
        EXPECT_EQ(std::fabs(e.Y), 1 * 256.0f);
        SaveArtefactShot(d, "manual_align_two_windows");
        SendMessageTo(d, UM_ALIGNDRAG, 0x22, 0);
        EXPECT_TRUE(dialog->Alignment().Comparison().Window(0).wholeView);
        SaveArtefactShot(d, "manual_align_whole_view");
        ModalDriver::ClickCtrl(d, AlignDialog::kClose);
    });
    view->HandleCommand(CM_ALIGNMANUAL, 0, nullptr);
}

// Choosing a master of another size in the list closes the dialog with
// result code 2, and the command opens it again on the new master.
TEST_F(AlignDialogTest, MasterOfAnotherSizeReopensTheDialog)
{
    BitmapView* view = Open(2, false, 2);
    int opened = 0;
    driver.Then([&](QWidget* d) {
        ++opened;
        SendMessageTo(d, AlignDialog::kList, 1, 2);
    });
    driver.Then([&](QWidget* d) {
        ++opened;
        auto* dialog = dynamic_cast<AlignDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Alignment().List().Master_Index, 2);
        int32_t ext[2] = {0, 0};
        dialog->Alignment().Master().GetExtents(ext);
        EXPECT_EQ(ext[0], kW + 40);
        ModalDriver::ClickCtrl(d, AlignDialog::kClose);
    });
    view->HandleCommand(CM_ALIGNMANUAL, 0, nullptr);
    EXPECT_EQ(opened, 2);
}

// Rows dragged in the list box reorder the image list: a press shows the
// pressed row's frame, the drop gives it the number of the row it lands
// on, stepping on follows the new order, and the master keeps its entry
// and its mark wherever its row goes; closing stores the new position.
TEST_F(AlignDialogTest, DraggedRowsReorderTheList)
{
    BitmapView* view = Open(3, false);
    driver.Then([&](QWidget* d) {
        auto* dialog = dynamic_cast<AlignDialog*>(d);
        auto* list = dynamic_cast<HDragList*>(FindCtrl(d, AlignDialog::kList));
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 4);
        const auto drag = [&](int from, int to) {
            const auto at = [&](int row) {
                const QRect r = list->visualItemRect(list->item(row));
                return QPoint(list->viewport()->width() - 20, r.center().y());
            };
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at(from));
            QTest::mouseMove(list->viewport(), at(to));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at(to));
        };
        const auto title = [&] { return d->windowTitle().toStdString(); };
        const auto rowFile = [&](int row) { return list->item(row)->text().toStdString(); };

        // The last row (frame 3) onto row 1: frames 3, 1, 2 get numbers 1, 2, 3.
        drag(3, 1);
        const ImageList& images = dialog->Alignment().List();
        EXPECT_EQ(images.GetEntry(3).Number, 1);
        EXPECT_EQ(images.GetEntry(1).Number, 2);
        EXPECT_EQ(images.GetEntry(2).Number, 3);
        EXPECT_EQ(dialog->Alignment().ShownEntry(), 3);
        EXPECT_EQ(title().rfind("Ausrichten (2/4) - ", 0), 0u) << title();
        EXPECT_NE(title().find("manual_3"), std::string::npos) << title();
        EXPECT_NE(rowFile(1).find("manual_3"), std::string::npos) << rowFile(1);
        EXPECT_EQ(list->currentRow(), 1);
        // Taking it over steps to the next number: frame 1.
        ModalDriver::ClickCtrl(d, AlignDialog::kTakeOver);
        EXPECT_TRUE(images.GetEntry(3).IsMarked());
        EXPECT_EQ(dialog->Alignment().ShownEntry(), 1);
        EXPECT_EQ(title().rfind("Ausrichten (3/4) - ", 0), 0u) << title();

        // The master's row to the bottom: the master stays on its entry.
        drag(0, 3);
        EXPECT_EQ(images.Master_Index, 0);
        EXPECT_EQ(images.GetMasterNumber(), 3);
        EXPECT_TRUE(list->RowData(3) & DLR_SPECIAL);
        EXPECT_NE(rowFile(3).find("manual_0"), std::string::npos) << rowFile(3);
        // The press showed the master; its title has the master's new number.
        EXPECT_EQ(dialog->Alignment().ListPosition(), -2);
        EXPECT_EQ(title().rfind("Ausrichten (4/4) - ", 0), 0u) << title();
        EXPECT_EQ(list->currentRow(), 3);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    view->HandleCommand(CM_ALIGNMANUAL, 0, nullptr);
    EXPECT_EQ(view->Document().List().GetEntry(0).Number, 3);
    EXPECT_EQ(view->Document().List().AlignPosition, 2);
}

// In whole view a click on picture 2 centres the section on the frame
// point under the mouse and ends the whole view.
TEST_F(AlignDialogTest, WholeViewClickCentresTheSection)
{
    BitmapView* view = Open(1, false);
    driver.Then([&](QWidget* d) {
        auto* dialog = dynamic_cast<AlignDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        ImageComparison& cmp = dialog->Alignment().Comparison();
        auto* picture = d->findChild<XPictureWindow*>(QStringLiteral("picture020"));
        ASSERT_NE(picture, nullptr);
        const double fractions[][2] = {{0.25, 0.3}, {0.7, 0.6}, {0.5, 0.5}};
        for (const auto& f : fractions) {
            SendMessageTo(d, UM_ALIGNDRAG, 0x22, 0);
            ASSERT_TRUE(cmp.Window(0).wholeView);
            const QPoint at(static_cast<int>(f[0] * picture->width()), static_cast<int>(f[1] * picture->height()));
            QTest::mouseClick(picture, Qt::LeftButton, {}, at);
            const AlignWindow& w = cmp.Window(0);
            const double x = (at.x() + 0.5) * cmp.Frame().width / picture->width();
            const double y = (at.y() + 0.5) * cmp.Frame().height / picture->height();
            // Rounded to the resolution of 1/4 pixel.
            EXPECT_NEAR(w.current[0], (x - w.width / 2.0) * 256.0, 32.0) << f[0];
            EXPECT_NEAR(w.current[1], (y - w.height / 2.0) * 256.0, 32.0) << f[1];
            EXPECT_FALSE(w.wholeView);
        }
        ModalDriver::ClickCtrl(d, AlignDialog::kClose);
    });
    view->HandleCommand(CM_ALIGNMANUAL, 0, nullptr);
}

// "Vo&rschau" shows the dialog's frame in the image window and follows the
// dialog from frame to frame; unchecked, the window shows its own image.
TEST_F(AlignDialogTest, PreviewShowsTheListFrameInTheWindow)
{
    BitmapView* view = Open(2, false);
    ImageDocument& doc = view->Document();
    driver.Then([&](QWidget* d) {
        auto* box = dynamic_cast<QCheckBox*>(FindCtrl(d, AlignDialog::kPreview));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(doc.Browser().shownEntry, -1);
        box->click();
        EXPECT_TRUE(doc.Source().listImageShown);
        EXPECT_EQ(doc.Browser().shownEntry, 1);
        ModalDriver::ClickCtrl(d, AlignDialog::kTakeOver);
        EXPECT_EQ(doc.Browser().shownEntry, 2);
        QTest::keyClick(d, Qt::Key_Minus, Qt::AltModifier);
        EXPECT_EQ(doc.Browser().shownEntry, 1);
        box->click();
        EXPECT_EQ(doc.Browser().shownEntry, -1);
        EXPECT_FALSE(doc.Source().listImageShown);
        ModalDriver::ClickCtrl(d, AlignDialog::kClose);
    });
    view->HandleCommand(CM_ALIGNMANUAL, 0, nullptr);
}

// Both limit runs go on by the dialog's own timer: frames 1 .. 3 equal the
// master and are taken over marked; frame 4, 3 pixels off, compares worse
// and ends the run with one exclamation sound, not taken over.
TEST_F(AlignDialogTest, LimitRunsGoOnByTheTimerUntilAWorseFrame)
{
    for (const int button : {int(AlignDialog::kAutoLimit), int(AlignDialog::kLimitRun)}) {
        SCOPED_TRACE(button);
        beeps = 0;
        BitmapView* view = Open(4, false, -1, {0.0, 0.0, 0.0, 0.0, 3.0});
        ImageDocument& doc = view->Document();
        ManualAlignSettings s = ManualAlignSettings::FromState(doc.Alignment().manualAlignState);
        s.method = 1;
        s.limit = 0.0;
        s.stopAbove = 0;
        s.ToState(doc.Alignment().manualAlignState);
        driver.Then([&](QWidget* d) {
            auto* dialog = dynamic_cast<AlignDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            ManualAlignment& ma = dialog->Alignment();
            ModalDriver::ClickCtrl(d, button);
            EXPECT_TRUE(QTest::qWaitFor([&] { return ma.RunState() == ManualAlignment::RunOff; }, 30000));
            EXPECT_EQ(beeps, 1);
            EXPECT_EQ(ma.ShownEntry(), 4);
            auto* run = dynamic_cast<QAbstractButton*>(FindCtrl(d, AlignDialog::kLimitRun));
            ASSERT_NE(run, nullptr);
            EXPECT_EQ(run->text().toStdString(), "     ... bis &Limit:");
            ModalDriver::ClickCtrl(d, AlignDialog::kClose);
        });
        view->HandleCommand(CM_ALIGNMANUAL, 0, nullptr);
        const ImageList& list = doc.List();
        for (int32_t p = 1; p <= 3; ++p)
            EXPECT_TRUE(list.GetEntry(p).IsMarked()) << p;
        EXPECT_FALSE(list.GetEntry(4).IsMarked());
        EXPECT_EQ(list.GetEntry(4).Mismatch, 0);
    }
}

}  // namespace ORV_UNITY_ID
