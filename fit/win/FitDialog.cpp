/*
 * Shows one page of the fit model's parameters as value edits and check boxes and carries the
 * user's changes back into the model. Build creates the controls once, ShowParameters loads them,
 * and TakeValues and TakeSettings bring edits back through member copies such as rowValues_.
 * first_ is the model index of the top row, so typed values have to be taken before it moves.
 * filling_ is set while code fills controls, so that their signals are not taken for user input. A
 * new curve is asked for by setting kModelStale and then calling RequestRecompute.
 */
#include "fit/win/FitDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "ui/DialogForm.h"
#include "ui/NumEditClasses.h"

namespace {

// The first number of each pair is a control id from the header's enum; the seven check boxes
// share one topic and so do the seven value edits. The table is passed on without a count, so the
// pair of zeros has to stay last.
const HelpMap kHelp[] = {
    {9660, 6201}, {9661, 6201}, {9662, 6201}, {9663, 6201}, {9664, 6201}, {9665, 6201}, {9666, 6201},
    {9640, 6202}, {9641, 6202}, {9642, 6202}, {9643, 6202}, {9644, 6202}, {9645, 6202}, {9646, 6202},
    {9626, 6203}, {9632, 6215}, {9623, 6204}, {9622, 6205}, {9621, 6206}, {9633, 6216}, {9629, 6207},
    {9630, 6208}, {9631, 6209}, {9627, 6211}, {9628, 6212}, {9624, 6213}, {9625, 6214}, {0, 0}};

// hint may be null; BuildMenu then gives the item no status tip.
struct MenuRow {
    int id;
    const char* text;
    const char* hint;
};

// The keys A, D, P and U named after the tabs are bound separately in BuildMenu, so changing one
// means changing both places.
const MenuRow kMenu[] = {
    {9610, "&Fitmodell wählen\tStrg+M", "Andere Fitfunktionen auswählen"},
    {9611, "&Gewichtung definieren", nullptr},
    {9612, "&Ausschnitt ändern\tStrg+A", "Aktuellen Datenausschnitt ändern"},
    {9613, "&Differenzkurve anzeigen\tStrg+D", "Differenz zwischen Daten und Modellrechnung anzeigen"},
    {9614, "D&iagrammgrenzen anpassen", "Achsenskalierung automatisch anpassen"},
    {9615, "P&unktdichte\tStrg+U", "Punktedichte für die Fitkurve ändern"},
    {9616, "&Plot der Modellierung\tStrg+P", "Plot der Daten und der Modellrechnung"},
    {9617, "Automatisch &verstecken", "Dialog verstecken, wenn das Fitfenster inaktiv ist"},
    {9618, "&Position fixieren", "Position des Dialogs relativ zum Fitfenster fixieren"},
    {9619, "&Andocken an Fitfenster", "Dialog an der rechten Seite des Fitfensters fixieren"},
};

// These ids lie outside 9610 to 9616, the range that is handed to the fit window; the dialog
// carries them out itself.
enum : int { kAutoHide = 9617, kFixPosition = 9618, kDock = 9619, kDialogHelp = 11707 };

// A hidden edit that only catches the keyboard focus at the rows' edges.
QLineEdit* FocusCatcher(QWidget* parent, int id)
{
    auto* e = new QLineEdit(parent);
    SetCtrlId(e, id);
    // Size zero rather than hide(): a hidden widget would drop out of the tab chain and could not
    // catch the focus.
    e->setFixedSize(0, 0);
    e->setFocusPolicy(Qt::TabFocus);
    return e;
}

}  // namespace

FitDialog::FitDialog(QWidget* parent, FitDialogHost& host)
    : HDialog(parent, DialogDescr{kHelpTopic, kResource, nullptr, kHelp}), host_(host)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Build();
}

FitDialog::~FitDialog() = default;

