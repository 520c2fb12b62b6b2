// The plot window's curve commands offscreen: one curve opens its data
// editor without a choice and the editor hands its data back, the styles of
// all curves with an undo step, the new-curve dialog 2660, the curve order
// dialog's prompt, the 2-D field dialog 15830, and the drop answers.
#include "plotwin/PlotWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "plot/CurveCommands.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotCurveHost.h"
#include "plotwin/PlotWindowCommands.h"
#include "plotwin/SheetFieldDialog.h"
#include "shell/PrivateMessages.h"
#include "support/ArtefactShot.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/DListBox.h"
#include "ui/IdxListBox.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/GridDialog.h"
#include "ui/DialogMessages.h"
#include "ui/ListSelDialog.h"
#include "ui/RadioGroup.h"

namespace ORV_UNITY_ID {

namespace {

// The caller receives a bare pointer and must pass it on; Show and the template test give it to
// AddDiagram. Until then the unique_ptr holds the diagram while it is being filled.
Diagram* Sample(int curves)
{
    auto d = std::make_unique<Diagram>(DT_2D);
    AddPlainAxes(*d, 2);
    for (int i = 0; i < curves; ++i)
        d->AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 1, 0.5}).release(), nullptr, 1, true, false);
    return d.release();
}

// False when the window isn't exposed within 30 seconds. Callers wrap it in ASSERT_TRUE, because
// the commands under test need the selected diagram.
bool Show(PlotWidget& w, int curves)
{
    w.AddDiagram(Sample(curves), true, "A", -1);
    w.SelectDiagram(0, true);
    w.resize(600, 420);
    w.show();
    return QTest::qWaitForWindowExposed(&w, 30000);
}

// A page that writes its diagrams without asking for their comments.
class QuietPlot : public PlotWindow {
public:
    int EditComment(std::string&, const std::string&, bool) override { return 0; }
};

// Reads a label or any kind of button; other widgets give an empty string. So does null, since
// qobject_cast passes null through, and a missing control then shows up as a failed comparison
// instead of a crash.
std::string TextOf(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().toStdString();
    return {};
}

}  // namespace

// Follows one editor from the command to its closing. The host finds the curve for a request by
// the dialog named in the record, so the same calls that the grid makes can be made here by hand.
TEST(PlotCurveCommands, OneCurveOpensItsEditorWithoutAChoice)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3");
    ASSERT_TRUE(Show(w, 1));
    PlotWindowCommands commands(w);
    ASSERT_TRUE(commands.Handle(6713, 0, nullptr));
    PlotCurveHost& host = PlotCurveHost::Of(w);
    Curve* c = w.GetCurrentDiagram()->GetCurve(0);
    GridDialog* editor = host.EditorOf(*c);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());

    // The editor's requests reach the curve through the owner interface.
    GridDataRecord fetch;
    fetch.dialog = editor;
    ASSERT_TRUE(host.ObjectRequest(GridRequest::Fetch, fetch));
    EXPECT_EQ(fetch.result, 100);
    // Compares pointers, not values: the fetch hands out the curve's own array.
    EXPECT_EQ(fetch.x, c->RawArray(0));
    GridDataRecord take;
    take.dialog = editor;
    auto x = ValuesArry({5, 6, 7});
    auto y = ValuesArry({1, 2, 3});
    // The record only borrows the arrays; x and y keep owning them throughout the transfer.
    take.x = x.get();
    take.y = y.get();
    ASSERT_TRUE(host.ObjectRequest(GridRequest::Transfer, take));
    EXPECT_EQ(take.result, 0);
    // Index 2 is the last of the new x values 5, 6, 7, which shows that the curve holds the
    // editor's data and no longer its old 0, 0.5, 1.
    EXPECT_EQ(c->RawArray(0)->GetDouble1D(2), 7);
    // A record without a dialog belongs to no curve. The request still counts as handled and
    // reports the failure through its result, -2.
    GridDataRecord stranger;
    ASSERT_TRUE(host.ObjectRequest(GridRequest::Fetch, stranger));
    EXPECT_EQ(stranger.result, -2);

    // A second edit command only focuses the open editor; closing the page's
    // editors without asking forgets it.
    ASSERT_TRUE(commands.Handle(6713, 0, nullptr));
    // The same pointer as before proves that no second editor was made for the curve.
    EXPECT_EQ(host.EditorOf(*c), editor);
    CloseCurveEditorsNow(host, w.GetCurrentDiagram(), -1);
    EXPECT_EQ(host.EditorOf(*c), nullptr);
}

