/*
 * Drives image windows from the outside and checks what they show and keep: lists read from a text
 * file, files dropped or chosen, sections, copies, and the export and import of a list. Small FITS
 * frames with a bright block at a known place let a screenshot tell which frame is on display. The
 * fixture registers itself as the factory for image windows, so a window that opens another one
 * gets it from the same helper as the tests. Dialogs are modal, so the driver's steps and the
 * prompts' answers have to be queued before the call that opens them.
 */
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>
#include <QDropEvent>
#include <cstdint>
#include <string>
#include <vector>

#include "calib/MasterImages.h"
#include "image/FitsWriter.h"
#include "imagewin/BitmapFrame.h"
#include "shell/WindowFactory.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "stack/ImageListFile.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Large enough that the blocks of five frames, centred at x 30 to 110 and y 40 to 60, lie fully
// inside the picture.
constexpr int kW = 160, kH = 120;

// Frame i of a series: a dim sky with a bright 6 x 6 block that drifts 20
// pixels to the right from frame to frame (x counted from the left, y from
// the top of the picture).
QPoint BlockCentre(int i)
{
    return QPoint(30 + 20 * i, 40 + 5 * i);
}

// Writes frame i to a fixed name and returns the path. Calling it again for the same i writes the
// same content to the same path, so tests may call it wherever they need the file.
std::string WriteFrame(int i)
{
    const std::string path = TestTempPath("serie_" + std::to_string(i) + ".fits");
    const QPoint c = BlockCentre(i);
    const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false,
                                        [&](int, void* samples) {
                                            auto* out = static_cast<uint16_t*>(samples);
                                            // FITS rows run from the bottom of the picture.
                                            for (int y = 0; y < kH; ++y)
                                                for (int x = 0; x < kW; ++x) {
                                                    // Turns the file's row into a picture row: y = 0,
                                                    // the first row written, is picture row 119, the
                                                    // lowest. Without this the blocks would appear
                                                    // mirrored from top to bottom.
                                                    const int top = kH - 1 - y;
                                                    // A distance of up to 3 to either side of the
                                                    // centre: for frame 0 these are the columns 27 to 33
                                                    // and the picture rows 37 to 43.
                                                    const bool block = std::abs(x - c.x()) <= 3 &&
                                                                       std::abs(top - c.y()) <= 3;
                                                    // The sky rises from 1000 at the left edge to 2590
                                                    // at the right, far below the block's 60000, so a
                                                    // fixed threshold in the screenshots can separate
                                                    // the two.
                                                    out[static_cast<size_t>(y) * kW + x] =
                                                        static_cast<uint16_t>(block ? 60000 : 1000 + 10 * x);
                                                }
                                        },
                                        "Serie");
    EXPECT_EQ(error, nullptr);
    return path;
}

Arry GreyImageForWindow()
{
    return GreyImage(8, 6, 3000);
}

// Sets up the MDI area, the scripted prompts and the factory for image windows. Open builds a
// complete window with its view and frame, both for the tests and for the factory.
class SelectionWindowTest : public testing::Test {
protected:
    SelectionWindowTest()
    {
        client.resize(900, 700);
        client.show();
        TheWindowFactory().Register(WK_IMAGE, [this](QWidget*, const WindowOpenRequest& request) -> DMDIChild* {
            return Open(request.dataSet, request.file);
        });
    }
    // The registered function captures this fixture, so it has to be removed before the fixture
    // goes. The destructor's body runs before the members are destroyed, so client still exists at
    // that point.
    ~SelectionWindowTest() override { TheWindowFactory().Register(WK_IMAGE, nullptr); }

    BitmapFrame* Open(int32_t dataSet = -1, const std::string& file = std::string())
    {
        auto* view = new BitmapView(&client, dataSet, file);
        auto* frame = new BitmapFrame(&client, &counter, view);
        frame->SetupWindow();
        frame->CreateInLayer(400, 320, -1);
        // Lets Qt deliver the pending show and layout events, so that a test finds the window in
        // its final size.
        QApplication::processEvents();
        return frame;
    }

