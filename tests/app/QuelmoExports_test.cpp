// The client's save and export commands driven as a user would: the
// text-export dialog, the set choice, the file question and the comment
// dialogs lead to the file, and a cancel on the way writes nothing.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ClientCommands.h"
#include "app/Quelmo.h"
#include "data/AsystDataFile.h"
#include "data/xdfile.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/CmntDialog.h"
#include "ui/DSetSelDialog.h"
#include "ui/TextExportDialog.h"

namespace ORV_UNITY_ID {

namespace {

// Gives a path inside one folder shared by these tests. The static's initialiser runs on the first
// call only, so the folder is made once, before a test can ask for a file in it. Files of an
// earlier run may still lie there, which is why each test that writes one removes its own file
// first.
std::string PathIn(const char* name)
{
    static const std::string dir = [] {
        const std::string d = TestTempPath("exports");
        QDir().mkpath(QString::fromStdString(d));
        return d;
    }();
    return dir + "/" + name;
}

// Reads the file in binary mode, so that the CR LF pairs an export writes reach the comparison
// unchanged. A file that is not there gives an empty string, which then fails the caller's
// comparison.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the array one-dimensional with one double per listed value and copies the bytes in. The
// element type and the size of the copy must agree: {1.5, 2, 3} gives 3 elements and 24 bytes.
void Fill(Arry& a, std::initializer_list<double> values)
{
    a.Init1D(ArryElemType::Double, uint32_t(values.size()));
    std::memcpy(a.FirstElemAddress(), values.begin(), values.size() * sizeof(double));
}

// Selects exactly these rows of the set chooser and confirms.
ModalDriver::Action ChooseRows(std::vector<int> rows)
{
    // The rows are captured by value because the action runs later, when the dialog is up and
    // ChooseRows has long returned.
    return [rows](QWidget* d) {
        auto* list = FindCtrlAs<QListWidget>(d, DSetSelIds::kList);
        // A failed ASSERT leaves only this lambda, not the test, and the dialog is then not
        // confirmed.
        ASSERT_NE(list, nullptr);
        // Drops whatever the dialog has preselected; without this the rows asked for would only
        // add to it. An empty list of rows thus confirms with nothing selected.
        list->clearSelection();
        for (int r : rows)
            list->item(r)->setSelected(true);
        ModalDriver::ClickCtrl(d, IDOK);
    };
}

// Each test gets a fresh client with two small sets that are marked as modified. The driver's
// actions are queued before the command that opens the dialogs, since HandleCommand returns only
// when the dialogs are done.
class ExportsTest : public testing::Test {
protected:
    ExportsTest()
    {
        app.InitMainWindow();
        DataSetStore& sets = app.Client()->Sets();
        for (uint32_t n = 0; n < 2; ++n) {
            Fill(sets.GetSet(n)->X, {1.5, 2, 3});
            Fill(sets.GetSet(n)->Y, {4, 5.25, 6});
            // Set by hand so that a test can see an export clear it, and see it stay on a set that
            // was not chosen.
            sets.GetSet(n)->flags |= CSF_Modified;
        }
    }
    void TearDown() override
    {
        // The dialog's options outlive the single test, and a test that clicks its buttons changes
        // them; the copy taken at construction puts them back for the next one.
        TextExportDialogOptions() = saved;
        EXPECT_FALSE(driver.TimedOut());
    }

    ScriptedPrompts prompts;
    // Declared after the prompts it refers to and before the app, so the scripted prompts are in
    // place while the app is built and are still there when it is destroyed.
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    QuelmoApp app{{"orvanex"}};
    AutoOptions saved = TextExportDialogOptions();
};

}  // namespace

TEST_F(ExportsTest, TextFormatsWritesTheChosenSetAsChosen)
{
    const std::string path = PathIn("zeilen.txt");
    std::remove(path.c_str());
    driver.Then([](QWidget* d) {
        FindCtrlAs<QAbstractButton>(d, TextExportDialogIds::kRows)->click();
        FindCtrlAs<QAbstractButton>(d, TextExportDialogIds::kFirstCheck)->click();
        FindCtrlAs<QAbstractButton>(d, TextExportDialogIds::kFirstCheck + 1)->click();
        ModalDriver::ClickCtrl(d, TextExportDialogIds::kOk);
    });
    // Rows count from 0 and titles from 1: row 1 is the set with index 1, which the comment dialog
    // calls "Datensatz 2".
    driver.Then(ChooseRows({1}));
    prompts.QueueFiles({path});
    std::string caption;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        ModalDriver::ClickCtrl(d, IDOK);
    });
    app.Client()->HandleCommand(CM_EXPORTTEXT, 0, nullptr);
    EXPECT_EQ(caption, "Kommentar(e) zu Datensatz 2:");
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Datensatz im Textformat exportieren (*.txt)");
    // With the rows option X fills the first line and Y the second. Numbers carry a decimal comma,
    // so 5.25 becomes "5,25", and the semicolon separates them.
    EXPECT_EQ(FileText(path), "1,5; 2; 3\r\n4; 5,25; 6\r\n");
    const DataSetStore& sets = app.Client()->Sets();
    // The comment dialog was confirmed unchanged, so the set now carries the comment it proposed,
    // the path of the file.
    EXPECT_STREQ(sets.GetSet(1)->Comment(), path.c_str());
    EXPECT_FALSE(sets.GetSet(1)->flags & CSF_Modified);
    // Set 0 was not exported and must still count as modified.
    EXPECT_TRUE(sets.GetSet(0)->flags & CSF_Modified);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(ExportsTest, CancelInTheSetChoiceAsksForNoFile)
{
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, TextExportDialogIds::kOk); });
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    app.Client()->HandleCommand(CM_EXPORTTEXT, 0, nullptr);
    // Confirming the chooser with no row selected has to end the command just as a cancel does.
    driver.Then(ChooseRows({}));
    app.Client()->HandleCommand(CM_SAVESETS, 0, nullptr);
    EXPECT_TRUE(prompts.FileQuestions().empty());
    // Three dialogs in all: the text options and the cancelled chooser of the first command, and
    // the chooser of the second.
    EXPECT_EQ(driver.Acted(), 3);
}

