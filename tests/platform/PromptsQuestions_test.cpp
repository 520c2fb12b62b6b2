// The questions beyond message boxes: filter strings, the scripted answers of
// files, values, colours and fonts, and Qt's dialogs behind QtPrompts driven
// as a user would answer them.
#include "platform/Prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/QtPrompts.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Six pairs of description and patterns. A bar ends each part, the last one too, and semicolons
// divide the patterns within a pair. The dialog tests pass filter index 3 with .txt files, which
// counted from 1 is the Textdateien pair.
const char* const kDataFiles =
    "Daten-Files (*.xdf)|*.xdf|Diagrammdateien (*.dgm)|*.dgm|Textdateien (*.txt, *.asc, *.csv)|*.txt;*.asc;*.csv|"
    "Excel Arbeitsmappen (*.xls, *.xlsx)|*.xls;*.xlsx|ASYST-Format (*.dat)|*.dat|Alle Dateien (*.*)|*.*|";

// One row of the filter table. The two last* fields are compared only when count is above 0, so a
// row without pairs leaves them empty.
struct FilterCase {
    const char* name;
    std::string filter;
    size_t count;
    std::string lastDescription;
    std::string lastPatterns;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FilterCase. A failing row is then shown by its name and not as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state and only binds the parameter type. Its tests run under the prefix Prompts/, so
// the plain FileFilters test below forms a suite of its own.
class FileFilters : public testing::TestWithParam<FilterCase> {};

} // namespace

TEST_P(FileFilters, SplitIntoDescriptionsAndPatterns)
{
    const FilterCase& c = GetParam();
    const auto pairs = SplitFileFilter(c.filter);
    // A wrong count ends the test here, before back() is called on a list that may be empty.
    ASSERT_EQ(pairs.size(), c.count);
    if (c.count > 0) {
        EXPECT_EQ(pairs.back().first, c.lastDescription);
        EXPECT_EQ(pairs.back().second, c.lastPatterns);
    }
    // Qt's list must have one entry for each pair, so that a position in one is the same filter in
    // the other. The cast keeps the comparison signed on both sides.
    EXPECT_EQ(QtNameFilters(c.filter).size(), static_cast<qsizetype>(c.count));
}