    static std::string WriteList(int frames)
    {
        ImageList list;
        for (int i = 0; i < frames; ++i)
            list.AddStrings(WriteFrame(i).c_str(), 1);
        // The first frame is the master, which is the picture the window returns to after a
        // preview.
        list.Master_Index = 0;
        const std::string path = TestTempPath("serie.txt");
        EXPECT_EQ(ExportImageList(path, list, ImageListFileSettings{}), nullptr);
        return path;
    }

    // qGray runs from 0 to 255. The point must lie inside the screenshot and be in its
    // coordinates, so callers subtract the scroll origin from a picture position first.
    static bool Bright(const QImage& shot, QPoint p) { return qGray(shot.pixel(p)) > 200; }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    // Declared after the prompts and therefore destroyed before them, so windows that close with
    // the area still find the scripted answers in place.
    QMdiArea client;
    int32_t counter = 20302;
};

TEST_F(SelectionWindowTest, AListOfFiveFramesIsSteppedThroughAndShownWithASection)
{
    BitmapFrame* frame = Open();
    BitmapView* view = frame->ImageView();
    ImageDocument& doc = view->Document();
    ASSERT_EQ(view->OpenImagePath(WriteList(5)), 1) << "a text file is read as image list";
    EXPECT_TRUE(prompts.Boxes().empty());
    ASSERT_EQ(doc.List().Count(), 5);
    EXPECT_TRUE(doc.IsImageListActive());
    // Kept for comparison, since each preview replaces the title and EndListImage has to restore
    // it.
    const std::string title = frame->windowTitle().toStdString();

    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(doc.ShowListImage(i, ImageDocument::ShowByPosition | ImageDocument::ShowAlways)) << i;
        const QImage shot = view->viewport()->grab().toImage();
        const QPoint origin = view->ScrollOrigin();
        EXPECT_TRUE(Bright(shot, BlockCentre(i) - origin)) << "frame " << i;
        // Picks a frame two or three steps away, for example 2 for frame 0 and 0 for frame 3. The
        // blocks are then at least 40 pixels apart and can't overlap, so a dark spot there proves
        // that the other frame isn't shown.
        const int other = (i + 2) % 5;
        EXPECT_FALSE(Bright(shot, BlockCentre(other) - origin)) << "frame " << i << " shows " << other;
        const std::string name = doc.List().Name(i);
        EXPECT_EQ(frame->windowTitle().toStdString(),
                  std::to_string(i + 1) + ": " + name.substr(name.rfind('/') + 1) + " [Vorschau]");
    }
    ASSERT_TRUE(doc.EndListImage());
    EXPECT_EQ(frame->windowTitle().toStdString(), title);
    // After the preview the master is back on screen, recognised by the block of frame 0.
    EXPECT_TRUE(Bright(view->viewport()->grab().toImage(), BlockCentre(0) - view->ScrollOrigin()));

    // Section 3 around the master's block, marked on the picture.
    const QPoint c = BlockCentre(0);
    // Section rows count from the bottom of the picture. The block's centre at picture row 40 is
    // row 79 from below, so the section starts at 79 - 12 = 67 and covers 67 to 91; in x it covers
    // 15 to 44. The block lies in the middle of both.
    const SubFieldRange section[2] = {{static_cast<uint32_t>(c.x() - 15), 30, 1},
                                      {static_cast<uint32_t>(kH - 1 - c.y() - 12), 25, 1}};
    doc.Sections().Set(2, section);
    view->viewport()->update();
    QApplication::processEvents();
    const QImage shot = frame->grab().toImage();
    // The mark's top edge lies height - (y start + count) rows below the top
    // of the picture; the dotted line brightens the dark sky there.
    const QPoint at = view->viewport()->mapTo(frame, QPoint(0, 0)) - view->ScrollOrigin();
    // With the values above this is picture row 120 - (67 + 25) = 28, shifted by the place of the
    // viewport within the frame, because the screenshot is of the whole frame.
    const int top = at.y() + kH - static_cast<int>(section[1].start + section[1].count);
    int marked = 0;
    for (int x = 0; x < 30; ++x)
        marked += Bright(shot, QPoint(at.x() + static_cast<int>(section[0].start) + x, top)) ? 1 : 0;
    // The line is dotted, so only some of the 30 pixels along the edge are bright. The limit asks
    // for enough of them to rule out a stray pixel.
    EXPECT_GE(marked, 8) << "a dotted line along the section's top edge";
    // Four rows below the edge, at x = 25, is plain sky: left of the block and above it. A bright
    // pixel here would mean that the section is filled and not just outlined.
    EXPECT_FALSE(Bright(shot, QPoint(at.x() + static_cast<int>(section[0].start) + 10, top + 4)));
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + "/image_list_frames_section.png"));
}

