// The fit road as a newcomer walks it, in the program as it starts: a
// measured decay imported through the menu, a fit window on it, a function of
// the user's own written in "Fitfunktion bearbeiten" (checked, tested, taken
// with OK) and fitted, the workspace saved as a project with a second fit and
// three image windows, and the project opened again whole. The first road
// runs in a process of its own, started afresh, so that nothing another test
// ran before (a command of the language above all) prepares the program for
// it. Beside it: the keys of the docked fit dialog, and a project with one
// window that no longer loads.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RoadFixtures.h"
#include "data/QuelmoData.h"
#include "data/XdfEntryType.h"
#include "diagram/DiagObjRef.h"
#include "data/xdfile.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "fit/win/FitDialog.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitFrameDialogs.h"
#include "fit/win/FitWindow.h"
#include "fit/win/UserFuncDialog.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/StarFieldFits.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "script/CmdSymbolTable.h"
#include "shell/DMDIChild.h"
#include "shell/WindowKind.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Whether the language's assignment, which every function's parameter
// declarations use, has its handler.
bool AssignmentBound()
{
    const CmdSymbolTable& table = CmdSymbolTable::Global();
    const int32_t row = table.FindBuiltin("ASSIGN");
    return row != 0 && table.Row(row).handler != nullptr;
}

// A decay measured at 41 times: y = 5·exp(-x/3) + 1 with a little noise,
// written by a logger as "x;y" lines under a header.
std::string WriteDecay()
{
    const std::string path = TestTempPath("abklingen.txt");
    std::ofstream out(path, std::ios::binary);
    out << "t;U\n";
    std::mt19937 rng(131);
    std::normal_distribution<double> noise(0.0, 0.01);
    for (int i = 0; i <= 40; ++i) {
        const double x = i * 0.25;
        out << x << ";" << 5.0 * std::exp(-x / 3.0) + 1.0 + noise(rng) << "\n";
    }
    return path;
}

const char kDecayFunction[] = "Var A=1, tau=1, U0=0;\r\n\r\ny = A*exp(-x/tau) + U0;";

// The program as a user finds it after its start, with the steps of the
// road: menus, keys and the answers of the dialogs on the way.
class FitRoadSteps {
public:
    Quelmo& Client() { return program.Client(); }
    void Press(int key, Qt::KeyboardModifiers mods) { PressRoadKey(program.app.Frame(), key, mods); }
    void Shot(const std::string& name) { RoadShot(program.app.Frame(), "fit", name); }

