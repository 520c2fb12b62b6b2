/*
 * Shows two modal dialogs around a fit: one picks an entry of FitModelTable, the other sets the
 * points and limits of the model curve. In the first, each change of the list row runs
 * ShowSelection, which keeps the table position, the formula and the help topic in step. In the
 * second, Refresh copies the document's grid into members bound to the edits, and Accept carries
 * them back through CommitGrid. Both handle a few commands themselves and leave the rest to
 * HDialog. At the end they are registered with sample data through ListDialog.
 */
#include "fit/win/FitModelDialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "fit/FitDocument.h"
#include "fit/FitModelDesc.h"
#include "fit/win/FitEditText.h"
#include "fit/win/FitFrame.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/NumEditClasses.h"

namespace {

const HelpMap kModelHelp[] = {{9671, 6221}, {9672, 6222}, {0, 0}};
const HelpMap kRangeHelp[] = {{9711, 6250}, {9712, 6251}, {9713, 6252}, {9721, 6253},
                              {9722, 6253}, {9723, 6253}, {0, 0}};

// Counts entries up to the null pointer that ends FitModelTable, so a model added before that
// pointer is picked up without a size to maintain.
int TableCount()
{
    int n = 0;
    while (FitModelTable[n])
        ++n;
    return n;
}

}  // namespace

// ---- FitModlDialog

FitModlDialog::FitModlDialog(QWidget* parent, int currentId)
    : HDialog(parent, DialogDescr{kHelpTopic, kResource, nullptr, kModelHelp})
{
    setWindowTitle(ToQ("Fitmodell auswählen"));
    auto* main = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* listLabel = new QLabel(ToQ("&Modelle:"), this);
    list_ = new QListWidget(this);
    AddCtrl(list_, kList);
    listLabel->setBuddy(list_);
    LabelField(listLabel, list_);
    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(list_, 1);
    row->addLayout(left, 1);
    auto* formulaLabel = new QLabel(ToQ("&Formel:"), this);
    formula_ = new QPlainTextEdit(this);
    formula_->setReadOnly(true);
    AddCtrl(formula_, kFormula);
    formulaLabel->setBuddy(formula_);
    LabelField(formulaLabel, formula_);
    auto* right = new QVBoxLayout;
    right->addWidget(formulaLabel);
    right->addWidget(formula_, 1);
    row->addLayout(right, 1);
    main->addLayout(row, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = static_cast<QPushButton*>(AddButton(IDOK, "&Ok"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(IDCANCEL, "A&bbrechen"));
    buttons->addWidget(AddButton(CM_HELPBUTTON, "&Hilfe / Details"));
    main->addLayout(buttons);

    const int n = TableCount();
    // Row 0 stays selected when no id equals currentId.
    int selected = 0;
    for (int row = 0; row < n; ++row) {
        // The list order differs from the table order, so each row goes through TablePosition,
        // here and again in ShowSelection.
        const FitModelDesc* desc = FitModelTable[TablePosition(row)];
        list_->addItem(ToQ(desc->name ? desc->name : ""));
        if (desc->id == currentId)
            selected = row;
    }
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 24);
    resize(640, 320);
    list_->setCurrentRow(selected);
    // The row was set before the signal is connected, so the first formula and result_ need this
    // direct call.
    ShowSelection();
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int) { ShowSelection(); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        ShowSelection();
        CloseWindow(IDOK);
    });
}

// Rotates the table by one place. With 5 entries, row 0 gives 4, row 1 gives 0 and row 4 gives 3.
// The table must not be empty, or row 0 would give -1; both callers ask only for rows that exist.
int FitModlDialog::TablePosition(int row)
{
    const int n = TableCount();
    return row == 0 ? n - 1 : row - 1;
}

void FitModlDialog::ShowSelection()
{
    const int row = list_->currentRow();
    // Qt reports row -1 when no row is current; the last result and help topic are then kept.
    if (row < 0)
        return;
    result_ = TablePosition(row);
    const FitModelDesc* desc = FitModelTable[result_];
    formula_->setPlainText(FitEditShown(desc->formula ? desc->formula : ""));
    helpTopic_ = desc->helpTopic;
}

