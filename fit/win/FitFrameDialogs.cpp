/*
 * Ties one floating fit dialog to its MDI fit window and opens the dialogs around it for model,
 * weights, point density and display options. The dialog object is made on first use and then
 * shown and hidden again. Window events reach it by two ways, an event filter on the frame and the
 * MDI area's activation signal; both end in showing, placing or closing the dialog. The flag
 * kHidden in its placement marks a dialog that left with its window and is to come back. Model
 * choice hands this object to ChooseFitModel as the port for its questions.
 */
#include "fit/win/FitFrameDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "fit/UserFuncInsert.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitModelDialogs.h"
#include "fit/win/FitPOptDialog.h"
#include "fit/win/FitWeightDialog.h"
#include "fit/win/FitWindow.h"
#include "fit/win/UserFuncDialog.h"
#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

FitFrameDialogs::FitFrameDialogs(FitFrame& frame) : frame_(frame)
{
    frame_.installEventFilter(this);
}

// Called at every Show of the frame, because the frame may not sit in an MDI area yet when this
// object is made. watching_ prevents a second connection, which would run FrameActivated twice per
// activation.
void FitFrameDialogs::WatchActivation()
{
    QMdiArea* area = frame_.mdiArea();
    if (!area || watching_)
        return;
    watching_ = true;
    QObject::connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        // Qt sends null when the area has no active subwindow left; the dialog is then left as it
        // is.
        if (w)
            FrameActivated(w == &frame_);
    });
}

FitFrameDialogs::~FitFrameDialogs()
{
    frame_.removeEventFilter(this);
    // The window was given a plain pointer in ShowFitDialog, so it is cleared before the member
    // dialog_ frees the dialog.
    if (dialog_ && frame_.Window())
        frame_.Window()->SetFitDialog(nullptr);
}

// Keep the ids equal to those of HandleCommand: EnableCommand asks here, so a command handled
// there but not listed here would get no enabling from this class.
bool FitFrameDialogs::HandlesCommand(int id)
{
    switch (id) {
    case kParameterDisplay:
    case kChooseModel:
    case kFitDialog:
    case kEditFunction:
    case kWeights:
    case kPointDensity:
    case kModelDescription: return true;
    default: return false;
    }
}

bool FitFrameDialogs::HandleCommand(int id)
{
    switch (id) {
    case kChooseModel: ChooseModelAndShow(); return true;
    case kFitDialog: ShowFitDialog(true, false); return true;
    case kEditFunction: EditFitFunction(Doc(), *this); return true;
    case kWeights: EditWeights(); return true;
    case kPointDensity: EditPointDensity(); return true;
    case kModelDescription: ShowModelDescription(); return true;
    case kParameterDisplay: EditParameterDisplay(); return true;
    default: return false;
    }
}

bool FitFrameDialogs::EnableCommand(CommandEnabler& ce)
{
    if (!HandlesCommand(ce.id))
        return false;
    // Enabled without a model too; EditWeights, EditParameterDisplay and ShowModelDescription test
    // for one themselves and return quietly.
    ce.Enable(true);
    if (ce.id == kFitDialog)
        ce.SetCheck(IsFitDialogOpen());
    return true;
}

// ---- the floating fit dialog

bool FitFrameDialogs::IsFitDialogOpen() const
{
    return dialog_ && dialog_->IsOpen();
}

// Works as a toggle: with the dialog open it closes it. Callers that only want it open, such as
// ChooseModelAndShow, therefore test IsFitDialogOpen first.
void FitFrameDialogs::ShowFitDialog(bool showCurve, bool noPlacement)
{
    if (IsFitDialogOpen()) {
        CloseFitDialog();
        return;
    }
    FitDocument& doc = Doc();
    if (!doc.Model()) {
        ChooseFitModel(doc, *this, false);
        // The model is looked up again because the choice can end without one.
        if (!doc.Model())
            return;
    }
    if (!dialog_) {
        dialog_ = std::make_unique<FitDialog>(&frame_, *this);
        dialog_->setWindowTitle(frame_.windowTitle());
        frame_.Window()->SetFitDialog(dialog_.get());
    }
    if (noPlacement && frame_.isMinimized())
        return;
    if (showCurve) {
        frame_.Window()->SetCurveText(FitView::kModelCurve, "");
        doc.ShowFitCurve();
    }
    dialog_->show();
    if (!dialog_->isVisible()) {
        CloseFitDialog();
        doc.ShowError(FitDialog::kCreateFailed);
        return;
    }
    dialog_->ShowParameters(-1);
    if (noPlacement)
        return;
    FitDialogPlace& place = dialog_->Placement();
    // A set kHidden means the dialog is coming back with its window, so its place is applied
    // unchanged and the flag is used up. Otherwise it is docked anew first.
    if (place.options & FitDialogPlace::kHidden) {
        dialog_->Place(false);
        place.options &= ~FitDialogPlace::kHidden;
    } else {
        place.Dock();
        dialog_->Place(false);
    }
}

