// The image window's image-processing files offscreen with scripted
// dialogs: a saved and a loaded file head the image windows' recent files,
// a record whose list files moved is moved to the folder of the loaded file
// and its master shown, reloading a saved image asks before an active list
// is replaced, a recent directory offers its files, and opening over
// changes asks first.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <filesystem>

#include "ImageWindowOpen.h"
#include "ListWindow.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/SaveDialog.h"
#include "imagewin/StarFieldFits.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "shell/ChildCommands.h"
#include "shell/RecentMenu.h"
#include "stack/ImageList.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::string TopRecentImage()
{
    std::string name;
    TheRecentMenus().FileMenu(RL_IMAGES).GetName(0, name);
    return name;
}

class ProcessingFileWindowTest : public ImageWindowTest {
protected:
    ProcessingFileWindowTest()
    {
        client.resize(800, 600);
        client.show();
    }
    BitmapFrame* Open(const std::string& file) { return OpenImageFrame(client, counter, file); }
    void SaveAs(BitmapView* view, const std::string& qim)
    {
        std::remove(qim.c_str());
        prompts.QueueFiles({qim}, 1);
        driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); }); // the description editor
        view->Frame()->HandleCommand(CM_SAVEPROCESSINGAS, 0, nullptr);
        ASSERT_FALSE(driver.TimedOut());
    }
    void Load(BitmapView* view, const std::string& qim)
    {
        prompts.QueueFiles({qim}, 1);
        view->Frame()->HandleCommand(CM_OPENPROCESSING, 0, nullptr);
    }
};

} // namespace

TEST_F(ProcessingFileWindowTest, SavedAndLoadedFilesHeadTheRecentImageFiles)
{
    const std::string star = TestTempPath("zuletzt.fits");
    ASSERT_EQ(WriteStarField(star, 30, 20, 5), nullptr);
    BitmapView* view = Open(star)->ImageView();
    const std::string qim = TestTempPath("zuletzt.qim");
    SaveAs(view, qim);
    EXPECT_EQ(TopRecentImage(), qim);

    TheRecentMenus().AddFile(RL_IMAGES, star);
    ASSERT_EQ(TopRecentImage(), star);
    BitmapView* other = Open("")->ImageView();
    Load(other, qim);
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(TopRecentImage(), qim);
    EXPECT_FALSE(other->Frame()->StateRequest(-1));
}

TEST_F(ProcessingFileWindowTest, AListFoundBesideTheLoadedFileMovesThereAndShowsItsMaster)
{
    namespace fs = std::filesystem;
    const fs::path before = TestTempPath("vorher"), after = TestTempPath("nachher");
    fs::create_directories(before);
    fs::create_directories(after);
    for (const char* name : {"m.fits", "b.fits"})
        ASSERT_EQ(WriteStarField((before / name).string(), 24, 16, 4), nullptr);
    // A window whose only image is its list's master.
    BitmapView* view = Open("")->ImageView();
    ImageList& list = view->Document().List();
    list.SetEntry(0, (before / "m.fits").string());
    list.SetEntry(1, (before / "b.fits").string());
    list.SetMaster(0);
    const std::string qim = (after / "sitzung.qim").string();
    SaveAs(view, qim);
    // The frames move beside the file.
    for (const char* name : {"m.fits", "b.fits"})
        fs::rename(before / name, after / name);

    BitmapView* other = Open("")->ImageView();
    prompts.Clear();
    prompts.QueueAnswer(IDYES);
    Load(other, qim);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("sie konnte aber im aktuellen Verzeichnis lokalisiert werden!"),
              std::string::npos);
    ASSERT_NE(other->OwnList(), nullptr);
    EXPECT_EQ(other->OwnList()->Name(0), (after / "m.fits").string());
    EXPECT_EQ(other->OwnList()->Name(1), (after / "b.fits").string());
    // The master is shown, and the moved list marks the window modified.
    EXPECT_EQ(other->Document().FileImage().name, (after / "m.fits").string());
    EXPECT_NE(other->Document().GetImageArray(), nullptr);
    EXPECT_TRUE(other->Frame()->StateRequest(-1));
}

TEST_F(ProcessingFileWindowTest, ReloadingTheSavedImageAsksBeforeAnActiveListIsReplaced)
{
    const std::string a = TestTempPath("liste-1.fits"), b = TestTempPath("liste-2.fits");
    ASSERT_EQ(WriteStarField(a, 24, 16, 4), nullptr);
    ASSERT_EQ(WriteStarField(b, 24, 16, 4), nullptr);
    BitmapView* view = Open(a)->ImageView();
    ImageList& list = view->Document().List();
    list.SetEntry(0, a);
    list.SetEntry(1, b);
    list.SetMaster(0);
    list.Is_Active = true;
    ASSERT_TRUE(view->Document().IsImageListActive());
    view->Frame()->StateRequest(1);
    const std::string out = TestTempPath("liste-neu.tif");
    std::remove(out.c_str());
    prompts.QueueFiles({out}, 1);
    prompts.QueueAnswer(IDCANCEL);
    driver.Then([](QWidget* w) {
        ModalDriver::ClickCtrl(w, 18974);
        ModalDriver::ClickCtrl(w, 18982); // reload
        ModalDriver::ClickCtrl(w, SaveDialog::kSaveButton);
    });
    view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
    ASSERT_FALSE(driver.TimedOut());
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Soll die aktuelle Bildbearbeitung vor dem Überschreiben der Bilderliste gespeichert werden?");
    EXPECT_TRUE(std::filesystem::exists(out));
    ASSERT_NE(view->OwnList(), nullptr);
    EXPECT_EQ(view->OwnList()->Count(), 2);
    EXPECT_EQ(view->OwnList()->Name(0), a);
}