TEST_F(SelectionWindowTest, AnUnreadableEntryLeavesAnEmptyWindowAndNamesTheFile)
{
    BitmapFrame* frame = Open();
    ImageDocument& doc = frame->ImageView()->Document();
    const std::string missing = TestTempPath("fehlt.fits");
    // The name is added to the list without the file being there; the failure comes up when the
    // master is to be shown.
    doc.List().AddStrings(missing.c_str(), 1);
    doc.SetListMaster(0);
    EXPECT_FALSE(doc.ShowMasterImage(true));
    EXPECT_EQ(doc.GetImageArray(), nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
    // The box has to start with the full path, so that the user sees which entry of a list could
    // not be read. What follows is the reason and is not fixed here.
    EXPECT_EQ(prompts.Boxes()[0].text.rfind(missing + " :\n\n", 0), 0u);
}

TEST_F(SelectionWindowTest, NoNewWindowLeavesTheSourceUnchanged)
{
    BitmapFrame* frame = Open();
    BitmapView* view = frame->ImageView();
    ImageDocument& doc = view->Document();
    doc.SetLocalImage(GreyImageForWindow(), false);
    doc.SetDescription("Quelle");
    // Replaces the fixture's registration, so that a request for a new window gets none. The
    // destructor's own call later just clears it again.
    TheWindowFactory().Register(WK_IMAGE, nullptr);
    EXPECT_EQ(view->OpenArrayWindow(GreyImageForWindow(), "Ergebnis", nullptr), nullptr);
    EXPECT_EQ(view->OpenCopyWindow(nullptr), nullptr);
    // One box for each of the two failed calls; both return null and leave it to the user to read
    // why.
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Kann keine neue Bildbearbeitung erzeugen!");
    EXPECT_EQ(doc.CurrentDescription(), "Quelle");
    // The window still shows its own image at its own address, so the failed attempts have neither
    // moved nor replaced it.
    EXPECT_EQ(doc.GetImageArray(), &doc.LocalImage());
    EXPECT_EQ(client.subWindowList().size(), 1);
}

TEST_F(SelectionWindowTest, ACopyWindowTakesTheWholeStateAndIsModified)
{
    BitmapFrame* frame = Open();
    BitmapView* view = frame->ImageView();
    ImageDocument& doc = view->Document();
    doc.SetLocalImage(GreyImageForWindow(), false);
    doc.SetDescription("Summe");
    doc.Masters().dark.image = GreyImageForWindow();
    const SubFieldRange section[2] = {{2, 4, 1}, {1, 3, 1}};
    // Columns 2 to 5 and rows 1 to 3, inside the 8 x 6 image. Making the section active lets the
    // test check that the selection is copied along with the range.
    doc.Sections().Set(1, section);
    doc.Sections().SetActive(1);
    BitmapView* copy = view->OpenCopyWindow(nullptr);
    ASSERT_NE(copy, nullptr);
    ImageDocument& c = copy->Document();
    EXPECT_EQ(c.CurrentDescription(), "Summe");
    ASSERT_NE(c.GetImageArray(), nullptr);
    // Different data addresses show that the copy owns its pixels, so a change in one window can't
    // reach the other.
    EXPECT_NE(c.GetImageArray()->Data(), doc.GetImageArray()->Data());
    EXPECT_TRUE(c.Masters().dark.HasImage());
    EXPECT_EQ(c.Sections().ActiveNumber(), 1);
    EXPECT_TRUE(copy->Frame()->StateRequest(-1)) << "the copy is marked modified";
    // The copy is not tied to a processing file, so it doesn't pass for the source's saved state.
    EXPECT_FALSE(c.Source().processingFileNamed);
    EXPECT_EQ(client.subWindowList().size(), 2);
}

TEST_F(SelectionWindowTest, TwoDroppedFilesOpenTheDialogForSeveralFiles)
{
    BitmapFrame* frame = Open();
    BitmapView* view = frame->ImageView();
    DropRequest drop;
    drop.items = {WriteFrame(0), WriteFrame(1)};
    ModalDriver driver;
    // Both steps are queued before HandleDrop, which returns only after the two dialogs have
    // closed.
    driver.Then([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Bilder laden:");
        EXPECT_EQ(FindCtrl(dialog, 19266), nullptr) << "the master buttons are for one file";
        auto* light = qobject_cast<QAbstractButton*>(FindCtrl(dialog, 19262));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->text().toStdString(), "Als &Light-Frames laden");
        ASSERT_NE(FindCtrl(dialog, 19273), nullptr);
        EXPECT_FALSE(FindCtrl(dialog, 19273)->isEnabled()) << "no list to overwrite";
        ModalDriver::ClickCtrl(dialog, 19262);
    });
    // The first image of the empty window opens the format settings.
    driver.Then([](QWidget* dialog) {
        EXPECT_NE(FindCtrl(dialog, 18557), nullptr) << "the settings dialog with its histogram";
        ModalDriver::ClickCtrl(dialog, IDCANCEL);
    });
    EXPECT_TRUE(view->HandleDrop(drop));
    EXPECT_FALSE(driver.TimedOut());
    ImageDocument& doc = view->Document();
    EXPECT_EQ(doc.List().Count(), 2);
    // The first of the two files becomes the master, and the width checked below shows that it was
    // loaded as well.
    EXPECT_EQ(doc.List().Master_Index, 0);
    ASSERT_NE(doc.GetImageArray(), nullptr);
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), static_cast<uint32_t>(kW));
}