void FitModlDialog::HandleCommand(int id, int code, QObject* sender)
{
    // Opens the topic of the selected model, which ShowSelection keeps up to date, and so must be
    // caught before the base class sees the command.
    if (id == CM_HELPBUTTON) {
        ShowHelpTopic(this, helpTopic_);
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

// ---- FitRangeDialog

FitRangeDialog::FitRangeDialog(QWidget* parent, FitDocument& doc)
    : HDialog(parent, DialogDescr{kHelpTopic, kResource, nullptr, kRangeHelp}), doc_(doc)
{
    setWindowTitle(ToQ("Fit-Bereich"));
    auto* main = new QVBoxLayout(this);
    auto* group = new QGroupBox(ToQ("Bereich für die Anzeige der Simulationsrechnung"), this);
    SetCtrlId(group, kGroup);
    auto* grid = new QGridLayout(group);
    const char* texts[3] = {"Simulationswerte &exakt zu den Datenpunkten", "Op&timiert (automatisch verteilen)",
                            "&Definieren:"};
    auto* choice = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QRadioButton(ToQ(texts[i]), group);
        // The ids kOnData, kOptimised and kDefined are consecutive and follow the order of texts,
        // so index i serves the control id, the group id and buttons_ alike.
        AddCtrl(buttons_[i], kOnData + i);
        choice->addButton(buttons_[i], i);
        grid->addWidget(buttons_[i], i, 0, 1, 2);
    }
    QObject::connect(choice, &QButtonGroup::idToggled, this, [this](int, bool on) {
        // A change of choice emits the signal twice, once for the button going off and once for
        // the one going on; only the second is acted on.
        if (on)
            EnableEdits();
    });
    points_ = new ASTEdit(this, kPoints);
    // The edits work directly on pointCount_, simFrom_ and simTo_: their Refresh shows these
    // members, and their Apply must succeed before Accept reads them.
    points_->SetVarRange(&pointCount_, 1u, static_cast<uint32_t>(FitGridState::kMaxPointMode));
    from_ = new DblEdit(this, kFrom, &simFrom_);
    to_ = new DblEdit(this, kTo, &simTo_);
    const char* labels[3] = {"&Punkte:", "&Von:", "&Bis:"};
    QWidget* edits[3] = {points_, from_, to_};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(ToQ(labels[i]), group);
        label->setBuddy(edits[i]);
        LabelField(label, edits[i]);
        grid->addWidget(label, 3 + i, 0);
        grid->addWidget(edits[i], 3 + i, 1);
    }
    main->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = static_cast<QPushButton*>(AddButton(IDOK, "Ok"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(IDCANCEL, "Abbrechen"));
    buttons->addWidget(AddButton(CM_RESTORE, "&Wiederherstellen"));
    buttons->addWidget(AddButton(CM_APPLY, "&Übernehmen"));
    buttons->addWidget(AddButton(CM_HELPBUTTON, "Hilfe"));
    main->addLayout(buttons);
    // Has to come last, as it uses the buttons and all three edits.
    Refresh();
}

void FitRangeDialog::Refresh()
{
    simFrom_ = doc_.Grid().simFrom;
    simTo_ = doc_.Grid().simTo;
    from_->Refresh();
    to_->Refresh();
    // The count shown is the size of the present model curve, not the stored pointMode. It is held
    // within 1 and kMaxPointMode, so an empty curve shows 1.
    const uint64_t n = doc_.Curves().modelX.IsEmpty() ? 0 : doc_.Curves().modelX.GetElemCount();
    pointCount_ = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(n, 1), FitGridState::kMaxPointMode));
    points_->Refresh();
    const int32_t mode = doc_.Grid().pointMode;
    // The sign of pointMode selects the button: 0 gives the first, -1 the second, and 200 the
    // third.
    buttons_[mode == 0 ? 0 : mode < 0 ? 1 : 2]->setChecked(true);
    // Checking a button that is already checked emits no signal, so the edits are set here in any
    // case.
    EnableEdits();
}

void FitRangeDialog::EnableEdits()
{
    const bool defined = buttons_[2]->isChecked();
    for (int id : {kPoints, kFrom, kTo})
        EnableCtrl(id, defined);
}

bool FitRangeDialog::Accept()
{
    // Changes are made to a copy, so a rejected edit returns before the document has been touched.
    FitGridState grid = doc_.Grid();
    if (buttons_[0]->isChecked()) {
        grid.pointMode = 0;
    } else if (buttons_[1]->isChecked()) {
        grid.pointMode = -1;
    } else {
        // Only the third choice reads the edits; with the other two, the limits already in the
        // document stay, and invalid text in the disabled fields does not matter.
        if (!points_->Apply() || !from_->Apply() || !to_->Apply())
            return false;
        grid.pointMode = static_cast<int32_t>(pointCount_);
        grid.simFrom = simFrom_;
        grid.simTo = simTo_;
    }
    doc_.CommitGrid(grid);
    return true;
}

bool FitRangeDialog::CanClose()
{
    // Closing by this way goes no further than CommitGrid, whereas CM_APPLY also builds the grid
    // and marks the document as modified.
    return Accept();
}

void FitRangeDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == CM_APPLY) {
        if (!Accept())
            return;
        // Accept has just committed the mode, so it is read back from the document. The Refresh
        // below then shows the point count and limits the document holds after the build.
        doc_.BuildSimulationGrid(doc_.Grid().pointMode);
        doc_.SetModified(true);
        Refresh();
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

namespace {

// The constant exists for its initializer, which registers the dialog at program start; its value
// is not read.
[[maybe_unused]] const bool kListedModels = ListDialog("fit_model_9670", [](QWidget* parent) {
    FitModlDialog(parent, FitModelGauss).Execute();
});

[[maybe_unused]] const bool kListedRange = ListDialog("fit_range_9710", [](QWidget* parent) {
    QMdiArea area;
    int32_t counter = 10302;
    auto* frame = new FitFrame(&area, &counter);
    {
        FitGridState grid = frame->Document().Grid();
        // A positive mode makes the dialog open on the third choice, with its edits enabled.
        grid.pointMode = 200;
        frame->Document().CommitGrid(grid);
    }
    FitRangeDialog(parent, frame->Document()).Execute();
});

}  // namespace