void FitFrameDialogs::CloseFitDialog()
{
    // A negative result of TakeValues keeps the dialog open, so callers cannot rely on it being
    // closed afterwards.
    if (!IsFitDialogOpen() || dialog_->TakeValues() < 0)
        return;
    dialog_->hide();
    Doc().ShowParameterText(false);
}

void FitFrameDialogs::CloseModel()
{
    // The dialog goes first, while the model whose values it takes still exists.
    CloseFitDialog();
    Doc().CloseModel();
}

int32_t FitFrameDialogs::SetIterationCount(int32_t n)
{
    FitModel* model = Doc().Model();
    if (!IsFitDialogOpen() || !model)
        return 0;
    const int32_t previous = model->iterationCount;
    model->iterationCount = n;
    dialog_->ShowParameters(-1);
    return previous;
}

// Without kAutoHide, activation at most raises an open dialog. With it, going to another subwindow
// sets kHidden and closes the dialog, and coming back finds the flag and shows it again. Closing
// by the menu toggle does not set the flag, so that dialog stays closed.
void FitFrameDialogs::FrameActivated(bool self)
{
    if (!dialog_)
        return;
    FitDialogPlace& place = dialog_->Placement();
    if (!(place.options & FitDialogPlace::kAutoHide)) {
        if (self && IsFitDialogOpen())
            dialog_->raise();
        return;
    }
    if (self) {
        if ((place.options & FitDialogPlace::kHidden) && !IsFitDialogOpen())
            ShowFitDialog(true, false);
    } else if (IsFitDialogOpen()) {
        place.options |= FitDialogPlace::kHidden;
        if (!(place.options & FitDialogPlace::kFixed))
            place.RestorePrevious();
        CloseFitDialog();
    }
}

void FitFrameDialogs::FrameMoved()
{
    if (IsFitDialogOpen())
        dialog_->Place(true);
}

void FitFrameDialogs::FrameResized()
{
    if (!dialog_)
        return;
    FitDialogPlace& place = dialog_->Placement();
    if (frame_.isMinimized()) {
        place.options |= FitDialogPlace::kHidden;
        if (!(place.options & FitDialogPlace::kFixed))
            place.RestorePrevious();
        CloseFitDialog();
    } else if (IsFitDialogOpen()) {
        dialog_->Place(false);
    } else if ((place.options & FitDialogPlace::kHidden) &&
               (frame_.isMaximized() || frame_.isActiveWindow())) {
        // The dialog was tested as closed just above, so the toggle can only open it here.
        ShowFitDialog(true, false);
    }
}

bool FitFrameDialogs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &frame_) {
        switch (event->type()) {
        case QEvent::Move:
            if (IsFitDialogOpen())
                dialog_->Place(false);
            break;
        case QEvent::Resize:
        // One change of the window can bring both events. The second finds the dialog already open
        // and merely places it.
        case QEvent::WindowStateChange: FrameResized(); break;
        case QEvent::Show:
            WatchActivation();
            if (hiddenWithFrame_ && dialog_)
                dialog_->show();
            hiddenWithFrame_ = false;
            break;
        case QEvent::Hide:
            // The dialog goes and comes back with its window.
            hiddenWithFrame_ = IsFitDialogOpen();
            // Hidden directly and not by CloseFitDialog: no values are taken, nothing can refuse,
            // and kHidden stays as it was. hiddenWithFrame_ alone remembers to show it again.
            if (hiddenWithFrame_)
                dialog_->hide();
            break;
        default: break;
        }
    }
    // The base filter returns false, so the frame still handles the event itself.
    return QObject::eventFilter(watched, event);
}

// ---- commands

void FitFrameDialogs::ChooseModelAndShow()
{
    if (ChooseFitModel(Doc(), *this, false) && !IsFitDialogOpen())
        ShowFitDialog(true, false);
}

void FitFrameDialogs::EditPointDensity()
{
    FitRangeDialog dialog(&frame_, Doc());
    if (dialog.Execute() != IDOK)
        return;
    // The point mode is read after the dialog was accepted, so a mode changed by it counts.
    Doc().BuildSimulationGrid(Doc().Grid().pointMode);
    Doc().SetModified(true);
}

void FitFrameDialogs::ShowModelDescription()
{
    FitModel* model = Doc().Model();
    if (!model)
        return;
    const FitModelDesc* desc = model->Desc();
    // The model's own name comes first, then that of its description, then an empty caption.
    const std::string caption = !model->Name().empty() ? model->Name() : desc && desc->name ? desc->name : "";
    MessageBoxPadded(&frame_, model->SourceText().c_str(), caption.c_str(), MB_OK);
}