// In DescriptionWithoutPatterns, Rest is followed by an empty pattern part and Ohne by none at
// all, so both are dropped and one pair of the text remains. WithoutLastBar ends its patterns at
// the end of the string instead of at a bar.
INSTANTIATE_TEST_SUITE_P(
    Prompts, FileFilters,
    testing::Values(FilterCase{"DataFiles", kDataFiles, 6, "Alle Dateien (*.*)", "*.*"},
                    FilterCase{"WithoutLastBar", "Daten-Files (*.xdf)|*.xdf", 1, "Daten-Files (*.xdf)", "*.xdf"},
                    FilterCase{"DescriptionWithoutPatterns", "Bilder (*.png)|*.png|Rest||Ohne", 1,
                               "Bilder (*.png)", "*.png"},
                    FilterCase{"Empty", "", 0, "", ""}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(FileFilters, QtSeesThePatternsOfEachFilter)
{
    // Qt takes the patterns from the last parentheses of a name filter. The description keeps its
    // own list as plain text, and a second list follows with blanks where the semicolons were:
    // *.txt;*.asc;*.csv becomes (*.txt *.asc *.csv).
    const QStringList filters = QtNameFilters(kDataFiles);
    EXPECT_EQ(filters[0], "Daten-Files (*.xdf) (*.xdf)");
    EXPECT_EQ(filters[2], "Textdateien (*.txt, *.asc, *.csv) (*.txt *.asc *.csv)");
}

TEST(ScriptedPrompts, AnswersEveryKindOfQuestionAndCancelsWithoutAScript)
{
    ScriptedPrompts sp;
    // AppPrompts() reaches sp while this scope lives. It is declared after sp, so it ends first.
    PromptsScope scope(sp);
    FileQuestion open{"Datensätze laden", kDataFiles, 3, "/daten", "", "xdf", OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST};
    sp.QueueFiles({"/daten/a.txt", "/daten/b.txt"}, 3);
    // Opening and saving draw from the same queue in order, so this second answer goes to the
    // save. It holds two files to show that c.xdf alone comes back.
    sp.QueueFiles({"/daten/c.xdf", "/daten/d.xdf"});
    sp.QueueValue("12.5");
    sp.QueueColor(0x00FF8000);
    QFont big;
    big.setPixelSize(31);
    sp.QueueFont(big);

    const FileAnswer many = AppPrompts().OpenFiles(nullptr, open);
    EXPECT_EQ(many.files, (std::vector<std::string>{"/daten/a.txt", "/daten/b.txt"}));
    EXPECT_EQ(many.filterIndex, 3);
    // A save takes one file, as its dialog would.
    FileQuestion save{"Datensätze speichern", kDataFiles, 1, "", "x.xdf", "xdf", OFN_OVERWRITEPROMPT};
    EXPECT_EQ(AppPrompts().SaveFile(nullptr, save).files, (std::vector<std::string>{"/daten/c.xdf"}));
    std::string value = "1";
    EXPECT_TRUE(AppPrompts().InputValue(nullptr, "Wert", "Faktor:", value));
    EXPECT_EQ(value, "12.5");
    uint32_t color = 0;
    EXPECT_TRUE(AppPrompts().ChooseColor(nullptr, color));
    EXPECT_EQ(color, 0x00FF8000u);
    // A default font has no pixel size of 31, so the value checked below can only come from the
    // script.
    QFont font;
    EXPECT_TRUE(AppPrompts().ChooseFont(nullptr, font));
    EXPECT_EQ(font.pixelSize(), 31);

    // Nothing left in the script: every question is cancelled, nothing changes.
    EXPECT_TRUE(AppPrompts().OpenFiles(nullptr, open).files.empty());
    // value still holds 12.5 from the answered question, and a cancelled one must leave it so.
    EXPECT_FALSE(AppPrompts().InputValue(nullptr, "Wert", "Faktor:", value));
    EXPECT_EQ(value, "12.5");
    EXPECT_FALSE(AppPrompts().ChooseColor(nullptr, color));
    EXPECT_FALSE(AppPrompts().ChooseFont(nullptr, font));

    // Two opens and one save: the cancelled open is recorded like the answered ones.
    ASSERT_EQ(sp.FileQuestions().size(), 3u);
    EXPECT_EQ(sp.FileQuestions()[0].question.caption, "Datensätze laden");
    EXPECT_FALSE(sp.FileQuestions()[0].save);
    EXPECT_TRUE(sp.FileQuestions()[1].save);
    EXPECT_EQ(sp.FileQuestions()[1].question.fileName, "x.xdf");
    // Value, colour and font were each asked twice, once answered and once cancelled. File
    // questions are kept in their own list and do not count here.
    ASSERT_EQ(sp.Questions().size(), 6u);
    // A value question is listed under its caption, while colour and font questions, which have
    // none, get a fixed word.
    EXPECT_EQ(sp.Questions()[0].kind, "Wert");
    EXPECT_EQ(sp.Questions()[0].prompt, "Faktor:");
    EXPECT_EQ(sp.Questions()[1].kind, "Farbe");
    EXPECT_EQ(sp.Questions()[2].kind, "Schrift");
}

TEST(QtPrompts, OpenDialogReturnsEverySelectedFileAndTheFilterInForce)
{
    const std::string folder = TestTempDir();
    for (const char* name : {"eins.txt", "zwei.txt"})
        std::ofstream(folder + "/" + name) << "1\n";
    ModalDriver driver;
    // Steps are queued before the call, because OpenFiles returns only once its dialog has closed.
    // An ASSERT in a step leaves just the lambda, so the test itself goes on to the checks after
    // the call.
    driver.Then([](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog->windowTitle(), "Datensätze laden");
        // Quoted names divided by a blank are how the dialog's name field holds several files.
        dialog->selectFile("\"eins.txt\" \"zwei.txt\"");
        // QFileDialog declares accept() protected, so it is invoked by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QtPrompts qp;
    const FileAnswer answer =
        qp.OpenFiles(nullptr, {"Datensätze laden", kDataFiles, 3, folder, "", "", OFN_ALLOWMULTISELECT});
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(answer.files, (std::vector<std::string>{folder + "/eins.txt", folder + "/zwei.txt"}));
    EXPECT_EQ(answer.filterIndex, 3);
}

// The open dialog proposes the name it was given (an import's last file,
// moved away since), marked in its name field: Return takes it, and a name
// or a whole path typed there replaces it.
TEST(QtPrompts, ATypedNameReplacesTheProposedOne)
{
    const std::string folder = TestTempDir();
    const std::string other = TestTempDir() + "/anderswo";
    std::filesystem::create_directories(other);
    for (const std::string& path : {folder + "/messung_2.txt", other + "/log.csv"})
        std::ofstream(path) << "0 1\n1 2\n";
    // The proposed file must not exist. The question's flags are 0, without OFN_FILEMUSTEXIST, so
    // Return alone still gives back its path.
    std::filesystem::remove(folder + "/messung_1.txt");
    // What the user types (nothing: Return alone), and the file chosen.
    const std::vector<std::pair<std::string, std::string>> all = {
        {"", folder + "/messung_1.txt"},
        {"messung_2.txt", folder + "/messung_2.txt"},
        {other + "/log.csv", other + "/log.csv"},
    };
    for (const auto& [typed, chosen] : all) {
        SCOPED_TRACE("typed: " + typed);
        ModalDriver driver;
        std::string shown, marked;
        // typed is a structured binding, which a lambda cannot capture by reference before C++20,
        // hence the copy.
        driver.Then([&, typed = typed](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            // This is the object name inside Qt's own file dialog; a native dialog would have no
            // such child.
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            QApplication::processEvents();
            shown = field->text().toStdString();
            // The whole name must be selected, since the keys typed next replace only what is
            // marked.
            marked = field->selectedText().toStdString();
            if (!typed.empty())
                QTest::keyClicks(field, QString::fromStdString(typed));
            QTest::keyClick(field, Qt::Key_Return);
            // If Return did not close the dialog, it is rejected here, so that OpenFiles returns
            // and the checks report the failure.
            if (dialog->isVisible())
                dialog->reject();
        });
        QtPrompts qp;
        const FileAnswer answer =
            qp.OpenFiles(nullptr, {"Textdatei importieren", kDataFiles, 3, folder, "messung_1.txt", "txt", 0});
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(shown, "messung_1.txt");
        EXPECT_EQ(marked, "messung_1.txt");
        EXPECT_EQ(answer.files, std::vector<std::string>{chosen});
    }
}

TEST(QtPrompts, SaveDialogProposesTheNameAndAddsTheExtension)
{
    const std::string folder = TestTempDir();
    ModalDriver driver;
    driver.Then([](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // The name replaces the proposed alt.xdf and has no ending; the question's default
        // extension xdf completes it to ergebnis.xdf.
        dialog->selectFile("ergebnis");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QtPrompts qp;
    const FileAnswer answer = qp.SaveFile(nullptr, {"Speichern", kDataFiles, 1, folder, "alt.xdf", "xdf", 0});
    EXPECT_EQ(answer.files, (std::vector<std::string>{folder + "/ergebnis.xdf"}));
}

TEST(QtPrompts, ValueColourAndFontDialogsGiveTheirAnswers)
{
    QtPrompts qp;
    ModalDriver driver;
    // The three steps are queued in the order of the calls below, one for each dialog.
    driver.Then([](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->textValue(), "1");
        dialog->setTextValue("2.5");
        dialog->accept();
    });
    driver.Then([](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentColor(), QColor(0x10, 0x20, 0x30));
        dialog->setCurrentColor(QColor(0xAA, 0xBB, 0xCC));
        dialog->accept();
    });
    driver.Then([](QWidget* w) {
        auto* dialog = qobject_cast<QFontDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        QFont f = dialog->currentFont();
        f.setPointSize(23);
        dialog->setCurrentFont(f);
        dialog->accept();
    });
    std::string value = "1";
    EXPECT_TRUE(qp.InputValue(nullptr, "Wert", "Faktor:", value));
    EXPECT_EQ(value, "2.5");
    // Red is the lowest byte: 0x10, 0x20 and 0x30 reach the dialog as red, green and blue. The
    // chosen AA, BB, CC comes back reversed as 0x00CCBBAA.
    uint32_t color = 0x00302010;  // 0x00BBGGRR
    EXPECT_TRUE(qp.ChooseColor(nullptr, color));
    EXPECT_EQ(color, 0x00CCBBAAu);
    QFont font;
    EXPECT_TRUE(qp.ChooseFont(nullptr, font));
    EXPECT_EQ(font.pointSize(), 23);
    EXPECT_FALSE(driver.TimedOut());
}

TEST(QtPrompts, CancelledOrOrphanedDialogsChangeNothing)
{
    QtPrompts qp;
    {
        // The block ends this driver before the next one is made for the orphaned dialog.
        ModalDriver driver;
        for (int i = 0; i < 3; ++i)
            driver.Then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        std::string value = "7";
        EXPECT_FALSE(qp.InputValue(nullptr, "Wert", "", value));
        EXPECT_EQ(value, "7");
        uint32_t color = 5;
        EXPECT_FALSE(qp.ChooseColor(nullptr, color));
        EXPECT_EQ(color, 5u);
        EXPECT_TRUE(qp.OpenFiles(nullptr, {"Laden", kDataFiles, 1, "", "", "", 0}).files.empty());
        EXPECT_FALSE(driver.TimedOut());
    }
    // On the heap because the step deletes it while ChooseColor is still running. The call must
    // then return false without touching color, and nothing may use owner afterwards.
    auto* owner = new QWidget;
    owner->show();
    ModalDriver driver;
    driver.Then([&](QWidget*) { delete owner; });
    uint32_t color = 5;
    EXPECT_FALSE(qp.ChooseColor(owner, color));
    EXPECT_EQ(color, 5u);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