// Creation order matters: factor_ has to exist before the value edits that take it, and the tab
// chain is set last, when all its members exist.
void FitDialog::Build()
{
    auto* main = new QVBoxLayout(this);
    BuildMenu();
    main->setMenuBar(menu_);
    auto* rows = new QGridLayout;
    factor_ = new DblEditSPwr(this, kFactor, kFactorScroll);
    // An edit's digit setting shows one significant digit more than it says.
    factor_->SetDigits(5 - 1);
    factor_->SetEditFlags(static_cast<uint16_t>(factor_->EditFlags() | WriteThrough | NotifyOnStep | NotifyOnEdit));
    auto* factorLabel = new QLabel(ToQ("&Variationsfaktor:"), this);
    factorLabel->setBuddy(factor_);
    LabelField(factorLabel, factor_);
    auto* top = new QHBoxLayout;
    top->addWidget(factorLabel);
    top->addWidget(factor_);
    // No bar is created here; it is looked up by the id given to the factor edit and left out of
    // the layout if there is no such control.
    if (QWidget* bar = Item(kFactorScroll))
        top->addWidget(bar);
    digits_ = new IntEdit(this, kDigits);
    digits_->SetEditFlags(static_cast<uint16_t>(digits_->EditFlags() | WriteThrough | NotifyOnStep | NotifyOnEdit));
    auto* digitsLabel = new QLabel(ToQ("&Stellen"), this);
    digitsLabel->setBuddy(digits_);
    LabelField(digitsLabel, digits_);
    top->addWidget(digitsLabel);
    top->addWidget(digits_);
    main->addLayout(top);

    std::vector<QWidget*> order;
    // The catchers stand at both ends of the value rows and of the box rows. Tabbing past an end
    // lands on one of them, and StepFocus then scrolls by a row or moves on to another group.
    order.push_back(FocusCatcher(this, kBeforeValues));
    for (int i = 0; i < kRows; ++i) {
        values_[i] = new DblEditSFac(this, kFirstValue + i, 0, factor_);
        // Row i keeps the same slot of rowValues_ whichever parameter it shows. The parameter's
        // index is first_ + i, worked out anew at each load and store.
        values_[i]->SetVar(&rowValues_[i]);
        values_[i]->SetDigits(4 - 1);
        // A value the user leaves (Tab, a click elsewhere, Return) goes to the
        // model at once, as in the program's other dialogs.
        values_[i]->SetEditFlags(static_cast<uint16_t>(values_[i]->EditFlags() | NotifyOnStep | NotifyOnEdit));
        boxes_[i] = new QCheckBox(this);
        AddCtrl(boxes_[i], kFirstBox + i);
        LabelField(boxes_[i], values_[i]);
        rows->addWidget(boxes_[i], i, 0);
        rows->addWidget(values_[i], i, 1);
        order.push_back(values_[i]);
    }
    order.push_back(FocusCatcher(this, kAfterValues));
    order.push_back(FocusCatcher(this, kBackToValues));
    order.push_back(FocusCatcher(this, kBackToBoxes));
    order.push_back(FocusCatcher(this, kBeforeBoxes));
    for (int i = 0; i < kRows; ++i)
        order.push_back(boxes_[i]);
    order.push_back(FocusCatcher(this, kAfterBoxes));
    // The filter is what turns focus on a catcher into a call of StepFocus; without it the focus
    // would stay in an edit of size zero.
    for (int id : {kBeforeValues, kAfterValues, kBackToValues, kBackToBoxes, kBeforeBoxes, kAfterBoxes})
        Item(id)->installEventFilter(this);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    SetCtrlId(scroll_, kRowScroll);
    scroll_->setPageStep(kRows);
    scroll_->setAccessibleName(ToQ("Parameterzeilen"));
    // Both tests are needed: filling_ mutes positions set by code, and the comparison with first_
    // avoids reloading a page that is already shown.
    QObject::connect(scroll_, &QScrollBar::valueChanged, this, [this](int pos) {
        if (!filling_ && pos != first_)
            ShowParameters(pos);
    });
    rows->addWidget(scroll_, 0, 2, kRows, 1);
    main->addLayout(rows);

    auto* run = new QHBoxLayout;
    iterations_ = new IntEdit(this, kIterations);
    iterations_->SetEditFlags(
        static_cast<uint16_t>(iterations_->EditFlags() | WriteThrough | NotifyOnStep | NotifyOnEdit));
    iterate_ = static_cast<QPushButton*>(AddButton(kIterate, "x  &Iterieren"));
    run->addWidget(iterations_);
    run->addWidget(iterate_);
    LabelField(iterate_, iterations_);
    run->addWidget(AddButton(kRestore, "&Wiederherstellen"));
    main->addLayout(run);
    main->addWidget(AddButton(kRecompute, "Fitkurve &berechnen"));

    auto* chiRow = new QHBoxLayout;
    auto* chiLabel = new QLabel(ToQ("Chi²:"), this);
    chi_ = new QLineEdit(this);
    chi_->setReadOnly(true);
    AddCtrl(chi_, kChiSquare);
    chiLabel->setBuddy(chi_);
    LabelField(chiLabel, chi_);
    chiRow->addWidget(chiLabel);
    chiRow->addWidget(chi_, 1);
    main->addLayout(chiRow);

    auto* styles = new QHBoxLayout;
    auto* styleLabel = new QLabel(ToQ("Daten:"), this);
    styles->addWidget(styleLabel);
    styles->addWidget(AddButton(kStyleLine, "--------"));
    styles->addWidget(AddButton(kStyleDots, "· · · ·"));
    styles->addWidget(AddButton(kStyleCrosses, "+ + + "));
    main->addLayout(styles);

    formulas_ = new QComboBox(this);
    AddCtrl(formulas_, kFormulaList);
    auto* formulaLabel = new QLabel(ToQ("&Modell:"), this);
    formulaLabel->setBuddy(formulas_);
    LabelField(formulaLabel, formulas_);
    main->addWidget(formulaLabel);
    main->addWidget(formulas_);
    // Each widget is linked to its predecessor, hence the start at 1. Seven values, seven boxes
    // and six catchers make 20 entries and 19 links.
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void FitDialog::BuildMenu()
{
    menu_ = new QMenuBar(this);
    QMenu* options = menu_->addMenu(ToQ("&Optionen"));
    for (const MenuRow& row : kMenu) {
        QAction* a = AddCommandItem(options, row.id, row.text, this);
        if (row.hint)
            a->setStatusTip(ToQ(row.hint));
    }
    // Check marks and enabled states are worked out each time the menu opens, so changes made
    // elsewhere need not update the menu.
    QObject::connect(options, &QMenu::aboutToShow, this, [this, options] { RunMenuEnablers(options, this); });
    AddCommandItem(menu_->addMenu(ToQ("&?")), kDialogHelp, "&Hilfe", this);
    // The dialog's own keys; its other Ctrl keys go to the owner.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_A, 9612}, {Qt::Key_D, 9613}, {Qt::Key_P, 9616}, {Qt::Key_U, 9615}};
    for (const auto& [key, id] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        // A key can be pressed without the menu having been opened, so the enabler runs here first
        // and a disabled command is dropped. The id is copied into the lambda because the loop
        // variable is gone by then.
        QObject::connect(shortcut, &QShortcut::activated, this, [this, id = id] {
            CommandEnabler ce(id);
            EnableCommand(ce);
            if (ce.enabled)
                HandleCommand(id, 0, nullptr);
        });
    }
}

// Visibility is the dialog's only open or closed state; closing hides the window and keeps the
// object with its controls.
bool FitDialog::IsOpen() const
{
    return isVisible();
}

// Returns -1 when an edit cannot be applied, 1 when at least one value was stored and 0 otherwise,
// which includes a missing model and a closed dialog. Callers that are about to run or scroll stop
// at -1.
int FitDialog::TakeValues()
{
    FitDocument& doc = host_.Doc();
    FitModel* model = doc.Model();
    if (!model || !IsOpen())
        return 0;
    bool stored = false;
    // With ten parameters and first_ at 3, rows 0 to 6 stand for parameters 3 to 9. With four
    // parameters the loop ends after row 3, so hidden rows are not read.
    for (int i = 0; i < kRows && first_ + i < model->Count(); ++i) {
        const int k = first_ + i;
        if (values_[i]->IsModified()) {
            // Apply brings the typed text into rowValues_[i]; only after that may the slot be
            // copied to the model.
            if (!values_[i]->Apply())
                return -1;
            model->Values()[k] = rowValues_[i];
            doc.Curves().updateFlags |= FitCurveState::kModelStale;
            stored = true;
        }
        // A changed check mark marks the model as modified but leaves stored false. If nothing
        // else changed the result is 0, and callers that test for more than 0 ask for no new
        // curve.
        if (model->SetFree(k, boxes_[i]->isChecked()))
            doc.ModelModified();
    }
    if (stored)
        doc.ModelModified();
    return stored ? 1 : 0;
}

// Code -1 loads everything from the model, 0 or more is the wanted top row, -2 shows a new
// chi-square and -3 clears it. Each of them also reloads the rows; the formula list, scroll range
// and button text follow only with -1.
void FitDialog::ShowParameters(int code)
{
    FitDocument& doc = host_.Doc();
    FitModel* model = doc.Model();
    if (!model)
        return;
    if (!IsOpen()) {
        // Closed, the parameters show on the model curve.
        doc.ShowParameterText(false);
        return;
    }
    if (code == -1) {
        // The edits hold the dialog's own copies: a model replaced or deleted
        // behind the dialog is never written through.
        factorValue_ = model->variationFactor;
        digitsValue_ = model->digits;
        iterationsValue_ = model->iterationCount;
        factor_->SetVarRange(&factorValue_, 1.00001, 100.0);
        digits_->SetVarRange(&digitsValue_, 1, 13);
        iterations_->SetVarRange(&iterationsValue_, 1, 9999);
        // Strg+Z in these fields stops at the model's settings.
        for (NumEditBase* edit : {static_cast<NumEditBase*>(factor_), static_cast<NumEditBase*>(digits_),
                                  static_cast<NumEditBase*>(iterations_)})
            edit->StartUndoHere();
        // The rows are not taken first on this path: they may still hold text typed for another
        // model. first_ is reset before SetRowDigits, which uses it to find the rows in use.
        first_ = 0;
        // The rows open with four digits; a model whose "Stellen" was set
        // (a fit loaded with a project among them) shows that many. The
        // chi-square is the fit's the model holds.
        if (digitsValue_ != FitModel::kDefaultDigits)
            SetRowDigits(digitsValue_);
        const double chi = model->ChiSquare();
        if (chi >= 0) {
            char text[64];
            std::snprintf(text, sizeof text, "%.4lg", chi);
            chiText_ = text;
        }
    } else if (code >= 0) {
        // The old page has to be stored while first_ still matches it, or the values would go to
        // other parameters. An unreadable value keeps the page where it is.
        if (TakeValues() == -1)
            return;
        // The cap is the same value that limits the scroll bar, so row and bar cannot disagree
        // about the last page.
        first_ = std::min(code, FitDialogLastFirstRow(model->Count()));
    } else if (code == -2) {
        char text[64];
        // Four significant digits: 0.00123456 shows as 0.001235 and 1234567 as 1.235e+06.
        std::snprintf(text, sizeof text, "%.4lg", model->ChiSquare());
        chiText_ = text;
    } else if (code == -3) {
        chiText_.clear();
    }
    chi_->setText(ToQ(chiText_));
    // Restoring is offered only while the function's history holds an entry; this is checked again
    // at every call that gets here.
    EnableCtrl(kRestore, model->Function().History().Stored() > 0);
    ShowRows();
    if (code != -1)
        return;
    // Changing the range can itself move the bar, so filling_ covers all three calls. The range
    // comes before the value because setValue clamps to the range in force.
    filling_ = true;
    const int count = model->Count();
    scroll_->setEnabled(count > kRows);
    scroll_->setRange(0, FitDialogLastFirstRow(count));
    scroll_->setValue(first_);
    filling_ = false;
    const FitModelDesc* desc = model->Desc();
    // A model without a description counts as linear: the button then reads "F&it" and the
    // iteration count is hidden.
    const bool nonlinear = desc && desc->nonlinear;
    iterate_->setText(ToQ(nonlinear ? "x  &Iterieren" : "F&it"));
    ShowCtrl(kIterations, nonlinear);
    formulas_->clear();
    formulas_->addItem(ToQ(model->Name() + ":"));
    const std::string& source = model->SourceText();
    size_t at = 0;
    // Splits at CR or LF alike and skips empty pieces. "a\r\nb" gives "a", then an empty piece
    // between CR and LF, then "b", so the list gets two lines.
    while (at < source.size()) {
        const size_t end = source.find_first_of("\r\n", at);
        const std::string line = source.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty())
            formulas_->addItem(ToQ(line));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    formulas_->setCurrentIndex(0);
}

// Copies the parameters from first_ on into the rows and hides the rows beyond the last one, or
// all of them without a model. Text not yet taken is overwritten, so callers that want to keep it
// call TakeValues first.
void FitDialog::ShowRows()
{
    FitModel* model = host_.Doc().Model();
    filling_ = true;
    for (int i = 0; i < kRows; ++i) {
        const int k = first_ + i;
        const bool shown = model && k < model->Count();
        values_[i]->setVisible(shown);
        boxes_[i]->setVisible(shown);
        if (!shown)
            continue;
        // The slot is set before Refresh, which makes the edit show it; the other way round the
        // row would still show the former parameter.
        rowValues_[i] = model->Values()[k];
        values_[i]->setEnabled(true);
        values_[i]->Refresh();
        // The row shows this parameter now: Strg+Z stops at its value.
        values_[i]->StartUndoHere();
        boxes_[i]->setText(ToQ(model->ParamName(k)));
        boxes_[i]->setChecked((model->Flags()[k] & kFitParamFree) != 0);
        boxes_[i]->setEnabled(model->IsAdjustable(k));
    }
    filling_ = false;
}

// A setting of 5 is passed on as 4, by the digit rule noted in Build.
void FitDialog::SetRowDigits(int digits)
{
    // "Stellen" counts the significant digits a value shows.
    FitModel* model = host_.Doc().Model();
    for (int i = 0; i < kRows; ++i)
        if (model && first_ + i < model->Count())
            values_[i]->SetDigits(digits - 1);
}

// Checks quietly, since it also runs on change notices while a field may be half typed; an
// unreadable field leaves both the member and the model as they were. Store fills the member,
// which is then copied to the model if there is one.
void FitDialog::StoreSettings(int id)
{
    FitModel* model = host_.Doc().Model();
    if (id == kDigits && digits_->Validate(true)) {
        digits_->Store();
        if (model)
            model->digits = digitsValue_;
        SetRowDigits(digitsValue_);
    } else if (id == kFactor && factor_->Validate(true)) {
        factor_->Store();
        if (model)
            model->variationFactor = factorValue_;
    } else if (id == kIterations && iterations_->Validate(true)) {
        iterations_->Store();
        if (model)
            model->iterationCount = iterationsValue_;
    }
}

bool FitDialog::TakeSettings(bool quiet)
{
    // Each modified field checked (its message shown unless quiet), then
    // stored; a field that cannot be read stops the rest.
    const auto take = [&](auto* edit, int id) {
        // An untouched field counts as success and is not written back.
        if (!edit->IsModified())
            return true;
        if (!edit->Validate(quiet))
            return false;
        StoreSettings(id);
        return true;
    };
    // The first field that fails ends the chain, so no more than one message appears; fields
    // before it are already stored.
    return take(factor_, kFactor) && take(digits_, kDigits) && take(iterations_, kIterations);
}

// Qt sends ActivationChange on gaining and on losing activation; isActiveWindow tells the two
// apart, and only the loss goes on.
void FitDialog::changeEvent(QEvent* e)
{
    HDialog::changeEvent(e);
    // The user leaving the dialog for another window: what the fields show
    // goes to the model (a field that cannot be read keeps its text until
    // the user comes back or runs).
    if (e->type() != QEvent::ActivationChange || isActiveWindow() || !IsOpen() || filling_ ||
        QCoreApplication::closingDown())
        return;
    TakeSettings(true);
    // The edited rows are checked quietly before the first is stored, so one unreadable row keeps
    // all of them out of the model for now.
    for (int i = 0; i < kRows; ++i)
        if (values_[i]->isVisible() && values_[i]->IsModified() && !values_[i]->Validate(true))
            return;
    if (TakeValues() > 0) {
        host_.Doc().Curves().updateFlags |= FitCurveState::kModelStale;
        host_.Doc().RequestRecompute(false);
    }
}

// Runs when a value edit reports a change. TakeValues goes through all shown rows, so the number
// of the changed row is not needed.
void FitDialog::ValueChanged()
{
    FitDocument& doc = host_.Doc();
    doc.ModelModified();
    TakeValues();
    doc.Curves().updateFlags |= FitCurveState::kModelStale;
    doc.RequestRecompute(false);
}

// Moves the focus on from a catcher. With ten parameters the last top row is 3: Tab out of the
// last value at first_ 2 scrolls to 3 and stays in the bottom edit, while at 3 it goes on to the
// factor.
void FitDialog::StepFocus(int hiddenId)
{
    FitModel* model = host_.Doc().Model();
    const int count = model ? model->Count() : 0;
    const int shown = std::min(count, static_cast<int>(kRows));
    auto focus = [this](int id) {
        if (QWidget* w = Item(id))
            w->setFocus(Qt::OtherFocusReason);
    };
    // The bar is set from first_ and not from the argument, because ShowParameters may cap the row
    // or refuse to scroll. filling_ keeps the bar from calling back.
    auto stepTo = [this](int first) {
        ShowParameters(first);
        filling_ = true;
        scroll_->setValue(first_);
        filling_ = false;
    };
    switch (hiddenId) {
    case kAfterBoxes:
        // For a model with fewer rows than kRows the right side is negative, so the test holds at
        // first_ 0 and nothing scrolls.
        if (first_ >= count - kRows) {
            focus(kFirstValue);
        } else {
            stepTo(first_ + 1);
            focus(kFirstBox + kRows - 1);
        }
        break;
    case kAfterValues:
        if (first_ >= count - kRows) {
            focus(kFactor);
        } else {
            stepTo(first_ + 1);
            focus(kFirstValue + kRows - 1);
        }
        break;
    case kBeforeValues:
        if (first_ <= 0) {
            // Ids run on from the catcher, so adding the number of shown rows gives the last shown
            // box: 9659 + 4 is the fourth. Without rows it is kBeforeBoxes itself, which passes
            // the focus to the formula list.
            focus(kBeforeBoxes + shown);
        } else {
            stepTo(first_ - 1);
            focus(kFirstValue);
        }
        break;
    case kBackToValues: focus(kBeforeValues + shown); break;
    case kBackToBoxes: focus(kFirstBox); break;
    case kBeforeBoxes:
        if (model && first_ > 0) {
            stepTo(first_ - 1);
            focus(kFirstBox);
        } else {
            focus(kFormulaList);
        }
        break;
    default: break;
    }
}

bool FitDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const int id = CtrlId(static_cast<QWidget*>(watched));
        // The focus change is still under way inside FocusIn, so the next one waits for the event
        // loop. With this as the timer's context, nothing is called once the dialog is gone.
        QTimer::singleShot(0, this, [this, id] { StepFocus(id); });
    }
    return HDialog::eventFilter(watched, event);
}