    // "Datei > Import > Textformate...": the text dialog and the target set
    // as proposed.
    void ImportThroughMenu(const std::string& path)
    {
        prompts.QueueFiles({path});
        const int before = driver.Acted();
        driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
        driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
        ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "&Import", "&Textformate..."}));
        ASSERT_EQ(driver.Acted(), before + 2);
        ASSERT_NE(Client().Sets().GetSet(0), nullptr);
    }

    // Strg+Shift+F: a fit window on the active set.
    FitFrame* NewFitWindow()
    {
        Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        auto* fit = dynamic_cast<FitFrame*>(Client().ActiveChild());
        if (fit && !QApplication::activeWindow()) {
            QApplication::setActiveWindow(fit->window());
            QApplication::processEvents();
        }
        return fit;
    }

    // The decay imported, a fit window on it and the model chosen (entry
    // and count as for ChooseModel) with Strg+M; null when a step failed.
    FitFrame* FitWindowOnDecay(int entry, int count)
    {
        ImportThroughMenu(WriteDecay());
        FitFrame* fit = NewFitWindow();
        if (!fit || testing::Test::HasFatalFailure())
            return nullptr;
        ChooseModel(entry, count);
        Press(Qt::Key_M, Qt::ControlModifier);
        return fit->Document().Model() ? fit : nullptr;
    }

    // Strg+M in a fit window without a model: "Fitmodell auswählen" with
    // the list entry chosen (0: the user's own function, then the table's
    // models, 1 the polynomial), then the count typed into the prompt of a
    // model that asks for one.
    void ChooseModel(int entry, int count)
    {
        driver.Then([entry](QWidget* d) {
            auto* list = FindCtrlAs<QListWidget>(d, 9671);
            ASSERT_NE(list, nullptr);
            list->setCurrentRow(entry);
            ModalDriver::ClickCtrl(d, IDOK);
        });
        if (count > 0)
            driver.Then([count](QWidget* d) {
                // The prompt shows the edit beside its scroll bar; the
                // plain edit of the other prompts is there but hidden.
                QLineEdit* shown = nullptr;
                for (QLineEdit* edit : d->findChildren<QLineEdit*>())
                    if (!edit->isHidden())
                        shown = edit;
                ASSERT_NE(shown, nullptr);
                shown->selectAll();
                QTest::keyClicks(shown, QString::number(count));
                ModalDriver::ClickCtrl(d, IDOK);
            });
    }

    // In "Fitfunktion bearbeiten": the text typed, "Syntaxcheck", "Testen
    // mit" at x = 1 and "Ok"; when the text does not compile the dialog
    // stays, and "Abbrechen" ends it so that the road goes on.
    void WriteFunction(const char* text)
    {
        driver.Then([text](QWidget* d) {
            EXPECT_EQ(FromQ(d->windowTitle()), "Fitfunktion bearbeiten");
            auto* edit = FindCtrlAs<QPlainTextEdit>(d, UserFuncDialog::kEdit);
            ASSERT_NE(edit, nullptr);
            edit->setPlainText(QString::fromUtf8(text));
            ModalDriver::ClickCtrl(d, UserFuncDialog::kSyntaxCheck);
            if (auto* x = FindCtrlAs<QLineEdit>(d, UserFuncDialog::kTestX))
                x->setText("1");
            ModalDriver::ClickCtrl(d, UserFuncDialog::kTest);
            ModalDriver::ClickCtrl(d, UserFuncDialog::kOk);
            QApplication::processEvents();
            if (d->isVisible())
                ModalDriver::ClickCtrl(d, IDCANCEL);
        });
    }

    // The texts of the boxes shown since box number from, without the
    // blanks that pad them.
    std::vector<std::string> BoxesSince(size_t from) const
    {
        std::vector<std::string> texts;
        for (size_t i = from; i < prompts.Boxes().size(); ++i) {
            const std::string& t = prompts.Boxes()[i].text;
            const size_t first = t.find_first_not_of(' ');
            texts.push_back(first == std::string::npos ? "" : t.substr(first, t.find_last_not_of(' ') - first + 1));
        }
        return texts;
    }

    // "Pro&jekt > Projekt speichern unter..." with the file named.
    void SaveProjectAs(const std::string& path)
    {
        prompts.QueueFiles({path});
        ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Pro&jekt", "Projekt speichern &unter..."}));
        ASSERT_TRUE(std::filesystem::exists(path));
    }

    // "Pro&jekt > Projekt öffnen..." with the file named.
    void OpenProject(const std::string& path)
    {
        prompts.QueueFiles({path});
        ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Pro&jekt", "Projekt ö&ffnen..."}));
        QApplication::processEvents();
    }

    std::vector<DMDIChild*> WindowsOfKind(WindowKind kind)
    {
        std::vector<DMDIChild*> found;
        for (DMDIChild* c : Client().Children())
            if (c->Kind() == kind)
                found.push_back(c);
        return found;
    }

    // A new image window (Strg+Shift+I) with a star field opened into it.
    void NewImageWindow(const std::string& fits)
    {
        Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        auto* frame = dynamic_cast<BitmapFrame*>(Client().ActiveChild());
        ASSERT_NE(frame, nullptr);
        prompts.QueueFiles({fits});
        driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, IDOK); });
        frame->ImageView()->HandleCommand(CM_SELECTIMAGES, 0, nullptr);
        Arry image;
        ASSERT_TRUE(frame->ImageView()->Document().CopyCurrentImage(image, false, false));
    }

    // A click into the field of the dialog, then its text replaced by
    // typing (Strg+A first) and Tab to the next field, as a user edits it.
    static void RetypeField(QWidget* dialog, int id, const char* text)
    {
        auto* edit = FindCtrlAs<QLineEdit>(dialog, id);
        ASSERT_NE(edit, nullptr) << id;
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), edit) << id;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }

    // In the numeric field: a click into it, End, a digit typed, then Strg+Z
    // three times where the focus is. The texts after the typing and after
    // each Strg+Z.
    static std::vector<std::string> TypeAndUndo(QLineEdit* edit)
    {
        std::vector<std::string> texts;
        // The user clicks once the dialog is up and active; on a busy
        // machine its activation can come a moment after it is shown.
        (void)QTest::qWaitForWindowActive(edit->window(), 30000);
        QTest::mouseClick(edit, Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, 30000);
        QWidget* focus = QApplication::focusWidget();
        if (focus != edit)
            return {"the click gave the field no focus"};
        QTest::keyClick(focus, Qt::Key_End);
        QTest::keyClicks(focus, "7");
        texts.push_back(FromQ(edit->text()));
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
            texts.push_back(FromQ(edit->text()));
        }
        return texts;
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