TEST(PlotCurveCommands, StylesOfAllCurvesCanBeUndone)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3");
    ASSERT_TRUE(Show(w, 2));
    // Set directly on the curve, not through a command, so it adds no undo step and gives Undo a
    // known value to come back to.
    w.GetCurrentDiagram()->GetCurve(0)->style.symbol = 0;
    PlotWindowCommands commands(w);
    ASSERT_TRUE(commands.Handle(6788, 0, nullptr));
    EXPECT_EQ(w.GetCurrentDiagram()->GetCurve(0)->style.symbol, 14);
    ASSERT_TRUE(w.Undo());
    EXPECT_EQ(w.GetCurrentDiagram()->GetCurve(0)->style.symbol, 0);
    // The template rules toggle by command.
    const uint16_t rules = w.templateRules;
    ASSERT_TRUE(commands.Handle(6777, 0, nullptr));
    // The exclusive or flips the one bit of value 4 and keeps the others, so the check holds
    // whatever the rules were before.
    EXPECT_EQ(w.templateRules, rules ^ 4);
}

// The first choice, a blank curve, needs neither the list nor the reference check, so both start
// disabled; the third choice enables the list. The test looks at that state and then goes back, so
// that OK still makes a blank curve.
TEST(PlotCurveCommands, NewCurveDialogMakesABlankCurveAndOpensItsEditor)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3");
    ASSERT_TRUE(Show(w, 1));
    // CurveSettings outlives a single test, so blankX is reset before the run and again after it;
    // otherwise the outcome would depend on the order of the tests.
    CurveSettings().blankX = 0;
    ModalDriver driver;
    std::string caption, check;
    bool listEnabled = true, checkEnabled = true, listOnCopy = false;
    driver.Then([&](QWidget* d) {
        caption = d->windowTitle().toStdString();
        check = TextOf(FindCtrl(d, IDC_LISTSEL_CHECK));
        listEnabled = FindCtrl(d, IDC_LISTSEL_LIST)->isEnabled();
        checkEnabled = FindCtrl(d, IDC_LISTSEL_CHECK)->isEnabled();
        auto* group = static_cast<ListSelDialog*>(d)->Radio();
        group->Button(2)->click();
        listOnCopy = FindCtrl(d, IDC_LISTSEL_LIST)->isEnabled();
        // Back to the first choice after the look at the third, or OK would act on the list
        // instead of making a blank curve.
        group->Button(0)->click();
        SaveArtefactShot(d, "new_curve_2660");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    PlotWindowCommands commands(w);
    ASSERT_TRUE(commands.Handle(6747, 0, nullptr));
    EXPECT_EQ(caption, "Neue Kurve erzeugen");
    EXPECT_EQ(check, "&Daten nur referenzieren");
    EXPECT_FALSE(listEnabled);
    EXPECT_FALSE(checkEnabled);
    EXPECT_TRUE(listOnCopy);
    Diagram* d = w.GetCurrentDiagram();
    ASSERT_EQ(d->CurveCount(), 2);
    EXPECT_EQ(d->GetCurve(1)->RawArray(0)->GetDouble1D(1), 1);
    // The command has opened the editor for the new curve by itself; no edit command was sent.
    EXPECT_NE(PlotCurveHost::Of(w).EditorOf(*d->GetCurve(1)), nullptr);
    // The editor is not modal and is still open here, so it is closed without a question before
    // the window goes.
    CloseCurveEditorsNow(PlotCurveHost::Of(w), d, -1);
    CurveSettings().blankX = 0;
}

// The editor of a new blank curve closed with "Abbrechen" takes the curve
// away again; with "Ok", or after "Übernehmen" took its data, the curve stays.
TEST(PlotCurveCommands, NewCurveCancelledInItsEditorLeavesNoCurve)
{
    constexpr int kApply = 15409;  // "&Übernehmen" of the grid dialog
    // The counts include the curve that Show puts in: 1 means that the new one was taken away, 2
    // that it stayed. The third case clicks two buttons in turn, so the editor has to stay open
    // after the first.
    const struct {
        const char* name;
        std::vector<int> buttons;
        int curves;
    } cases[] = {{"Abbrechen", {IDCANCEL}, 1}, {"Ok", {IDOK}, 2}, {"Übernehmen, Abbrechen", {kApply, IDCANCEL}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        PromptsScope scope(prompts);
        PlotWidget w(nullptr, "Plot 3");
        ASSERT_TRUE(Show(w, 1));
        ModalDriver driver;
        // Accepts the dialog as it opens, which relies on the blank curve being the preselected
        // choice.
        driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });  // "2D - &Kurve"
        PlotWindowCommands commands(w);
        ASSERT_TRUE(commands.Handle(6747, 0, nullptr));
        Diagram* d = w.GetCurrentDiagram();
        ASSERT_EQ(d->CurveCount(), 2);
        // A QPointer turns null when the editor is deleted. A plain pointer would dangle in the
        // visibility check after the clicks.
        QPointer<GridDialog> editor = PlotCurveHost::Of(w).EditorOf(*d->GetCurve(1));
        ASSERT_NE(editor, nullptr);
        for (int button : c.buttons)
            ModalDriver::ClickCtrl(editor, button);
        // Lets posted events run, so that work put off while the editor closes is done before the
        // curves are counted.
        QApplication::processEvents();
        // Accepts both ways of closing, an editor already deleted and one that is only hidden.
        EXPECT_TRUE(!editor || !editor->isVisible());
        EXPECT_EQ(d->CurveCount(), c.curves);
        // Taking the curve away again happens without any message box.
        EXPECT_TRUE(prompts.Boxes().empty());
        CloseCurveEditorsNow(PlotCurveHost::Of(w), d, -1);
    }
    CurveSettings().blankX = 0;
}