bool FitDialog::event(QEvent* e)
{
    // The hints of the dialog's menu show in the main window's status bar.
    if (e->type() == QEvent::StatusTip) {
        // The comparison with this prevents the event from being sent back to the dialog without
        // end.
        if (QWidget* main = AppMainWindow(); main && main != this) {
            QCoreApplication::sendEvent(main, e);
            return true;
        }
    }
    return HDialog::event(e);
}

void FitDialog::SaveState(uint8_t state[8]) const
{
    // Style -1 only asks for the current style and changes nothing.
    PackFitDialogState(state, &place_, IsOpen(), host_.SetDataCurveStyle(-1));
}

void FitDialog::RestoreState(const uint8_t state[8])
{
    int style = 0;
    FitDialogPlace stored = place_;
    if (UnpackFitDialogState(state, stored, style)) {
        // kPlacing marks a move in progress and must not come back from a saved state, so it is
        // masked out.
        place_.options = stored.options & ~FitDialogPlace::kPlacing;
        place_.x = stored.x;
        place_.y = stored.y;
        // A closed dialog is opened through the fit window first; Place then works with the frame
        // of the open dialog.
        if (!IsOpen())
            host_.DialogCommand(9358);
        Place(true);
    }
    host_.SetDataCurveStyle(style);
}

