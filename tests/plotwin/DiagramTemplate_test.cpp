// The new-diagram dialog's "&Vorlage laden" with the program's loader: the
// file chosen in the open dialog gives the dialog its diagram, which closes
// it, and the file's folder becomes the start folder of the next template.
#include "plotwin/DiagramTemplate.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "plot/PlotPageFile.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagStyleDialog.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "support/ModalDriver.h"
#include "support/PlotPageFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Installs the program's own loader for each test and removes it afterwards, since it is static
// state shared by all dialogs. File questions and message boxes go to prompts, which answers from
// its queue and records what was asked. scope is built from prompts and so must be declared after
// it.
class DiagramTemplateTest : public testing::Test {
protected:
    DiagramTemplateTest() { InstallDiagramTemplateLoader(); }
    ~DiagramTemplateTest() override { DiagStyleDialog::SetTemplateLoader(nullptr); }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
};

}  // namespace

TEST_F(DiagramTemplateTest, TemplateButtonClosesTheDialogWithTheFilesDiagram)
{
    DiagList list;
    // A contour diagram, while the dialog below proposes 2D: the type found in made can then only
    // come from the file.
    list.Insert(plot_fixture::Contour().release(), true, "Vorlage", -1);
    const std::string path = TestTempPath("vorlage.dgm");
    ASSERT_EQ(SaveDiagramFile(path.c_str(), list, {0}, PlotFile::kNoCurvesKey), nullptr);
    // Queued ahead of the click, because the file question comes up while Execute is still
    // running.
    prompts.QueueFiles({path});

    Diagram* made = nullptr;
    DiagStyleDialog dialog(nullptr, &made, DT_2D, nullptr, true);
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, DiagStyleDialog::kTemplateButton); });
    EXPECT_EQ(dialog.Execute(), IDOK);
    // Takes ownership before the assertions, so that one failing early does not leak the diagram.
    std::unique_ptr<Diagram> owned(made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Type(), DT_Contour);
    EXPECT_EQ(made->CurveCount(), 0);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Vorlage für ein Diagramm auswählen (*.dgm)");
    EXPECT_EQ(prompts.FileQuestions()[0].question.filter, "Diagrammdateien (*.dgm)|*.dgm|Alle Dateien (*.*)|*.*|");

    // The name is kept; the next template starts in its folder.
    ProfileSection section(GetProductKey(), "Diag2D");
    // Despite the name ReadWorkDir, the stored value is the full path with the file name; only the
    // next question cuts it down to the folder.
    std::string kept;
    ASSERT_TRUE(section.ReadWorkDir(kept));
    EXPECT_EQ(kept, path);
    // An empty list answers the file question with no choice: the loader returns null, but the
    // question is still recorded and its start folder can be checked.
    prompts.QueueFiles({});
    QWidget owner;
    EXPECT_EQ(LoadDiagramTemplate(&owner, nullptr, -1), nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 2u);
    // The expected folder has no trailing slash: "/a/vorlage.dgm" would give "/a".
    EXPECT_EQ(prompts.FileQuestions()[1].question.folder, path.substr(0, path.find_last_of('/')));
}

TEST_F(DiagramTemplateTest, AFileWithoutDiagramsIsReportedAndGivesNone)
{
    DiagWindow page;
    DiagList none;
    const std::string path = TestTempPath("keine.dgm");
    // Writes a valid plot file with a page and an empty diagram list, so the loader fails on the
    // content and not on a missing file.
    ASSERT_EQ(SavePlotFile(path.c_str(), page, none), nullptr);
    QWidget owner;
    EXPECT_EQ(LoadDiagramTemplate(&owner, path.c_str(), -1), nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
    // Searches for the sentence instead of comparing the whole text, so the box may say more
    // around it.
    EXPECT_NE(prompts.Boxes()[0].text.find("Die Datei enthält keine Diagramme!"), std::string::npos);
    // A preset name opens no dialog.
    EXPECT_TRUE(prompts.FileQuestions().empty());
}

}  // namespace ORV_UNITY_ID