// "&Alle Ok" on the first comment dialog saves both sets.
TEST_F(ExportsTest, SaveSetsWithAllOkWritesEveryChosenSet)
{
    const std::string path = PathIn("beide.xdf");
    std::remove(path.c_str());
    driver.Then(ChooseRows({0, 1}));
    prompts.QueueFiles({path});
    driver.Then([](QWidget* d) {
        EXPECT_EQ(FromQ(d->windowTitle()), "Kommentar zu Datensatz 1");
        ModalDriver::ClickCtrl(d, CmntDialog::kSkipButton);
    });
    app.Client()->HandleCommand(CM_SAVESETS, 0, nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Datensatz speichern (*.xdf)");
    // The chooser and a single comment dialog. A third action would mean that the second set was
    // asked about as well.
    EXPECT_EQ(driver.Acted(), 2);
    xdfile file;
    ASSERT_EQ(file.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(file.CountEntries(XdfDataSet), 2u);
    EXPECT_FALSE(app.Client()->Sets().GetSet(0)->flags & CSF_Modified);
    EXPECT_TRUE(prompts.Boxes().empty());
}

// Bilddateien lists the sets with a two-dimensional Z and writes the chosen
// one as a bitmap.
TEST_F(ExportsTest, BitmapFilesWriteTheChosenImageSet)
{
    const int32_t extents[2] = {2, 2};
    Arry& z = app.Client()->Sets().GetSet(1)->Z;
    // Only this set gets a Z with two dimensions, so the chooser must show one row, and row 0
    // there stands for the set with index 1.
    z.InitN(ArryElemType::Double, 2, extents);
    const double values[4] = {1, 256, 65536, 0};
    std::memcpy(z.FirstElemAddress(), values, sizeof values);
    const std::string path = PathIn("bild.bmp");
    std::remove(path.c_str());
    int rows = -1;
    driver.Then([&](QWidget* d) {
        // Counted before ChooseRows confirms the dialog; the action it returns is called at once
        // on this same dialog.
        rows = FindCtrlAs<QListWidget>(d, DSetSelIds::kList)->count();
        ChooseRows({0})(d);
    });
    prompts.QueueFiles({path});
    app.Client()->HandleCommand(CM_EXPORTIMAGES, 0, nullptr);
    EXPECT_EQ(rows, 1);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Datensätze als Bitmap-Grafik exportieren (*.bmp)");
    // Bitmap files begin with the two letters "BM"; the pixels are not compared.
    EXPECT_EQ(FileText(path).substr(0, 2), "BM");
    EXPECT_STREQ(app.Client()->Sets().GetSet(1)->Comment(), path.c_str());
    EXPECT_TRUE(prompts.Boxes().empty());
}

// "&ASYST-Format..." offers every set, asks for the file and the comment and
// writes one data record per set.
TEST_F(ExportsTest, AsystFormatWritesTheChosenSetsWithTheComment)
{
    const std::string path = PathIn("asyst.dat");
    std::remove(path.c_str());
    driver.Then(ChooseRows({0, 1}));
    prompts.QueueFiles({path});
    std::string caption;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        ModalDriver::ClickCtrl(d, IDOK);
    });
    app.Client()->HandleCommand(CM_EXPORTASYST, 0, nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Datensatz nach Asyst exportieren (*.DAT)");
    EXPECT_EQ(driver.Acted(), 2);
    AsystDataFile file;
    ASSERT_EQ(file.Open(path.c_str(), 0), nullptr);
    // The file's count is not the number of rows chosen: the two sets, each with an X and a Y,
    // give 4.
    EXPECT_EQ(file.DataSetCount(), 4u);
    std::string comment;
    ASSERT_EQ(file.ReadComment(1, comment), nullptr);
    EXPECT_EQ(comment, "(Exportiert aus Quelmo/Win)");
    EXPECT_FALSE(app.Client()->Sets().GetSet(1)->flags & CSF_Modified);
    EXPECT_TRUE(prompts.Boxes().empty());
}

// The plot-object item's box names this program; No leaves it at that.
TEST_F(ExportsTest, PlotObjectBoxNamesThisProgram)
{
    CommandEnabler ce(CM_EXPORTPLOT);
    app.Client()->EnableCommand(ce);
    // The item is enabled although the test has opened no plot.
    EXPECT_TRUE(ce.enabled);
    // Queued first, because the box is answered while HandleCommand is still running.
    prompts.QueueAnswer(IDNO);
    app.Client()->HandleCommand(CM_EXPORTPLOT, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Plot als Objekt exportieren");
    const std::string& text = prompts.Boxes()[0].text;
    EXPECT_NE(text.find("'Einfügen | Objekt | Orvanex-Diagramm'"), std::string::npos) << text;
    EXPECT_EQ(text.find("Quelmo"), std::string::npos);
    EXPECT_NE(text.find("Soll aus den aktuellen Daten jetzt ein Plot erzeugt werden?"), std::string::npos);
}

}  // namespace ORV_UNITY_ID