// Ends the dialog with Cancel, and Handle must still return true: the result tells that the
// command was recognised, not that the order changed.
TEST(PlotCurveCommands, CurveOrderDialogAsksWithTheProgramsPrompt)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3");
    ASSERT_TRUE(Show(w, 2));
    ModalDriver driver;
    std::string caption;
    driver.Then([&](QWidget* d) {
        caption = d->windowTitle().toStdString();
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    PlotWindowCommands commands(w);
    ASSERT_TRUE(commands.Handle(6749, 0, nullptr));
    // The two blanks before "übereinander" belong to the expected caption; the comparison is
    // exact.
    EXPECT_EQ(caption, "Reihenfolge, in der die Kurven  übereinander liegen, ordnen:");
}

// The dialog works on the caller's options and writes the choices back into them, which is how
// they can last beyond one dialog. The split button ends the dialog by itself and sets the answer,
// so OK is never clicked.
TEST(PlotCurveCommands, FieldDialogKeepsItsChoicesForTheRun)
{
    SheetFieldOptions options;
    ModalDriver driver;
    bool firstEnabled = true, keepEnabled = true;
    driver.Then([&](QWidget* d) {
        firstEnabled = FindCtrl(d, 15831)->isEnabled();
        keepEnabled = FindCtrl(d, SheetFieldDialog::IDC_KEEP_FIELD)->isEnabled();
        qobject_cast<QCheckBox*>(FindCtrl(d, 15834))->setChecked(true);
        SaveArtefactShot(d, "sheet_field_15830");
        ModalDriver::ClickCtrl(d, SheetFieldDialog::IDC_SPLIT_COLUMNS);
    });
    SheetFieldDialog dialog(nullptr, options, 2, false);
    dialog.Execute();
    EXPECT_EQ(dialog.Answer(), SFA_COLUMNS);
    EXPECT_FALSE(firstEnabled);
    EXPECT_FALSE(keepEnabled);
    // Comes from ticking control 15834 above.
    EXPECT_TRUE(options.fileComment);
    EXPECT_TRUE(options.firstAsX);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "2D Datenfeld importieren:");
}