// The road of the fresh program; its failures are the test's.
void FreshProgramFitsItsOwnFunctionAndKeepsItInAProject()
{
    // Nothing has used the language in this process yet, and nothing binds
    // it: its table carries every handler from its first use.
    EXPECT_TRUE(AssignmentBound()) << "the table came without the handler of ASSIGN";
    FitRoadSteps road;
    road.ImportThroughMenu(WriteDecay());
    FitFrame* fit = road.NewFitWindow();
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->Document().Model(), nullptr);

    // Strg+M, the user's own function, and "Abbrechen" in its editor: the
    // model is the program's template with its named parameters.
    road.ChooseModel(0, 0);
    road.driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    road.Press(Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(road.driver.Acted(), 4);
    FitModel* model = fit->Document().Model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->Count(), 6);
    for (int i = 0; i < model->Count(); ++i)
        EXPECT_FALSE(model->ParamName(i).empty()) << "parameter " << i;
    EXPECT_EQ(model->ParamName(0), "ofs");

    // "Bearbeiten > Fitfunktion...": the user's own decay, checked, tested
    // and taken.
    const size_t boxes = road.prompts.Boxes().size();
    road.WriteFunction(kDecayFunction);
    ASSERT_TRUE(ClickRoadMenu(road.program.Menus(), {"&Bearbeiten  ", "Fitf&unktion..."}));
    ASSERT_EQ(road.driver.Acted(), 5);
    const std::vector<std::string> shown = road.BoxesSince(boxes);
    ASSERT_EQ(shown.size(), 2u) << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(shown[0], "Die Funktion ist syntaktisch korrekt.");
    EXPECT_EQ(shown[1], "f( 1 ) = 0.367879");
    model = fit->Document().Model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->Count(), 3);
    EXPECT_EQ(model->ParamName(1), "tau");
    road.Shot("01-eigene-funktion");

    // "x  Iterieren" in the fit dialog beside the window until the fit
    // settles: the decay's amplitude, time constant and offset.
    FitDialog* dialog = fit->Dialogs().Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    for (int run = 0; run < 5; ++run)
        ModalDriver::ClickCtrl(dialog, 9626);
    const UserParamBlock& p = model->Function().Params();
    EXPECT_NEAR(p.values[0], 5.0, 0.05);
    EXPECT_NEAR(p.values[1], 3.0, 0.05);
    EXPECT_NEAR(p.values[2], 1.0, 0.05);
    road.Shot("02-gefittet");

    // A second fit window with a polynomial of order 3 (four coefficients)
    // and three image windows, each with a star field.
    FitFrame* poly = road.NewFitWindow();
    ASSERT_NE(poly, nullptr);
    road.ChooseModel(1, 3);
    road.Press(Qt::Key_M, Qt::ControlModifier);
    ASSERT_NE(poly->Document().Model(), nullptr);
    // "Polynom n-ter Ordnung in X" with the order typed into "Ordnung des
    // Polynoms": a0 to a3.
    EXPECT_EQ(poly->Document().Model()->Id(), FitModelPolynomial);
    const int polyCount = poly->Document().Model()->Count();
    EXPECT_EQ(polyCount, 4);
    EXPECT_EQ(poly->Document().Model()->ParamName(3), "a3");
    const std::string fits = TestTempPath("m57.fits");
    ASSERT_EQ(WriteStarField(fits, 64, 48, 9), nullptr);
    for (int i = 0; i < 3; ++i)
        road.NewImageWindow(fits);
    const size_t images = road.WindowsOfKind(WK_IMAGE).size();
    ASSERT_GE(images, 3u);
    const size_t windows = road.Client().Children().size();

    // Saved, then opened again: every window back, the user's function
    // with its fitted values, and the project's name in the title.
    const std::string project = TestTempPath("abklingen.qpr");
    road.SaveProjectAs(project);
    const size_t before = road.prompts.Boxes().size();
    road.OpenProject(project);
    EXPECT_EQ(road.BoxesSince(before), std::vector<std::string>{});
    EXPECT_EQ(road.Client().Children().size(), windows);
    EXPECT_EQ(road.WindowsOfKind(WK_IMAGE).size(), images);
    const std::vector<DMDIChild*> fits2 = road.WindowsOfKind(WK_FIT);
    ASSERT_EQ(fits2.size(), 2u);
    bool user = false, polynomial = false;
    for (DMDIChild* c : fits2) {
        FitModel* m = static_cast<FitFrame*>(c)->Document().Model();
        ASSERT_NE(m, nullptr);
        if (m->Count() == 3 && m->ParamName(1) == "tau") {
            user = true;
            EXPECT_NEAR(m->Function().Params().values[1], 3.0, 0.05);
        } else if (m->Count() == polyCount) {
            polynomial = true;
        }
    }
    EXPECT_TRUE(user);
    EXPECT_TRUE(polynomial);
    const std::string title = FromQ(road.program.app.Frame()->windowTitle());
    EXPECT_NE(title.find("[" + std::filesystem::path(project).filename().string() + "]"), std::string::npos)
        << title;
    road.Shot("03-projekt-wieder-offen");
    EXPECT_FALSE(road.driver.TimedOut());
}