// Sends real Qt events to the viewport, where the test before calls HandleDrop itself. This covers
// the way from the event's data and keys to the same dialog.
TEST_F(SelectionWindowTest, FilesDroppedOnTheViewAreRoutedWithTheKeysOfTheDrop)
{
    BitmapFrame* frame = Open();
    BitmapView* view = frame->ImageView();
    ASSERT_TRUE(view->viewport()->acceptDrops());
    // The events carry just a pointer to this object, so it has to stay alive until the drop has
    // been handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(WriteFrame(0))),
                  QUrl::fromLocalFile(QString::fromStdString(WriteFrame(1)))});
    ModalDriver driver;
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, 19263); });
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, IDCANCEL); });
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), 2) << "the drop's dialog, then the format settings";
    EXPECT_EQ(view->Document().List().Count(), 2) << "added as light frames";
    EXPECT_TRUE(view->Document().IsImageListActive());
    // A second drop must be possible once the dialogs have closed, so the viewport has to be
    // accepting drops again by then.
    EXPECT_TRUE(view->viewport()->acceptDrops()) << "drops are taken again afterwards";
}

TEST_F(SelectionWindowTest, FilesChosenInADirectoryBecomeTheListWithoutLoading)
{
    BitmapView* view = Open()->ImageView();
    const std::string a = WriteFrame(3);
    // No file has been queued yet, so the file question counts as cancelled and the result is 0.
    // With two files queued, the result is their number.
    EXPECT_EQ(view->SelectImages(""), 0) << "cancelled";
    prompts.QueueFiles({a, WriteFrame(4)});
    EXPECT_EQ(view->SelectImages("/tmp"), 2);
    EXPECT_EQ(prompts.FileQuestions().back().question.folder, "/tmp");
    EXPECT_TRUE(view->Document().IsImageListActive());
    EXPECT_EQ(view->Document().GetImageArray(), nullptr) << "no image is loaded";
}