void FitDialog::RememberPosition()
{
    const QRect g = frameGeometry();
    // QRect's right and bottom name the last pixel inside, hence the + 1 for edges just outside: a
    // frame 200 wide at left 100 has right() 299 and passes 300.
    place_.Remember(host_.FitWindowRect(), FitDialogRect{g.left(), g.top(), g.right() + 1, g.bottom() + 1});
}

void FitDialog::Place(bool force)
{
    const QRect g = frameGeometry();
    int32_t w = 0, h = 0, x = 0, y = 0;
    host_.ScreenSize(w, h);
    if (!place_.Place(force, host_.FitWindowRect(), FitDialogRect{g.left(), g.top(), g.right() + 1, g.bottom() + 1},
                      w, h, x, y))
        return;
    // move leads to moveEvent and from there to RememberPosition; the flag marks that move as the
    // program's own for as long as it lasts.
    place_.options |= FitDialogPlace::kPlacing;
    move(x, y);
    place_.options &= ~FitDialogPlace::kPlacing;
}

void FitDialog::Close()
{
    // An unreadable value keeps the dialog open, and the fit window is not told of a closing.
    if (TakeValues() == -1)
        return;
    hide();
    host_.DialogClosed();
}

void FitDialog::moveEvent(QMoveEvent* e)
{
    HDialog::moveEvent(e);
    if (IsOpen())
        RememberPosition();
}