// Ends the process of the fresh road: its failures go where the test that
// started it shows them (the process's error output), the exit code says
// whether there were any.
[[noreturn]] void ReportFailuresAndExit()
{
    const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const testing::TestPartResult& part = result->GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "", part.line_number(),
                         part.message());
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace

// The program started afresh in a process of its own (nothing has run a
// command), as a user starts it.
TEST(FitRoadFresh, AUserFunctionFitsAndComesBackWithItsProject)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FreshProgramFitsItsOwnFunctionAndKeepsItInAProject();
            ReportFailuresAndExit();
        },
        testing::ExitedWithCode(0), "");
}

class FitRoad : public testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(road.driver.TimedOut()); }
    FitRoadSteps road;
};

// The user's own decay taken in "Fitfunktion bearbeiten"; opened again
// through the menu, another text tried with "Testen mit:" and the dialog
// left with Esc: the window still fits the decay it shows ("x  Iterieren"
// in the fit dialog), without a box.
TEST_F(FitRoad, EscAfterATestLeavesTheFunctionTheWindowFits)
{
    road.ImportThroughMenu(WriteDecay());
    FitFrame* fit = road.NewFitWindow();
    ASSERT_NE(fit, nullptr);
    road.ChooseModel(0, 0);
    road.WriteFunction(kDecayFunction);
    road.Press(Qt::Key_M, Qt::ControlModifier);
    FitModel* model = fit->Document().Model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->Count(), 3);

    const size_t boxes = road.prompts.Boxes().size();
    road.driver.Then([](QWidget* d) {
        EXPECT_EQ(FromQ(d->windowTitle()), "Fitfunktion bearbeiten");
        auto* edit = FindCtrlAs<QPlainTextEdit>(d, UserFuncDialog::kEdit);
        ASSERT_NE(edit, nullptr);
        edit->setPlainText("Var A=1, tau=1, U0=0;\n\ny = A*x*x + tau*x + U0;");
        if (auto* x = FindCtrlAs<QLineEdit>(d, UserFuncDialog::kTestX))
            x->setText("2");
        ModalDriver::ClickCtrl(d, UserFuncDialog::kTest);
        // Esc where the user's typing left the focus: in the edit.
        QTest::keyClick(edit, Qt::Key_Escape);
        QApplication::processEvents();
        if (d->isVisible())
            ADD_FAILURE() << "Esc left the dialog open";
    });
    ASSERT_TRUE(ClickRoadMenu(road.program.Menus(), {"&Bearbeiten  ", "Fitf&unktion..."}));
    EXPECT_EQ(road.BoxesSince(boxes), std::vector<std::string>{"f( 2 ) = 6"});
    ASSERT_EQ(fit->Document().Model(), model);
    EXPECT_EQ(model->SourceText(), std::string(kDecayFunction));

    FitDialog* dialog = fit->Dialogs().Dialog();
    ASSERT_NE(dialog, nullptr);
    for (int run = 0; run < 5; ++run)
        ModalDriver::ClickCtrl(dialog, 9626);
    EXPECT_EQ(road.BoxesSince(boxes + 1), std::vector<std::string>{});
    const UserParamBlock& p = model->Function().Params();
    EXPECT_NEAR(p.values[0], 5.0, 0.05);
    EXPECT_NEAR(p.values[1], 3.0, 0.05);
    EXPECT_NEAR(p.values[2], 1.0, 0.05);
}

