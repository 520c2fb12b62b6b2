/*
 * Builds the dialog that weights the fit data and hands the user's choice to the document through
 * a FitWeightEdit, which also supplies the values the grid shows. The checked button decides which
 * controls are usable: the first three choices go with the fill button, the fourth with the grid,
 * the data sources and the formula. Filling, importing and computing work on the edit object and
 * then redraw the grid. The choice is passed on when Accept succeeds, on closing or on the apply
 * command.
 */
#include "fit/win/FitWeightDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <string>

#include "base/Arry.h"
#include "data/d3DPtrSet.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "fit/win/FitFrame.h"
#include "platform/Controls.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "script/CmdContext.h"
#include "ui/ChooseDataField.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/MessageBoxes.h"
#include "ui/SelectionDialogs.h"
#include "ui/grid/DblGrid.h"

namespace {

const HelpMap kFitWeightDialogHelp[] = {{9761, 6281}, {9762, 6282}, {9765, 6285}, {9763, 6283}, {9764, 6283},
                         {9772, 6280}, {9773, 6280}, {9774, 6280}, {9775, 6280}, {9776, 6280},
                         {9770, 6284}, {0, 0}};

}  // namespace

// The edit object is created in the initialiser list because the body already needs its values and
// count to build the grid.
FitWeightDialog::FitWeightDialog(QWidget* parent, FitDocument& doc, ClipboardPort* clipboard)
    : HDialog(parent, DialogDescr{kHelpTopic, kResource, nullptr, kFitWeightDialogHelp}), doc_(doc), clipboard_(clipboard),
      edit_(std::make_unique<FitWeightEdit>(doc))
{
    setWindowTitle(ToQ("Gewichtung der Fitdaten"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* group = new QGroupBox(ToQ("Gewichtungsverfahren:"), this);
    SetCtrlId(group, kGroup);
    auto* groupRows = new QVBoxLayout(group);
    const char* texts[4] = {"&Gleichgewichtet", "&Umgekehrt proportional zum Betrag von Y",
                            "Proportional zu 1 / exp (|y|)", "&Einzelgewichte definieren"};
    auto* choice = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new QRadioButton(ToQ(texts[i]), group);
        // Button i gets the id kEqual + i, so 9773 to 9776, the last being kIndividual. The order
        // of the texts must therefore match the choice numbers 0 to 3.
        AddCtrl(buttons_[i], kEqual + i);
        choice->addButton(buttons_[i], i);
        groupRows->addWidget(buttons_[i]);
    }
    // A change of choice toggles two buttons, one off and one on. Reacting only to the one
    // switched on runs EnableChoice once, when Choice already finds the new button.
    QObject::connect(choice, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            EnableChoice();
    });
    left->addWidget(group);
    auto* sources = new QGroupBox(ToQ("Daten einfügen:"), this);
    auto* sourceRows = new QGridLayout(sources);
    sourceRows->addWidget(AddButton(kFromClipboard, "&Zwischenablage"), 0, 0);
    sourceRows->addWidget(AddButton(kFromDataSet, "&Datensatz"), 0, 1);
    auto* formulaLabel = new QLabel(ToQ("Aus Fitdaten FX, FY und Fitgewicht FW nach:"), sources);
    formula_ = new QLineEdit(sources);
    AddCtrl(formula_, kFormula);
    formula_->setText(ToQ(FitWeightEdit::Formula()));
    formulaLabel->setBuddy(formula_);
    LabelField(formulaLabel, formula_);
    sourceRows->addWidget(formulaLabel, 1, 0, 1, 2);
    sourceRows->addWidget(formula_, 2, 0);
    sourceRows->addWidget(AddButton(kCompute, "&Berechnen"), 2, 1);
    left->addWidget(sources);
    auto* buttons = new QHBoxLayout;
    auto* ok = static_cast<QPushButton*>(AddButton(IDOK, "&Ok"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(IDCANCEL, "Abbrechen"));
    buttons->addWidget(AddButton(CM_APPLY, "&Übernehmen"));
    buttons->addWidget(AddButton(CM_HELPBUTTON, "&Hilfe"));
    left->addLayout(buttons);
    main->addLayout(left);
    main->addWidget(AddButton(kFill, "==>"));
    grid_ = new DblGrid(this, kGrid, edit_->Values(), 1, static_cast<int>(edit_->Count()), false, " Gw. %1d ",
                        nullptr);
    grid_->SetDigits(6);
    grid_->setMinimumWidth(170);
    grid_->setAccessibleName(ToQ("Gewichte"));
    main->addWidget(grid_, 1);
    // The sign of the stored mode is ignored and larger values count as individual weights: -2
    // checks button 2, and 5 checks button 3.
    int mode = std::abs(doc.Weighting().weightMode);
    SetChoice(mode > 3 ? 3 : mode);
    EnableChoice();
}

FitWeightDialog::~FitWeightDialog() = default;

int FitWeightDialog::Choice() const
{
    for (int i = 0; i < 4; ++i)
        if (buttons_[i]->isChecked())
            return i;
    return 0;
}

void FitWeightDialog::SetChoice(int choice)
{
    // A number outside 0 to 3 falls back to the first button, the same answer Choice gives when no
    // button is checked.
    buttons_[choice < 0 || choice > 3 ? 0 : choice]->setChecked(true);
}

void FitWeightDialog::EnableChoice()
{
    const bool individual = Choice() == 3;
    for (int id : {kGrid, kFromDataSet, kFromClipboard, kCompute, kFormula})
        EnableCtrl(id, individual);
    EnableCtrl(kFill, !individual);
}

void FitWeightDialog::RedrawGrid()
{
    grid_->SetTable(edit_->Values(), 1, static_cast<int>(edit_->Count()), false, " Gw. %1d ", nullptr);
    grid_->SetDigits(6);
    grid_->Relayout(true);
}

void FitWeightDialog::TakeSource(int mode)
{
    // The system port lives on the stack until this method returns and serves only when the
    // constructor was given no clipboard.
    QtClipboardPort system(this);
    ClipboardPort& port = clipboard_ ? *clipboard_ : system;
    d3DPtrSet source;
    std::string name;
    // Null means a source was obtained. An empty text ends the import silently, and other text is
    // shown first.
    const char* error = SelectDataSource(this, port, source, name, mode, nullptr);
    if (error) {
        if (*error)
            ErrorBox(this, error);
        return;
    }
    // Bit i marks array i as usable, which takes a non-empty array of the same shape as the edited
    // weights. If arrays 0 and 2 qualify, the mask is 1 + 4 = 5; a mask of 0 leaves nothing to
    // choose from.
    uint32_t mask = 0;
    for (int i = 0; i < 3; ++i) {
        const Arry* a = source.Get(i);
        if (a && !a->IsEmpty() && a->SameShape(edit_->Edited()))
            mask |= 1u << i;
    }
    if (mask == 0) {
        ErrorBox(this, FitWeightEdit::kShapeMismatch);
        return;
    }
    const int field = ChooseDataField(this, mask, 1);
    if (field < 0)
        return;
    if (!edit_->TakeFrom(*source.Get(field & 3)))
        ErrorBox(this, FitWeightEdit::kShapeMismatch);
    RedrawGrid();
}

bool FitWeightDialog::Accept()
{
    // Only individual weights pass through the grid's own check and the question, and either can
    // keep the dialog open. Both come before edit_->Accept, so a refusal leaves the document's
    // weighting and the remembered formula as they were.
    const int choice = Choice();
    if (choice == 3) {
        if (!grid_->CanClose())
            return false;
        if (const char* question = edit_->AcceptQuestion())
            if (MessageBoxPadded(this, question, FitWeightEdit::kQuestionCaption, MB_OKCANCEL | MB_ICONWARNING) !=
                IDOK)
                return false;
    }
    edit_->Accept(choice);
    // Formula returns a reference, so this assignment is what the constructor of the next dialog
    // puts into the field.
    FitWeightEdit::Formula() = FromQ(formula_->text());
    return true;
}

bool FitWeightDialog::CanClose()
{
    return Accept();
}

void FitWeightDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kFill:
        edit_->Fill(Choice());
        RedrawGrid();
        return;
    case kFromClipboard: TakeSource(1); return;
    case kFromDataSet: TakeSource(2); return;
    case kCompute: {
        // The grid's answer is not used here: the formula is computed whatever it returns, and the
        // redraw follows even after an error.
        grid_->CanClose();
        if (const char* error = edit_->Compute(FromQ(formula_->text()).c_str(), CmdContext::Global()))
            ErrorBox(this, error);
        RedrawGrid();
        return;
    }
    // Stores like closing does but leaves the dialog open, so the result of Accept is not needed.
    case CM_APPLY: Accept(); return;
    default: HDialog::HandleCommand(id, code, sender);
    }
}

namespace {

// Initialising this constant registers the dialog before it is used. The sample has four points
// and weight mode 3, so the dialog opens with the grid and the sources enabled.
[[maybe_unused]] const bool kListedFitWeightDialog = ListDialog("fit_weights_9760", [](QWidget* parent) {
    QMdiArea area;
    int32_t counter = 10302;
    auto* frame = new FitFrame(&area, &counter);
    Arry x = FitArrayOf({1, 2, 3, 4});
    Arry y = FitArrayOf({2, 4, 3, 1});
    frame->Document().TakeData(x, y, 4);
    FitStateBlock state = frame->Document().State();
    state.weightMode = 3;
    frame->Document().SetState(state);
    FitWeightDialog(parent, frame->Document()).Execute();
});

}  // namespace
