// The plot widget's helper for the curve commands (see PlotCurveHost.h).
#include "plotwin/PlotCurveHost.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/Arry.h"
#include "data/MoveRecord.h"
#include "data/QuelmoData.h"
#include "diagram/Diagram.h"
#include "plot/DiagramAt.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotWidget.h"
#include "plotwin/SheetFieldDialog.h"
#include "shell/PrivateMessages.h"
#include "shell/WindowQueries.h"
#include "ui/DListBox.h"
#include "ui/DialogMessages.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/PickerWindow.h"
#include "ui/SheetRangePrompts.h"
#include "ui/WindowImportHost.h"
#include "ui/WindowServices.h"

namespace {

// Connects a PlotWidget with the curve commands: it receives data notices and dropped sets, runs
// the border colour picker, keeps the open data editors and asks the loading questions. Of() finds
// or creates the one helper of a view. editors_ maps a curve to its GridDialog, and newCurves_
// holds the curves that are removed again if their first editing is cancelled. An editor talks
// back through ObjectRequest, which first looks up its curve with CurveOfEditor. Entries must
// therefore be made before an editor is shown and removed before it is destroyed by CloseEditor.
constexpr int kCtrlHeld = 8;   // the key flag of a drag with Ctrl

}  // namespace

PlotCurveHost& PlotCurveHost::Of(PlotWidget& view)
{
    if (auto* host = view.findChild<PlotCurveHost*>(QString(), Qt::FindDirectChildrenOnly))
        return *host;
    // The view is the Qt parent and deletes the helper, so callers must not. Later calls find this
    // same child.
    return *new PlotCurveHost(view);
}

// ViewMessage takes whatever is not UM_DATANOTIFY for a drop, so messages have to pass this test
// first.
bool PlotCurveHost::Serves(unsigned msg)
{
    return msg == UM_DATANOTIFY || msg == UM_DROPSETS;
}

PlotCurveHost::PlotCurveHost(PlotWidget& view) : QWidget(&view), PWindow(this), view_(view)
{
    // The widget exists for its parent, messages and commands only and must not cover the plot.
    hide();
}

PlotCurveHost::~PlotCurveHost()
{
    // An entry is null if its dialog has already gone. deleteLater leaves the deletion to the
    // event loop, so a dialog is not destroyed in the middle of its own handler.
    for (auto& [curve, dialog] : editors_)
        if (dialog)
            dialog->deleteLater();
}

intptr_t PlotCurveHost::ViewMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == UM_DATANOTIFY) {
        SetChangeNotice n;
        n.code = static_cast<int>(wParam);
        // The code decides the type of the payload: 17 brings a MoveRecord, any other code a
        // QuelmoData. A missing payload ends the call with 0.
        if (n.code == 17) {
            // The client's renumbering of the store's sets.
            const MoveRecord* moved = MessagePayload<const MoveRecord>(lParam);
            if (!moved)
                return 0;
            // Copied so that the function below holds its own record and does not depend on the
            // payload's lifetime.
            const MoveRecord move = *moved;
            n.renumber = [move](int32_t set) { return MovedIndex(set, move); };
        } else {
            const QuelmoData* changed = MessagePayload<const QuelmoData>(lParam);
            if (!changed)
                return 0;
            const d2DSet& set = *changed;
            // These pointers lead into the sender's data and hold only during this call. A null z
            // marks a 2D set.
            n.x = &set.X;
            n.y = &set.Y;
            n.z = set.Is2D() ? nullptr : &set.Z;
        }
        return DataNotify(view_, *this, n);
    }
    // UM_DROPSETS
    if (wParam == 0) {
        // This is only the query during a drag, and nothing is changed. The answer is 3 with Ctrl
        // and 2 without: a code of 9 contains bit 8 and gives 3, a code of 1 gives 2, as does a
        // missing record.
        const auto* record = MessagePayload<const SetDragRecord>(lParam);
        return record && (record->code & kCtrlHeld) ? 3 : 2;
    }
    const auto* dropped = MessagePayload<const SetDragRecord>(lParam);
    // Any wParam other than 1, or a drop without a record, gets the same answer 8 as a cancelled
    // drop.
    if (wParam != 1 || !dropped)
        return 8;
    const SetDragRecord& record = *dropped;
    std::vector<int32_t> sets(record.keys.Items().begin(), record.keys.Items().end());
    // The diagram under the drop point (the current one first), else the current one.
    const QPoint at = view_.mapFromGlobal(record.point);
    const int under = DiagramAtPoint(view_.diagrams, view_, at.x(), at.y(), -1);
    Diagram* target = under >= 0 ? view_.diagrams.GetDiagram(under) : view_.GetCurrentDiagram();
    const DropResult r = DropSets(view_, *this, target, sets, (record.code & kCtrlHeld) != 0);
    if (r.cancelled)
        return 8;
    if (!r.error.empty())
        view_.ShowError(r.error, "Fehler in " + view_.BuildTitle(nullptr, true));
    return 1;
}