// Strg+O, Strg+S and Strg+M typed in the fit dialog docked beside the fit
// window act on the fit window: its "Fit öffnen", "Fit speichern" and
// "Fitparameter", never the main window's set loading and saving.
TEST_F(FitRoad, TheDockedFitDialogPassesTheFitWindowsKeys)
{
    road.ImportThroughMenu(WriteDecay());
    FitFrame* fit = road.NewFitWindow();
    ASSERT_NE(fit, nullptr);
    road.ChooseModel(2, 0);  // the Gauss curve
    road.Press(Qt::Key_M, Qt::ControlModifier);
    ASSERT_NE(fit->Document().Model(), nullptr);
    if (!fit->Dialogs().IsFitDialogOpen())
        fit->Dialogs().ShowFitDialog(true, false);
    FitDialog* dialog = fit->Dialogs().Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    for (int key : {Qt::Key_S, Qt::Key_O}) {
        SCOPED_TRACE(key == Qt::Key_S ? "Strg+S" : "Strg+O");
        // The user works in the dialog: the focus is in its first value.
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 30000));
        QWidget* value = FindCtrl(dialog, 9640);
        ASSERT_NE(value, nullptr);
        value->setFocus();
        road.prompts.QueueFiles({});
        // Opening another fit first offers to save the model: "Nein".
        if (key == Qt::Key_O)
            road.prompts.QueueAnswer(IDNO);
        const size_t asked = road.prompts.FileQuestions().size();
        const size_t boxes = road.prompts.Boxes().size();
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::ControlModifier);
        QApplication::processEvents();
        const std::vector<std::string> asks =
            key == Qt::Key_O ? std::vector<std::string>{"Neues Fit-Modell laden: aktuelles Modell speichern?"}
                             : std::vector<std::string>{};
        EXPECT_EQ(road.BoxesSince(boxes), asks);
        ASSERT_EQ(road.prompts.FileQuestions().size(), asked + 1);
        EXPECT_EQ(road.prompts.FileQuestions().back().question.caption,
                  key == Qt::Key_S ? "Fitmodell speichern (*.fmo)" : "Fitmodell laden (*.fmo)");
    }
    // Strg+M is the window's "Fitparameter", which closes the dialog again.
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 30000));
    FindCtrl(dialog, 9640)->setFocus();
    const int acted = road.driver.Acted();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(fit->Dialogs().IsFitDialogOpen());
    EXPECT_EQ(road.driver.Acted(), acted) << "no dialog of the main window opened";
}