// Follows a list through its life in two windows: chosen and exported in the first, imported twice
// and switched off in the second. The exported file links the two halves, so the order of the
// steps matters.
TEST_F(SelectionWindowTest, ListCommandsWriteAndReadTheListFile)
{
    BitmapFrame* frame = Open();
    BitmapView* view = frame->ImageView();
    ImageDocument& doc = view->Document();
    const std::vector<std::string> frames = {WriteFrame(0), WriteFrame(1), WriteFrame(2)};

    // Nothing is queued at this point, which stands for a cancelled dialog. The files are queued
    // only afterwards for the same command.
    view->HandleCommand(CM_SELECTIMAGES, 0, nullptr);
    EXPECT_EQ(doc.List().Count(), 0) << "the cancelled dialog changes nothing";
    prompts.QueueFiles(frames);
    // The first images of the empty window open the format settings.
    ModalDriver driver;
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, IDCANCEL); });
    view->HandleCommand(CM_SELECTIMAGES, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    ASSERT_EQ(doc.List().Count(), 3);
    EXPECT_EQ(doc.List().Master_Index, 0);
    ASSERT_NE(doc.GetImageArray(), nullptr) << "the first file is shown";
    EXPECT_EQ(prompts.FileQuestions().back().question.caption, "Bilder auswählen");

    const std::string listFile = TestTempPath("exportiert.txt");
    prompts.QueueFiles({listFile});
    view->HandleCommand(CM_LISTEXPORT, 0, nullptr);
    EXPECT_EQ(prompts.FileQuestions().back().question.caption, "Bilder-Liste exportieren (*.txt)");
    // The proposed name is the path of the first frame without its ending; the 5 characters cut
    // off are ".fits".
    EXPECT_EQ(prompts.FileQuestions().back().question.fileName, frames[0].substr(0, frames[0].size() - 5));

    BitmapView* other = Open()->ImageView();
    prompts.QueueFiles({listFile});
    other->HandleCommand(CM_LISTIMPORT, 0, nullptr);
    ImageDocument& read = other->Document();
    ASSERT_EQ(read.List().Count(), 3);
    // Names and order have to survive the way through the text file unchanged.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read.List().Name(i), frames[static_cast<size_t>(i)]);
    EXPECT_TRUE(read.IsImageListActive());
    ASSERT_NE(read.GetImageArray(), nullptr) << "the imported master is shown";

    // A second import asks whether the frames so far stay: Yes appends.
    prompts.QueueAnswer(IDYES);
    prompts.QueueFiles({listFile});
    other->HandleCommand(CM_LISTIMPORT, 0, nullptr);
    EXPECT_EQ(prompts.Boxes().back().text, "Sollen die bisher ausgewählten Bilder erhalten bleiben?");
    EXPECT_EQ(read.List().Count(), 6);
    // The appended entries continue the numbering: three old ones with 0 to 2, then 3 to 5, so the
    // last has 5 and not the 2 it had in the file.
    EXPECT_EQ(read.List().GetEntry(5).Number, 5);

    // Switches the list off again. The entries' picture stays on display, so the window isn't
    // emptied by the command.
    other->HandleCommand(CM_LISTUSE, 0, nullptr);
    EXPECT_FALSE(read.IsImageListActive());
    EXPECT_NE(read.GetImageArray(), nullptr) << "only the flag changes";
}

} // namespace

}  // namespace ORV_UNITY_ID