// The answer depends on the flags in the record: code 1 gives 2, and the same code with 8 added
// gives 3. The window is neither shown nor given a diagram, so the question must be answerable
// without either.
TEST(PlotCurveCommands, DropQuestionAnswersCopyOrReference)
{
    PlotWidget w(nullptr, "Plot 3");
    SetDragRecord record;
    record.code = 1;
    EXPECT_EQ(SendPayloadTo(&w, UM_DROPSETS, 0, record), 2);
    record.code = 1 | 8;
    EXPECT_EQ(SendPayloadTo(&w, UM_DROPSETS, 0, record), 3);
    EXPECT_EQ(w.HandleMessage(UM_DROPSETS, 7, 0), 8);
}

// Saves a page with a template and two curves, then loads a template from that file twice into new
// windows. The symbols tell the sources apart: 12 can only come from the saved template, 7 only
// from the curve with index 1.
TEST(PlotCurveCommands, TemplateFromAFileTakesItsTemplateOrOneOfItsCurves)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string path = TestTempPath("vorlage.dgm");
    {
        // The source page lives only in this block, so the windows below depend on nothing but the
        // file.
        QuietPlot source;
        Diagram* d = Sample(2);
        d->GetCurve(1)->style.symbol = 7;
        auto templ = std::make_unique<Curve>(DT_2D);
        templ->style.symbol = 12;
        // The diagram takes over the template curve; templ is empty afterwards, so its symbol has
        // to be set before this line.
        d->SetTemplateCurve(std::move(templ));
        source.AddDiagram(d, true, "A", -1);
        ASSERT_TRUE(source.SaveDiagrams({0}, false, path));
    }
    // Row 1 has to give the curve with index 1, so the curves' rows match their indices and the
    // template's row doesn't come ahead of them.
    struct Case {
        int row;   // -1: the preselected template row
        int symbol;
    } cases[] = {{-1, 12}, {1, 7}};
    for (const Case& c : cases) {
        PlotWidget w(nullptr, "Plot 3");
        ASSERT_TRUE(Show(w, 1));
        // Queued once for each case, because each run of the command asks for a file again.
        prompts.QueueFiles({path});
        ModalDriver driver;
        std::string prompt;
        driver.Then([&](QWidget* d) {
            prompt = TextOf(FindCtrl(d, IDC_LISTSEL_PROMPT));
            // With -1 the list is left untouched, so OK takes whatever row the dialog has
            // preselected.
            if (c.row >= 0)
                static_cast<ListSelDialog*>(d)->List()->setCurrentRow(c.row);
            ModalDriver::ClickCtrl(d, IDOK);
        });
        PlotWindowCommands commands(w);
        ASSERT_TRUE(commands.Handle(6771, 0, nullptr));
        EXPECT_EQ(prompt, "Quelle für die Kurvenvorlage auswählen:");
        ASSERT_NE(w.GetCurrentDiagram()->TemplateCurve(), nullptr) << c.row;
        EXPECT_EQ(w.GetCurrentDiagram()->TemplateCurve()->style.symbol, c.symbol);
        EXPECT_TRUE(w.Modified());
    }
}

// Both commands run the same kind of list dialog, one over curves and one over axes. The chosen
// row becomes the index of the marked object: row 1 marks the second curve, then the second axis.
TEST(PlotCurveCommands, MarkCommandsChooseACurveOrAnAxis)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3");
    ASSERT_TRUE(Show(w, 2));
    PlotWindowCommands commands(w);
    struct Case {
        int id;
        int row;
        int kind, index;
        const char* caption;
    } cases[] = {{6837, 1, DOK_Curve, 1, "Kurvenauswahl"}, {6838, 1, DOK_Axis, 1, "Achsenauswahl"}};
    for (const Case& c : cases) {
        // Each command gets its own driver, so a step left over from one case can't answer the
        // dialog of the next.
        ModalDriver driver;
        std::string caption;
        driver.Then([&](QWidget* d) {
            caption = d->windowTitle().toStdString();
            auto* list = static_cast<ListSelDialog*>(d)->List();
            list->setCurrentRow(c.row);
            ModalDriver::ClickCtrl(d, IDOK);
        });
        ASSERT_TRUE(commands.Handle(c.id, 0, nullptr));
        EXPECT_EQ(caption, c.caption);
        const DiagObjRef* marked = w.GetMarkedObject();
        ASSERT_NE(marked, nullptr) << c.id;
        EXPECT_EQ(marked->kind, c.kind);
        EXPECT_EQ(marked->index, c.index);
    }
    // A cancelled choice marks nothing new.
    ModalDriver driver;
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    ASSERT_TRUE(commands.Handle(6837, 0, nullptr));
    // The axis marked by the last case is still the marked object, so cancelling neither sets nor
    // clears a mark.
    EXPECT_EQ(w.GetMarkedObject()->kind, DOK_Axis);
}