// The menu bar's "&Bearbeiten" of a fit window with a model, opened as a
// user opens it: its items as {command, text}, a popup as {0, its title}.
namespace {
std::vector<std::pair<int, std::string>> OpenEditMenu(QMenuBar* bar)
{
    std::vector<std::pair<int, std::string>> items;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu || FromQ(top->text()) != "&Bearbeiten  ")
            continue;
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items.emplace_back(a->menu() ? 0 : ActionCommandId(a), FromQ(a->text()));
    }
    return items;
}
}  // namespace

// A marked object of the fit window's diagram has its popup in the menu
// bar's "&Bearbeiten", right before "&Ausschnitt...", made anew each time
// the menu opens (one popup, the object marked now); its "&Bearbeiten"
// opens the object's dialog.
TEST_F(FitRoad, TheMarkedObjectsPopupJoinsTheEditMenu)
{
    FitFrame* fit = road.FitWindowOnDecay(1, 3);
    ASSERT_NE(fit, nullptr);
    QMenuBar* bar = road.program.Menus();
    auto popupsBeforeRange = [&] {
        const std::vector<std::pair<int, std::string>> items = OpenEditMenu(bar);
        std::vector<std::string> titles;
        bool range = false;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].first == 9361) {
                range = true;
                if (i > 0 && items[i - 1].first == 0)
                    titles.push_back(items[i - 1].second);
            } else if (items[i].first == 0 && (i + 1 >= items.size() || items[i + 1].first != 9361)) {
                if (items[i].second != "&Diagrammoptionen" && items[i].second != "&Kopieren")
                    ADD_FAILURE() << "a popup elsewhere: " << items[i].second;
            }
        }
        EXPECT_TRUE(range) << "no \"&Ausschnitt...\" in the menu bar";
        return titles;
    };
    EXPECT_EQ(popupsBeforeRange(), std::vector<std::string>{});

    FitWindow* view = fit->Window();
    view->repaint();
    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    ASSERT_TRUE(view->MarkObject(curve, true));
    std::string curveName;
    ASSERT_TRUE(view->GetMarkedName(curveName, -1, -1));
    EXPECT_EQ(popupsBeforeRange(), std::vector<std::string>{curveName});
    EXPECT_EQ(popupsBeforeRange(), std::vector<std::string>{curveName}) << "opened twice, one popup";

    DiagObjRef axis;
    axis.Set(DOK_Axis, 0, 0);
    ASSERT_TRUE(view->MarkObject(axis, true));
    std::string axisName;
    ASSERT_TRUE(view->GetMarkedName(axisName, -1, -1));
    ASSERT_NE(axisName, curveName);
    EXPECT_EQ(popupsBeforeRange(), std::vector<std::string>{axisName});

    // The popup's first item, chosen: the axis's scaling dialog.
    QAction* edit = nullptr;
    for (QAction* top : bar->actions())
        if (QMenu* menu = top->menu(); menu && FromQ(top->text()) == "&Bearbeiten  ")
            for (QAction* a : menu->actions())
                if (a->menu() && FromQ(a->text()) == axisName) {
                    emit a->menu()->aboutToShow();
                    edit = a->menu()->actions().value(0);
                }
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(FromQ(edit->text()), "&Bearbeiten\tEingabe");
    ASSERT_TRUE(edit->isEnabled());
    edit->trigger();
    QApplication::processEvents();
    EXPECT_NE(view->Dialog(SDK_AxisScaling), nullptr);
}