// ---- FitDialogHost

FitDocument& FitFrameDialogs::Doc()
{
    return frame_.Document();
}

// Global coordinates, since a subwindow's geometry is relative to its parent. Right and bottom lie
// one past the window: left 100 and width 400 give 500, where QRect::right() would say 499.
FitDialogRect FitFrameDialogs::FitWindowRect() const
{
    const QRect r = frame_.frameGeometry();
    const QPoint topLeft = frame_.parentWidget() ? frame_.parentWidget()->mapToGlobal(r.topLeft()) : r.topLeft();
    return FitDialogRect{topLeft.x(), topLeft.y(), topLeft.x() + r.width(), topLeft.y() + r.height()};
}

void FitFrameDialogs::ScreenSize(int32_t& width, int32_t& height) const
{
    const QScreen* screen = frame_.screen() ? frame_.screen() : QApplication::primaryScreen();
    const QRect g = screen ? screen->geometry() : QRect(0, 0, 1280, 720);
    width = g.width();
    height = g.height();
}

void FitFrameDialogs::DialogCommand(int id)
{
    switch (id) {
    // An open dialog is closed by the toggle; a closed one is shown without being placed.
    case kFitDialog: ShowFitDialog(true, true); return;
    case 9610:
        if (ChooseFitModel(Doc(), *this, false) && !IsFitDialogOpen())
            ShowFitDialog(true, false);
        return;
    case 9611: EditWeights(); return;
    case 9613: Doc().ToggleDifference(); return;
    case 9614: frame_.HandleCommand(9370, 0, nullptr); return;
    case 9612: frame_.OpenRangeDialog(nullptr); return;
    case 9616: frame_.HandleCommand(9331, 0, nullptr); return;
    case 9615: EditPointDensity(); return;
    default: return;
    }
}

bool FitFrameDialogs::DialogCommandEnabled(int id, bool& checked)
{
    const FitDocument& doc = Doc();
    switch (id) {
    case 9613:
        // Only this id writes checked; for others the caller's value stands. A shown difference
        // can still be switched off when there is no model.
        checked = (doc.Display().displayFlags & FitDisplay::kShowDiff) != 0;
        return checked || doc.Model() != nullptr;
    default: return true;
    }
}

int FitFrameDialogs::SetDataCurveStyle(int style)
{
    const int previous = dataCurveStyle_;
    // A value outside 0 to 2, such as -1, changes nothing and just reads the current style.
    if (style >= 0 && style <= 2)
        dataCurveStyle_ = style;
    return previous;
}

void FitFrameDialogs::DialogClosed()
{
    FitDocument& doc = Doc();
    if (!doc.View().VisibleInLayer())
        doc.View().Hide();
    if (doc.Model())
        doc.ShowParameterText(false);
}

// ---- FitModelChoicePort

int FitFrameDialogs::ChooseFromList(int currentId)
{
    FitModlDialog dialog(&frame_, currentId);
    return dialog.Execute() == IDOK ? dialog.Result() : -1;
}

bool FitFrameDialogs::AskCount(const char* caption, const char* prompt, int32_t& value, int32_t min, int32_t max)
{
    // The dialog edits a copy, so a cancelled prompt leaves the caller's value alone.
    int32_t v = value;
    if (IntScrollDialog(caption, prompt, &v, min, max, 0, &frame_).Execute() != IDOK)
        return false;
    value = v;
    return true;
}

bool FitFrameDialogs::EditFunction(UserFitFunction& function)
{
    UserFuncDialog dialog(&frame_, function, DefaultInsertTable());
    return dialog.Execute() == IDOK;
}

void FitFrameDialogs::ShowErrorCaption(const char* text, const char* caption)
{
    ErrorBoxCaption(&frame_, text, caption);
}

void FitFrameDialogs::EditWeights()
{
    FitDocument& doc = Doc();
    if (!doc.Model())
        return;
    // An error is reported but does not keep the dialog from opening.
    if (const char* error = doc.PrepareWeights())
        doc.ShowError(error);
    FitWeightDialog dialog(&frame_, doc);
    dialog.Execute();
    // Set after OK and cancel alike, as the result of Execute is not looked at.
    doc.Data().dataCheck = -1;
}

void FitFrameDialogs::EditParameterDisplay()
{
    FitDocument& doc = Doc();
    if (!doc.Model())
        return;
    // Edited as a copy and committed on OK, so cancelling leaves the document's display and its
    // modified state alone.
    FitDisplay display = doc.Display();
    FitPOptDialog dialog(&frame_, display.plotOptions, *doc.Model(), editPlotCurve);
    if (dialog.Execute() == IDOK) {
        doc.CommitDisplay(display);
        doc.SetModified(true);
    }
}