const CommandRow<PlotCurveHost> PlotCurveHost::kRows[] = {
    Command<PlotCurveHost>(kBorderColorCommand, &PlotCurveHost::CmBorderColor),
};
const CommandTable<PlotCurveHost> PlotCurveHost::kTable{PlotCurveHost::kRows};

void PlotCurveHost::HandleCommand(int id, int code, QObject* sender)
{
    kTable.Handle(*this, id, code, sender);
}

void PlotCurveHost::CmBorderColor(int, int code, QObject*)
{
    if (code != UM_COLORPICKED || !picker_)
        return;
    // pickedColor_ has been filled by the picker through the pointer it was given; closing it
    // without a choice changes nothing.
    const int picked = picker_->GetPickedItem();
    if (picked == kPickNoItem)
        return;
    // The top button and a "no colour" value are both stored as -5; anything else is widened to 64
    // bits, so a real colour is never negative.
    const int64_t color = picked == kPickTopButton || IsNoColor(pickedColor_) ? -5 : int64_t{pickedColor_};
    CurveSettings().borderColor = color;
    if (Diagram* d = view_.GetCurrentDiagram()) {
        StyleAllCurves(*d, kBorderColorCommand, color);
        view_.DiagramChanged(nullptr);
    }
}

void PlotCurveHost::ShowBorderColors()
{
    // The picker is made once and reused. It keeps the address of pickedColor_, which therefore
    // has to be a member, and sends its command to this helper as its parent.
    if (!picker_) {
        pickedColor_ = static_cast<uint32_t>(CurveSettings().borderColor);
        picker_ = new ColorPicker(this, &pickedColor_, 0, kBorderColorCommand, IDS_NOBORDERLINES, IDS_OTHERCOLOR);
    }
    // Opens at half the width and a quarter of the height: in a view of 800 by 600 that is the
    // point (400, 150).
    picker_->Popup(view_.mapToGlobal(QPoint(view_.width() / 2, view_.height() / 4)));
}

// ---- the client

WindowSetPort* PlotCurveHost::Sets()
{
    return TheWindowSets();
}

void PlotCurveHost::OpenSetInputLater(int32_t set)
{
    // The set number is captured by value, because the function runs after this call has returned.
    PostToWindowSets(MainWindowTarget(STM_CLIENT), [set](WindowSetPort& sets) { sets.OpenInputWindow(set); });
}

void PlotCurveHost::ShowSetLater(int32_t set)
{
    PostToWindowSets(MainWindowTarget(STM_CLIENT), [set](WindowSetPort& sets) { sets.ActivateChangedSet(set); });
}

// ---- the editors

GridDialog* PlotCurveHost::EditorOf(const Curve& c) const
{
    // Null means either no entry or an entry whose dialog has been deleted, so callers need only
    // one test.
    auto it = editors_.find(&c);
    return it != editors_.end() ? it->second.data() : nullptr;
}

bool PlotCurveHost::HasEditor(const Curve& c) const
{
    return EditorOf(c) != nullptr;
}

void PlotCurveHost::FocusEditor(Curve& c)
{
    if (GridDialog* d = EditorOf(c)) {
        d->raise();
        d->activateWindow();
    }
}

bool PlotCurveHost::EditorMayClose(Curve& c)
{
    GridDialog* d = EditorOf(c);
    // Without an editor there is nothing to lose and nothing is asked.
    return !d || d->AskDiscard();
}

void PlotCurveHost::CloseEditor(Curve& c)
{
    // Both entries go before Destroy. If the closing dialog then sends a Detach, CurveOfEditor
    // finds no curve, so DropNewCurve cannot run on a curve the caller is still working with.
    QPointer<GridDialog> d = EditorOf(c);
    editors_.erase(&c);
    newCurves_.erase(&c);
    if (d) {
        d->DiscardChanges();
        d->Destroy(IDCANCEL);
    }
}

bool PlotCurveHost::OpenEditor(Curve& c, const std::string& title)
{
    Arry* a[3];
    c.GetArrays(a);
    // The third array is passed only for a 3D curve; null tells the dialog that there is no Z.
    auto* d = new GridDialog(&view_, title.c_str(), this, a[0], a[1], c.form.dimension == 3 ? a[2] : nullptr);
    // The dialog deletes itself when closed, and the guarded pointer in editors_ then turns null.
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Entered before show(), so that a request made while the dialog appears finds its curve. An
    // earlier entry would be overwritten, so the curve must not have an editor yet.
    editors_[&c] = d;
    d->setModal(false);
    d->show();
    return true;
}

int PlotCurveHost::EditorState(const Curve& c) const
{
    const GridDialog* d = EditorOf(c);
    // A curve without an editor counts as synced, since it has no pending edits.
    return d ? d->GetSyncState() : GRID_SYNCED;
}