// Strg+Z in a numeric field takes the typing back and then stops at the
// value the field opened with: in the count prompt of "Polynom n-ter
// Ordnung" (a modal dialog) and in the fit dialog beside the fit window.
TEST_F(FitRoad, UndoInANumericFieldStopsAtTheValueItOpenedWith)
{
    road.ImportThroughMenu(WriteDecay());
    FitFrame* fit = road.NewFitWindow();
    ASSERT_NE(fit, nullptr);
    road.driver.Then([](QWidget* d) {
        auto* list = FindCtrlAs<QListWidget>(d, 9671);
        ASSERT_NE(list, nullptr);
        list->setCurrentRow(1);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    std::string opened;
    std::vector<std::string> prompt;
    road.driver.Then([&](QWidget* d) {
        QLineEdit* shown = nullptr;
        for (QLineEdit* edit : d->findChildren<QLineEdit*>())
            if (!edit->isHidden())
                shown = edit;
        ASSERT_NE(shown, nullptr);
        opened = FromQ(shown->text());
        prompt = FitRoadSteps::TypeAndUndo(shown);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    road.Press(Qt::Key_M, Qt::ControlModifier);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(prompt, (std::vector<std::string>{opened + "7", opened, opened, opened}));
    ASSERT_NE(fit->Document().Model(), nullptr);

    if (!fit->Dialogs().IsFitDialogOpen())
        fit->Dialogs().ShowFitDialog(true, false);
    FitDialog* dialog = fit->Dialogs().Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 30000));
    // The polynomial is linear: the dialog shows no iteration count.
    for (int id : {FitDialog::kDigits, FitDialog::kFactor, FitDialog::kFirstValue}) {
        SCOPED_TRACE(id);
        auto* edit = FindCtrlAs<QLineEdit>(dialog, id);
        ASSERT_NE(edit, nullptr);
        const std::string shown = FromQ(edit->text());
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(FitRoadSteps::TypeAndUndo(edit), (std::vector<std::string>{shown + "7", shown, shown, shown}));
    }
}

// "Stellen" and the iteration count typed into the fit dialog come back
// with the project, in the model and in the dialog's fields.
TEST_F(FitRoad, AProjectBringsBackTheFitDialogsDigitsAndIterationCount)
{
    FitFrame* fit = road.FitWindowOnDecay(2, 0);  // the Gauss curve
    ASSERT_NE(fit, nullptr);
    if (!fit->Dialogs().IsFitDialogOpen())
        fit->Dialogs().ShowFitDialog(true, false);
    FitDialog* dialog = fit->Dialogs().Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 30000));
    FitRoadSteps::RetypeField(dialog, FitDialog::kDigits, "8");
    FitRoadSteps::RetypeField(dialog, FitDialog::kIterations, "40");
    ASSERT_EQ(fit->Document().Model()->digits, 8);
    ASSERT_EQ(fit->Document().Model()->iterationCount, 40);

    const std::string project = TestTempPath("stellen.qpr");
    road.SaveProjectAs(project);
    const size_t before = road.prompts.Boxes().size();
    road.OpenProject(project);
    EXPECT_EQ(road.BoxesSince(before), std::vector<std::string>{});
    const std::vector<DMDIChild*> fits = road.WindowsOfKind(WK_FIT);
    ASSERT_EQ(fits.size(), 1u);
    auto* again = static_cast<FitFrame*>(fits[0]);
    FitModel* model = again->Document().Model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->digits, 8);
    EXPECT_EQ(model->iterationCount, 40);
    if (!again->Dialogs().IsFitDialogOpen())
        again->Dialogs().ShowFitDialog(true, false);
    FitDialog* shown = again->Dialogs().Dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(FromQ(FindCtrlAs<QLineEdit>(shown, FitDialog::kDigits)->text()), "8");
    EXPECT_EQ(FromQ(FindCtrlAs<QLineEdit>(shown, FitDialog::kIterations)->text()), "40");
}