// A recent directory offers its image-processing files after the save
// question; only a cancelled choice asks whether the folder becomes the
// image folder.
TEST_F(ProcessingFileWindowTest, RecentDirectoryOffersItsFilesAndAsksAboutTheFolderOnlyOnCancel)
{
    namespace fs = std::filesystem;
    const fs::path dir = TestTempPath("sitzungen");
    fs::create_directories(dir);
    const std::string star = (dir / "m31.fits").string();
    ASSERT_EQ(WriteStarField(star, 30, 20, 5), nullptr);
    const std::string qim = (dir / "m31.qim").string();
    SaveAs(Open(star)->ImageView(), qim);
    const uintptr_t recentDir = (CM_RECENTDIR_FIRST - CM_RECENTFILE_FIRST) + 256 * RL_IMAGES;
    for (const bool chosen : {false, true}) {
        BitmapView* other = Open("")->ImageView();
        other->Frame()->StateRequest(1);
        prompts.Clear();
        const size_t asked = prompts.FileQuestions().size();
        prompts.QueueAnswer(IDNO);  // no saving first
        if (chosen)
            prompts.QueueFiles({qim}, 1);
        else
            prompts.QueueAnswer(IDYES);  // the folder for the images
        EXPECT_EQ(other->OnOpenRecent(recentDir), 1);
        ASSERT_EQ(prompts.FileQuestions().size(), asked + 1);
        const FileQuestion& q = prompts.FileQuestions().back().question;
        EXPECT_EQ(q.caption, "Bildbearbeitungsdatei laden (*.qim)");
        EXPECT_EQ(q.folder, dir.string());
        EXPECT_EQ(q.filter, "Bildbearbeitungsdateien (*.qim)|*.qim|Datensätze (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|");
        ASSERT_EQ(prompts.Boxes().size(), chosen ? 1u : 2u);
        EXPECT_EQ(prompts.Boxes()[0].text,
                  "Soll die aktuelle Bildbearbeitung vor dem Öffnen einer Datei gespeichert werden?");
        EXPECT_EQ(other->Document().Source().processingFileNamed, chosen);
        if (chosen) {
            EXPECT_EQ(other->Document().Source().processingFile, qim);
            EXPECT_FALSE(other->Frame()->StateRequest(-1));
        } else {
            EXPECT_EQ(prompts.Boxes()[1].caption, "Verzeichnisauswahl");
            EXPECT_EQ(other->Settings().recentDir, dir.string());
        }
    }
}

// Opening while the window holds changes: the file it shows, chosen again
// from the recent files, is reopened only when the changes may be lost;
// "Bildbearbeitung laden" offers to save them first.
TEST_F(ProcessingFileWindowTest, OpeningOverChangesAsksTheRightQuestion)
{
    const std::string star = TestTempPath("erneut.fits");
    ASSERT_EQ(WriteStarField(star, 30, 20, 5), nullptr);
    const std::string qim = TestTempPath("erneut.qim");
    BitmapView* view = Open(star)->ImageView();
    SaveAs(view, qim);
    ASSERT_TRUE(view->Document().Source().processingFileNamed);
    const uintptr_t recentTop = 256 * RL_IMAGES;
    for (const int answer : {IDNO, IDYES}) {
        view->Frame()->StateRequest(1);
        prompts.Clear();
        prompts.QueueAnswer(answer);
        view->OnOpenRecent(recentTop);
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].text, "Aktuelle Bildbearbeitung unter Verlust aller Änderungen erneut öffnen?");
        EXPECT_EQ(prompts.Boxes()[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
        // Yes reloads the file: the changes are gone.
        EXPECT_EQ(view->Frame()->StateRequest(-1), answer == IDNO) << answer;
    }
    view->Frame()->StateRequest(1);
    prompts.Clear();
    const size_t asked = prompts.FileQuestions().size();
    prompts.QueueAnswer(IDCANCEL);
    view->Frame()->HandleCommand(CM_OPENPROCESSING, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Bildbearbeitungsdatei öffnen: Aktuelle Bildbearbeitung speichern?");
    EXPECT_EQ(prompts.Boxes()[0].style & 0xFu, unsigned(MB_YESNOCANCEL));
    EXPECT_EQ(prompts.FileQuestions().size(), asked);
}

}  // namespace ORV_UNITY_ID