void PlotCurveHost::EditorDataChanged(Curve& c, int state)
{
    GridDialog* d = EditorOf(c);
    if (!d)
        return;
    // An editor in one of the other states is left as it is, so its contents are not overwritten.
    if (state == GRID_OWNER_REPORTS)
        d->OnOwnerDataChanged();
    else if (state == GRID_SYNCED)
        d->Reload(false);
}

Curve* PlotCurveHost::CurveOfEditor(const GridDialog* dialog) const
{
    // Used only as an address to compare, since the curve may have been deleted. The pointer
    // returned comes from the walk over the diagrams.
    const Curve* found = nullptr;
    for (const auto& [curve, d] : editors_)
        if (d == dialog)
            found = curve;
    if (!found)
        return nullptr;
    // Only a curve still on the page takes the editor's data.
    for (int i = 0; i < view_.diagrams.Count(); ++i)
        if (const Diagram* d = view_.diagrams.GetDiagram(i))
            for (Curve* c = d->FirstCurve(); c; c = c->next)
                if (c == found)
                    return c;
    return nullptr;
}

void PlotCurveHost::EditingNewCurve(const Curve& c)
{
    if (HasEditor(c))
        newCurves_.insert(&c);
}

void PlotCurveHost::DropNewCurve(Curve& c)
{
    for (int i = 0; i < view_.diagrams.Count(); ++i) {
        Diagram* d = view_.diagrams.GetDiagram(i);
        int index = 0;
        // If the curve is not in this diagram, index ends at the curve count and the check below
        // fails, so the next diagram is tried. For the third curve the loop stops at 2.
        for (const Curve* k = d ? d->FirstCurve() : nullptr; k && k != &c; k = k->next)
            ++index;
        if (d && d->GetCurve(index) == &c) {
            d->DeleteCurve(index);
            // Marks hold indices, which move when a curve is deleted, so marks on curves and their
            // parts are removed.
            view_.UnmarkIf(d, DOK_Curve | DOK_Polynomial | DOK_CurveText | DOK_ColorRef, -1);
            view_.DiagramChanged(nullptr);
            return;
        }
    }
}

bool PlotCurveHost::ObjectRequest(GridRequest request, GridDataRecord& record)
{
    Curve* c = CurveOfEditor(record.dialog);
    // Answered before the check for a curve, because a new title needs only the dialog.
    if (request == GridRequest::Refresh) {
        if (record.dialog)
            record.dialog->UpdateTitle();
        return true;
    }
    if (!c) {
        record.result = -2;
        return true;
    }
    record.result = 0;
    switch (request) {
    case GridRequest::Transfer:
        // Once data has been taken over, the curve is no longer provisional and survives a later
        // cancel.
        newCurves_.erase(c);
        record.result = TakeEditedData(view_, *this, *c, record.x, record.y, record.z);
        break;
    case GridRequest::Fetch: {
        Arry* a[3];
        // The editor gets the curve's own arrays, not copies.
        c->GetArrays(a);
        record.x = a[0];
        record.y = a[1];
        record.z = c->form.dimension == 3 ? a[2] : nullptr;
        record.result = 100;
        break;
    }
    case GridRequest::Detach:
        editors_.erase(c);
        // The erase runs in every case and tells whether the curve was still provisional. A new
        // curve closed with Cancel is deleted here, and c must not be used afterwards; one that
        // has transferred its data stays.
        if (newCurves_.erase(c) && record.dialog && record.dialog->ClosingCode() != IDOK)
            DropNewCurve(*c);
        break;
    default: record.result = -1; return false;
    }
    return true;
}

// ---- loading questions

bool PlotCurveHost::AskDimension(const std::string& caption, int& dim)
{
    // The dialog works on a copy, so dim keeps its value if the question is cancelled.
    int32_t value = dim;
    IntScrollDialog dialog(caption.c_str(), "Gewünschte Dimensionalität der Daten:", &value, 2, 3, 0, &view_);
    if (dialog.Execute() != IDOK)
        return false;
    dim = value;
    return true;
}

int PlotCurveHost::ImportSheetRange(const std::string& path, SheetImport& sheet)
{
    // Rows, columns, pairs and blocks may be marked.
    std::string error;
    const int result = ImportSheetRangeFor(&view_, path, sheet, 256 | 512, error);
    // The message is shown here, and the result still goes back to the caller.
    if (!error.empty())
        ErrorBox(&view_, error.c_str());
    return result;
}

int PlotCurveHost::AskSheetField(SheetFieldOptions& options, int result, bool keepEnabled)
{
    SheetFieldDialog dialog(&view_, options, result, keepEnabled);
    dialog.Execute();
    return dialog.Answer();
}

int PlotCurveHost::AskSplitTargets()
{
    return AskSplitQuestion(&view_);
}

TextImportUi* PlotCurveHost::TextUi()
{
    // Created at the first text import and kept; the helper owns it, so the caller must not delete
    // the pointer.
    if (!textUi_)
        textUi_ = std::make_unique<WindowImportHost>(&view_);
    return textUi_.get();
}