// A project whose fit window no longer loads (its stored fit damaged):
// the error is shown, and the windows before and after it come back.
TEST_F(FitRoad, AProjectWithABrokenWindowOpensWithTheOthers)
{
    FitFrame* fit = road.FitWindowOnDecay(1, 3);
    ASSERT_NE(fit, nullptr);
    const std::string fits = TestTempPath("ngc7000.fits");
    ASSERT_EQ(WriteStarField(fits, 64, 48, 12), nullptr);
    road.NewImageWindow(fits);
    road.NewImageWindow(fits);
    const size_t images = road.WindowsOfKind(WK_IMAGE).size();
    const size_t windows = road.Client().Children().size();
    const std::string project = TestTempPath("kaputt.qpr");
    road.SaveProjectAs(project);

    // The fit window's own record, right behind its window record, made
    // unreadable: its type in the directory becomes one no reader knows.
    {
        xdfile f;
        ASSERT_EQ(f.Open(project.c_str(), 1), nullptr);
        bool damaged = false;
        for (uint32_t i = 0; i + 1 <= f.LastEntry() && !damaged; ++i)
            if (f.GetEntryType(i) == XdfView && f.GetEntry(i).key == WK_FIT) {
                f.SetEntryType(i + 1, 0x7777);
                damaged = true;
            }
        ASSERT_TRUE(damaged);
        ASSERT_EQ(f.Close(true), nullptr);
    }

    const size_t before = road.prompts.Boxes().size();
    road.OpenProject(project);
    const std::vector<std::string> shown = road.BoxesSince(before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(road.prompts.Boxes().back().caption, "Fehler:");
    // The box names the window as its title does ("Kurvenfit 1").
    const std::string lead = project + ":\n\nKurvenfit 1: ";
    EXPECT_EQ(road.prompts.Boxes().back().text.substr(0, lead.size()), lead) << road.prompts.Boxes().back().text;
    EXPECT_EQ(road.WindowsOfKind(WK_IMAGE).size(), images) << "the windows after the broken one";
    EXPECT_EQ(road.Client().Children().size(), windows);
    // Not bound to the file it did not read whole: saving asks for a name.
    EXPECT_FALSE(road.Client().ProjectOpen());
    road.Shot("04-projekt-mit-kaputtem-fenster");
}

// A project whose second image window's picture was deleted since: one
// box, the project's, naming the window and the picture it looked for; the
// first window comes back with its picture.
TEST_F(FitRoad, AProjectsBoxNamesTheImageWindowWhosePictureIsGone)
{
    const std::string kept = TestTempPath("m31.fits"), gone = TestTempPath("m33.fits");
    ASSERT_EQ(WriteStarField(kept, 64, 48, 12), nullptr);
    ASSERT_EQ(WriteStarField(gone, 64, 48, 13), nullptr);
    road.NewImageWindow(kept);
    road.NewImageWindow(gone);
    const std::string project = TestTempPath("bilder.qpr");
    road.SaveProjectAs(project);
    ASSERT_TRUE(std::filesystem::remove(gone));

    const size_t before = road.prompts.Boxes().size();
    road.OpenProject(project);
    ASSERT_EQ(road.prompts.Boxes().size(), before + 1) << road.BoxesSince(before).back();
    EXPECT_EQ(road.prompts.Boxes().back().caption, "Fehler:");
    EXPECT_EQ(road.prompts.Boxes().back().text,
              project + ":\n\nBildfenster 2 (" + gone + "): Die Bild-Datei konnte nicht geöffnet werden!");
    const std::vector<DMDIChild*> images = road.WindowsOfKind(WK_IMAGE);
    ASSERT_EQ(images.size(), 2u);
    int shown = 0;
    for (DMDIChild* c : images) {
        Arry image;
        if (static_cast<BitmapFrame*>(c)->ImageView()->Document().CopyCurrentImage(image, false, false))
            ++shown;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(road.Client().ProjectOpen());
    road.Shot("05-projekt-mit-fehlendem-bild");
}

}  // namespace ORV_UNITY_ID