// Sends the delete command twice for a curve whose editor is open. A modified editor brings a
// question, and Cancel stops the whole delete: curve and editor both stay. An unmodified editor is
// closed without stopping it.
TEST(PlotCurveCommands, DeleteAndCutAskTheCurvesEditorsFirst)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3");
    ASSERT_TRUE(Show(w, 2));
    PlotWindowCommands commands(w);
    PlotCurveHost& host = PlotCurveHost::Of(w);
    Diagram* d = w.GetCurrentDiagram();
    ASSERT_TRUE(host.OpenEditor(*d->GetCurve(1), "Editor"));
    GridDialog* editor = host.EditorOf(*d->GetCurve(1));
    ASSERT_NE(editor, nullptr);
    // The editor holds changes and the user keeps them: nothing goes.
    editor->Grid()->SetModified(true);
    // Command 6674 acts on the marked object, so the curve with the open editor, index 1, is
    // marked first.
    DiagObjRef ref;
    ref.Set(DOK_Curve, 1, 0);
    ASSERT_TRUE(w.MarkObject(ref, true));
    prompts.QueueAnswer(IDCANCEL);
    ASSERT_TRUE(commands.Handle(6674, 0, nullptr));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Geänderte Daten verwerfen ?"), std::string::npos);
    EXPECT_EQ(d->CurveCount(), 2);
    EXPECT_NE(host.EditorOf(*d->GetCurve(1)), nullptr);
    // Discarding the changes lets the delete go on.
    editor->Grid()->SetModified(false);
    // No new mark is set here: the one from above has to survive the refused delete.
    ASSERT_TRUE(commands.Handle(6674, 0, nullptr));
    EXPECT_EQ(w.GetCurrentDiagram()->CurveCount(), 1);
    // Only curve 0 is left, and it must not have inherited the editor of the deleted one.
    EXPECT_EQ(host.EditorOf(*d->GetCurve(0)), nullptr);
}

// The two ways of ending an editor differ: QuerySave asks and can be stopped by the user, while
// DeleteDiagram closes the editor even though it still holds changes.
TEST(PlotCurveCommands, ClosingThePageAsksTheEditorsAndDeletingDiagramsClosesThem)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3");
    ASSERT_TRUE(Show(w, 1));
    PlotCurveHost& host = PlotCurveHost::Of(w);
    Curve* c = w.GetCurrentDiagram()->GetCurve(0);
    ASSERT_TRUE(host.OpenEditor(*c, "Editor"));
    host.EditorOf(*c)->Grid()->SetModified(true);
    prompts.QueueAnswer(IDCANCEL);
    // Cancel in the editor's question makes the whole query fail, so the page has to stay open;
    // the editor is kept with its changes.
    EXPECT_FALSE(w.QuerySave("Speichern?"));
    ASSERT_NE(host.EditorOf(*c), nullptr);
    // Deleting the diagram closes the editor without a question.
    const size_t asked = prompts.Boxes().size();
    w.DeleteDiagram(0, true);
    // The number of boxes is compared with the count taken just before, because the question from
    // QuerySave is already among them.
    EXPECT_EQ(prompts.Boxes().size(), asked);
    EXPECT_EQ(host.EditorOf(*c), nullptr);
}

}  // namespace ORV_UNITY_ID