void FitDialog::closeEvent(QCloseEvent* e)
{
    // Qt would hide the window by itself on an accepted event; ignoring it leaves the decision to
    // Close, which may refuse.
    e->ignore();
    Close();
}

void FitDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (code == EN_VALUECHANGED) {
        // ShowRows and other filling code change the edits too; those notices must not be stored
        // as user input.
        if (filling_)
            return;
        if (id >= kFirstValue && id < kFirstValue + kRows) {
            ValueChanged();
        } else if (id == kDigits || id == kFactor || id == kIterations) {
            StoreSettings(id);
        }
        return;
    }
    FitDocument& doc = host_.Doc();
    switch (id) {
    case IDOK: Close(); return;
    case IDCANCEL:
        // Unlike IDOK this takes no values, so unreadable text does not hold the dialog open.
        // Values stored earlier stay in the model.
        hide();
        host_.DialogClosed();
        return;
    case kIterate:
        // What the fields show is what runs; a field that cannot be read
        // shows its message and nothing runs.
        if (!TakeSettings(false) || TakeValues() == -1)
            return;
        doc.RunFit(-1, true, 1e-8);
        return;
    case kRestore:
        if (doc.Model())
            doc.Model()->Restore();
        // The chi-square belonged to the values just replaced, so it is cleared, and the same call
        // loads the restored values into the rows.
        ShowParameters(-3);
        doc.Curves().updateFlags |= FitCurveState::kModelStale;
        doc.RequestRecompute(false);
        return;
    case kRecompute:
        // The axes follow data and the curve drawn anew (unless fixed).
        if (TakeSettings(false) && TakeValues() >= 0) {
            doc.Curves().updateFlags |= FitCurveState::kModelStale | FitCurveState::kRefitAxes;
            doc.RequestRecompute(false);
        }
        return;
    case kStyleLine:
    case kStyleDots:
    // The three ids are consecutive and give styles 0, 1 and 2.
    case kStyleCrosses: host_.SetDataCurveStyle(id - kStyleLine); return;
    case kAutoHide: place_.options ^= FitDialogPlace::kAutoHide; return;
    case kFixPosition:
        if (place_.options & FitDialogPlace::kFixed) {
            place_.options &= ~FitDialogPlace::kFixed;
        } else {
            // The place is remembered before the flag is set, so that the position to be held is
            // the present one.
            RememberPosition();
            place_.options |= FitDialogPlace::kFixed;
        }
        return;
    case kDock:
        place_.Dock();
        Place(false);
        return;
    case kDialogHelp: ShowDialogHelp(); return;
    case 9613:
        // The window handles the command first; the curve is then requested with the values now in
        // the rows.
        host_.DialogCommand(id);
        if (TakeValues() >= 0) {
            doc.Curves().updateFlags |= FitCurveState::kModelStale;
            doc.RequestRecompute(false);
        }
        return;
    default:
        if (id >= 9610 && id <= 9616) {
            host_.DialogCommand(id);
            return;
        }
        HDialog::HandleCommand(id, code, sender);
    }
}

void FitDialog::EnableCommand(CommandEnabler& ce)
{
    switch (ce.id) {
    case kAutoHide: ce.SetCheck((place_.options & FitDialogPlace::kAutoHide) != 0); return;
    case kFixPosition: ce.SetCheck((place_.options & FitDialogPlace::kFixed) != 0); return;
    case kDock:
    case kDialogHelp: return;
    default: break;
    }
    if (ce.id >= 9610 && ce.id <= 9616) {
        bool checked = false;
        ce.Enable(host_.DialogCommandEnabled(ce.id, checked));
        // Of the forwarded commands only 9613 shows a check mark; the answer for the others is
        // dropped.
        if (ce.id == 9613)
            ce.SetCheck(checked);
        return;
    }
    HDialog::EnableCommand(ce);
}
