// Window management of the MDI client (see Quelmo.h): every operation that
// concerns all document windows builds one VisitRequest, walks the windows
// in creation order with it and reads the answer back from the record.
#include "app/Quelmo.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <cstdlib>

#include "app/ClientEvents.h"
#include "app/ClientSetDialogs.h"
#include "data/DDtIterator.h"
#include "data/QuelmoData.h"
#include "plot/PlotWindow.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "shell/ClientVisit.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"
#include "ui/IdxSel.h"

// A mask of -1 passes every kind, even one outside 0 to 31. Otherwise bit n stands for kind n, so
// a mask of 2 passes kind 1 alone. The 64-bit shift keeps kind 31 valid.
bool PassesKindMask(int64_t mask, int kind)
{
    return mask == -1 || (kind >= 0 && kind < 32 && (mask & (int64_t{1} << kind)) != 0);
}

// Here 0 passes every window, unlike the kind mask, where that is -1. Only the low half of the
// layer word counts: with mask 4, the word 0x00030005 passes because 5 contains 4.
bool PassesLayerMask(int64_t mask, uint32_t layerWord)
{
    return mask == 0 || ((layerWord & 0xFFFFu) & static_cast<uint32_t>(mask)) != 0;
}

namespace {

// Upper case one character at a time, as the window titles were compared:
// a letter without a single upper-case form (such as "ß") stays.
QString Upper(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = c.toUpper();
    return out;
}

} // namespace

// Bit 0 of the mode makes the comparison heed case; the two bits above choose whole title, start,
// end or any part. For a title "Plot 1", the name "plot" matches in mode 2 but not in mode 3.
bool TitleMatches(const std::string& title, const std::string& name, int mode)
{
    const bool ignoreCase = (mode & 1) == 0;
    const QString t = ignoreCase ? Upper(ToQ(title)) : ToQ(title);
    const QString n = ignoreCase ? Upper(ToQ(name)) : ToQ(name);
    switch (mode & 7) {
    case 0:
    case 1: return t == n;
    case 2:
    case 3: return t.startsWith(n);
    case 4:
    case 5: return n.size() <= t.size() && t.endsWith(n);
    default: return t.contains(n);
    }
}

// The record is both question and answer: the visits write their results into it, and the caller
// reads them after the walk.
void Quelmo::VisitChildren(VisitRequest& request)
{
    // A snapshot of guarded pointers: a visit may destroy the window it
    // visits (and with it nothing else of the list).
    std::vector<QPointer<DMDIChild>> children;
    for (DMDIChild* child : Children())
        children.emplace_back(child);
    for (const QPointer<DMDIChild>& child : children)
        if (child)
            VisitChild(*child, request);
}

// The fields a4, a8 and a12 change their meaning with the code, so check both the case and the
// caller before touching one. The walk has no early end: cases that want the first hit or the
// first refusal test the record themselves and ignore the remaining windows.
void Quelmo::VisitChild(DMDIChild& child, VisitRequest& r)
{
    const int kind = child.Kind();
    const uint32_t layer = child.LayerWord();
    switch (r.code) {
    case VISIT_BY_ID:
        if (child.WindowId() == r.a4)
            r.window = &child;
        return;
    case VISIT_NTH_OF_KINDS:
        if (r.window || !PassesKindMask(r.a4, kind))
            return;
        // Counts down over the passing windows: starting at 2, the first two lower it to 0 and the
        // third is taken. Negative values other than -1000 take the first.
        if (r.a8 > 0) {
            --r.a8;
        } else if (r.a8 == -1000) {
            // The focus usually sits on a widget deep inside the window, so its ancestors count
            // too.
            QWidget* focus = QApplication::focusWidget();
            if (focus && (focus == &child || child.isAncestorOf(focus)))
                r.window = &child;
        } else {
            r.window = &child;
        }
        return;
    case VISIT_Z_LIST:
        if (!r.zlist || !PassesKindMask(r.a4, kind))
            return;
        // Only the entry of this window is filled in. The list keeps its order, so it can be
        // walked by creation and read by stacking.
        for (ZEntry& e : *r.zlist)
            if (e.handle == &child)
                e.window = &child;
        return;
    case VISIT_BY_TITLE:
        // The kind mask and the comparison mode share a4, as packed by FindChildByTitle.
        if (!r.window && r.name && PassesKindMask(r.a4 & 0xFFFFFF, kind) &&
            TitleMatches(FromQ(child.windowTitle()), *r.name, (r.a4 >> 24) & 7))
            r.window = &child;
        return;
    case VISIT_PLOTS:
        if (kind == WK_PLOT) {
            // Ends as the last plot window, so it is a clear answer only when the count is 1.
            r.window = &child;
            ++r.a4;
        }
        return;
    case VISIT_LIST_WINDOWS:
        if (!r.target || !PassesKindMask(r.a8, kind) || child.WindowId() == r.a12)
            return;
        ++r.a4;
        // An unrestricted list gets running numbers, such as "3: " before the title. Windows left
        // out above use up no number.
        r.target->Add(r.a8 == -1 ? std::to_string(r.a4) + ": " + FromQ(child.windowTitle())
                                 : FromQ(child.windowTitle()),
                      child.WindowId());
        return;
    case VISIT_MAY_CLOSE:
        // The caller starts a4 at 1; after the first refusal no further window is asked.
        if (r.a4 != 0 && PassesKindMask(r.a8, kind))
            r.a4 = child.StateRequest(STATE_CAN_CLOSE) ? 1 : 0;
        return;
    case VISIT_PLACEMENT_CHANGED:
        // The reverse of the case above: a4 starts at 0, and the first yes ends the asking.
        if (r.a4 == 0 && PassesKindMask(r.a8, kind))
            r.a4 = child.StateRequest(STATE_PLACEMENT_QUERY) ? 1 : 0;
        return;
    case VISIT_SET_PLACEMENT:
        if (PassesKindMask(r.a8, kind))
            SendMessageTo(&child, UM_FRAMESTATE, 1, r.a4 != 0 ? 1 : 0);
        return;
    case VISIT_MARK_FORCED:
        if (PassesKindMask(r.a8, kind))
            child.StateRequest(STATE_MARK_FORCED);
        return;
    case VISIT_DROP_CHANGES:
        if (PassesKindMask(r.a8, kind)) {
            // Marking for forced close also drops the placement bit and asks
            // for the layout report; then the modified bit goes.
            child.StateRequest(STATE_MARK_FORCED);
            child.StateRequest(0);
        }
        return;
    case VISIT_OR_LAYERS:
        r.a4 |= static_cast<int32_t>(layer & 0xFFFF);
        return;
    case VISIT_SET_LAYERS: {
        const uint16_t bits = static_cast<uint16_t>(r.a4);
        // a8 decides between adding the layers in a4 and taking them away.
        child.SetLayerMask(r.a8 != 0 ? (child.LayerMask() | bits) : (child.LayerMask() & ~bits));
        return;
    }
    case VISIT_ADD_LAYERS:
        // a8 selects the windows by their layers, a4 holds the layers they gain.
        if (PassesLayerMask(r.a8, layer))
            child.SetLayerMask(child.LayerMask() | static_cast<uint16_t>(r.a4));
        return;
    case VISIT_ADD_LAYERS_ONLY: {
        const uint32_t own = layer & 0xFFFF;
        // Takes windows that lie on some of the layers in a8 and on no others. With a8 of 6, a
        // window on 2 passes, but one on 3 does not, as its bit 1 is foreign. With a8 of 0, only
        // windows on no layer pass.
        const bool onlyThese = r.a8 == 0 ? own == 0 : (own & ~static_cast<uint32_t>(r.a8)) == 0 && own != 0;
        if (onlyThese)
            child.SetLayerMask(child.LayerMask() | static_cast<uint16_t>(r.a4));
        return;
    }
    case VISIT_REMOVE_LAYERS:
        // The window must lie on a layer being removed and on one in a8. Here an a8 of 0 matches
        // nothing, as the test does not go through PassesLayerMask.
        if ((layer & static_cast<uint32_t>(r.a4)) && (layer & static_cast<uint32_t>(r.a8) & 0xFFFF))
            child.SetLayerMask(child.LayerMask() & ~static_cast<uint16_t>(r.a4));
        return;
    case VISIT_CAN_CLOSE:
        // Here a8 is a layer mask, not a kind mask as in the other closing question.
        if (r.a4 != 0 && PassesLayerMask(r.a8, layer))
            r.a4 = child.CanClose() ? 1 : 0;
        return;
    case VISIT_TAGS:
        // The tag is the upper half of the layer word; the lower half holds the layers.
        if (r.tags)
            r.tags->push_back({&child, static_cast<int32_t>(layer >> 16)});
        return;
    case VISIT_DESTROY:
        // The layers are in a4 and the kinds in a8, the same as for showing hidden windows, so one
        // record can serve both walks.
        if (PassesLayerMask(r.a4, layer) && PassesKindMask(r.a8, kind)) {
            // Destroyed now: the window reports its end on the way out.
            child.StateRequest(STATE_MARK_FORCED);
            // The reference is dead from here on, so nothing may follow that uses the child. The
            // walk goes on through its guarded pointers.
            delete &child;
        }
        return;
    case VISIT_CMDLINE:
        if (child.WindowId() == 5099 || child.WindowId() == 5100)
            r.window = &child;
        return;
    case VISIT_NOTIFY_FITS:
        // Fit windows take data notices themselves, while plots and images take them in their
        // view.
        if (kind == WK_FIT)
            SendMessageTo(&child, UM_DATANOTIFY, r.wParam, r.lParam);
        return;
    case VISIT_NOTIFY_PLOTS:
        if (kind == WK_PLOT)
            SendMessageTo(child.View(), UM_DATANOTIFY, r.wParam, r.lParam);
        return;
    case VISIT_NOTIFY_IMAGES:
        if (kind == WK_IMAGE)
            SendMessageTo(child.View(), UM_DATANOTIFY, r.wParam, r.lParam);
        return;
    case VISIT_PRINTER_CHANGED:
        SendMessageTo(child.View(), UM_PRINTERCHANGED, r.wParam, r.lParam);
        return;
    case VISIT_SHOW_HIDDEN:
        if (PassesLayerMask(r.a4, layer) && PassesKindMask(r.a8, kind) && !child.isVisible()) {
            // Far outside the client, without activation or a change of Z order.
            child.setAttribute(Qt::WA_ShowWithoutActivating, true);
            child.move(22222, 22222);
            // The qualified call runs the base class version and so passes over any override in
            // DMDIChild.
            child.QMdiSubWindow::setVisible(true);
        }
        return;
    default:
        VisitData(child, r);
        return;
    }
}

// Takes the codes that VisitChild does not handle. A data view receives the whole record whatever
// the code is and may answer in it; other windows know just the three codes below.
void Quelmo::VisitData(DMDIChild& child, VisitRequest& r)
{
    const int kind = child.Kind();
    if (kind == WK_DATAVIEW) {
        child.DataRequest(r);
        return;
    }
    switch (r.code) {
    case VISIT_SELECTION:
        if (kind == WK_DATAINPUT)
            SendMessageTo(&child, UM_GRIDNOTIFY, 4, 0);
        return;
    case VISIT_GRID_OBJECT:
        // Once a window has taken the object, lParam is 0 and no further input window is offered
        // it.
        if (kind == WK_DATAINPUT && r.lParam != 0 &&
            SendMessageTo(&child, UM_GRIDNOTIFY, static_cast<uintptr_t>(r.a4), r.lParam) == 1001)
            r.lParam = 0; // taken
        return;
    case VISIT_RENUMBER:
        // Each kind has its own number for the same notice. lParam is the id of the lent move
        // record, which lives only as long as the walk.
        if (kind == WK_DATAINPUT)
            SendMessageTo(&child, UM_GRIDNOTIFY, 3, r.lParam);
        else if (kind == WK_PLOT || kind == WK_IMAGE)
            SendMessageTo(child.View(), UM_DATANOTIFY, 17, r.lParam);
        else if (kind == WK_FIT)
            SendMessageTo(&child, UM_DATANOTIFY, 5, r.lParam);
        return;
    default:
        return;
    }
}

// A given id is looked up as it is. For 0 the current plot window is taken, or else the only plot
// window there is.
DMDIChild* Quelmo::FindTargetWindow(int32_t id)
{
    if (id != 0)
        return FindChildById(id);
    // The stored id may be negative, so its sign is dropped for the search. The second test keeps
    // 0 from passing as a real id.
    if (DMDIChild* w = FindChildById(std::abs(currentPlotId_)); w && currentPlotId_ != 0)
        return w;
    // The remembered window is gone, so later calls do not search for it again.
    currentPlotId_ = 0;
    VisitRequest r;
    r.code = VISIT_PLOTS;
    VisitChildren(r);
    // With two or more plot windows the choice would be a guess, so the answer is null.
    return r.a4 == 1 ? r.window : nullptr;
}

std::vector<QWidget*> Quelmo::ZOrder() const
{
    std::vector<QWidget*> out;
    const QList<QMdiSubWindow*> stack = subWindowList(QMdiArea::StackingOrder);
    // Qt lists the stacking order with the topmost window last; read backwards, the topmost comes
    // first.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        out.push_back(*it);
    return out;
}

DMDIChild* Quelmo::FindChild(int32_t kindBits, int32_t n)
{
    VisitRequest r;
    r.a4 = kindBits;
    // Every number except -999 is settled by the visit itself, including -1000 for the focus.
    if (n != -999) {
        r.code = VISIT_NTH_OF_KINDS;
        r.a8 = n;
        VisitChildren(r);
        return r.window;
    }
    std::vector<ZEntry> z;
    for (QWidget* w : ZOrder())
        z.push_back({w, nullptr});
    r.code = VISIT_Z_LIST;
    r.zlist = &z;
    VisitChildren(r);
    // Windows of other kinds kept a null entry, so the first filled one is the topmost of the
    // wanted kinds.
    for (const ZEntry& e : z)
        if (e.window)
            return e.window;
    return nullptr;
}

DMDIChild* Quelmo::FindChildByTitle(int32_t kindBits, const std::string& name, int mode)
{
    VisitRequest r;
    r.code = VISIT_BY_TITLE;
    // Mode 2 with kinds 0x133 gives 0x02000133. Kinds from 24 on are cut off and cannot be found
    // by title. The shift is done unsigned, so a high mode does not overflow.
    r.a4 = static_cast<int32_t>((static_cast<uint32_t>(mode & 0xFF) << 24) | (kindBits & 0xFFFFFF));
    r.name = &name;
    VisitChildren(r);
    return r.window;
}

DMDIChild* Quelmo::FindCmdWindow()
{
    VisitRequest r;
    r.code = VISIT_CMDLINE;
    VisitChildren(r);
    return r.window;
}

// Returns how many entries were added; the target is not emptied first.
int Quelmo::ListWindows(IdxSel& target, int64_t kindMask, int32_t skipId)
{
    VisitRequest r;
    r.code = VISIT_LIST_WINDOWS;
    r.a8 = kindMask;
    r.a12 = skipId;
    r.target = &target;
    VisitChildren(r);
    return r.a4;
}

int Quelmo::ListWindowsFor(IdxSel& list, int64_t filter1, int32_t filter2)
{
    // Bit 31 is cleared from a positive filter. A negative one passes unchanged, so -1 still means
    // all kinds with running numbers.
    return ListWindows(list, filter1 >= 0 ? filter1 & 0x7FFFFFFF : filter1, filter2);
}

int Quelmo::ListDiagrams(IdxSel& list, int32_t plotKey)
{
    // A key of 0 must not reach FindTargetWindow, which would take it as the current plot.
    DMDIChild* window = plotKey > 0 ? FindTargetWindow(plotKey) : nullptr;
    if (const auto* view = window ? dynamic_cast<const PlotWindow*>(window->View()) : nullptr) {
        const int count =
            view->ListDiagrams([&list](const std::string& text, int32_t key) { list.Add(text, key); }, 1);
        // The diagram index counts from 0, the keys of the list from 1; key 0 below stands for no
        // diagram.
        list.SelectKey(view->diagrams.GetCurrentIndex() + 1);
        return count;
    }
    list.SelectKey(0);
    return 0;
}

d2DSet* Quelmo::DataSetAt(int32_t n, std::string& title)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. On null the title
    // is left untouched.
    if (n < 0 || static_cast<uint32_t>(n) >= sets_.SetCount())
        return nullptr;
    QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(n));
    title = set->Title();
    return set;
}

void Quelmo::CollectWindows(std::vector<LayerTag>& tags)
{
    VisitRequest r;
    r.code = VISIT_TAGS;
    r.tags = &tags;
    VisitChildren(r);
}

// The record is local, so whatever a window writes into it is lost; requests that need an answer
// build their own.
void Quelmo::Broadcast(int32_t code, uintptr_t wParam, intptr_t lParam)
{
    VisitRequest r;
    r.code = code;
    r.wParam = wParam;
    r.lParam = lParam;
    // Copied for the codes whose visit reads a4 instead of wParam.
    r.a4 = static_cast<int32_t>(wParam);
    VisitChildren(r);
}

// Each flag bit serves one group of windows, and several may be set at once. The sets concerned
// are found by their own flags, so those must be set before the call and cleared only after it.
void Quelmo::NotifyWindows(uint32_t flags)
{
    if (flags & 0x1)
        Broadcast(VISIT_SETS_CHANGED, 0, 0);
    if (flags & 0x100) {
        Broadcast(VISIT_SELECTION, 0, 0);
        DDtQuery named(&sets_, CSF_NameChanged);
        // The message carries only an id, so the lent query must stay alive until the broadcast
        // has returned.
        const LentPayload<DDtQuery> lent(named);
        Broadcast(VISIT_NOTIFY_FITS, 6, lent.Id());
    }
    if (flags & 0x200) {
        DDtQuery changed(&sets_, CSF_Changed);
        const LentPayload<DDtQuery> lent(changed);
        Broadcast(VISIT_NOTIFY_IMAGES, 22, lent.Id());
    }
    if (flags & 0x4) {
        DDtQuery changed(&sets_, CSF_Changed);
        const LentPayload<DDtQuery> lent(changed);
        Broadcast(VISIT_NOTIFY_FITS, 3, lent.Id());
    }
    // Bits 0x30 refresh the set manager and section dialogs, bit 0x2 offers
    // the sets' pending grid objects, and bit 0x1 last queues the events of
    // the user buttons: each arrives with its own window.
    if (flags & 0x2)
        NotifyChangedInputWindows();
    // Plots get one message for each changed set, while fits and images get a single query over
    // all of them.
    if (flags & 0x8) {
        // Along the list: asking for each set by number walks it anew.
        uint32_t n = 0;
        for (const QuelmoData* set = sets_.First(); set && n < sets_.SetCount();
             set = static_cast<const QuelmoData*>(set->next), ++n)
            if (set->flags & CSF_Changed) {
                const LentPayload<const QuelmoData> lent(*set);
                Broadcast(VISIT_NOTIFY_PLOTS, 8, lent.Id());
            }
    }
    // Queued last, after the windows have had their notices; there may be no events object.
    if (ClientEvents* events = ClientEvents::Of(this); events && (flags & 0x1))
        events->QueueHandlerEvents(nullptr);
}

// Tells of a set in two ways: data views read the record, where a4 is the flag, and fit windows
// get a message with code 1 for true and 2 for false.
void Quelmo::AnnounceSetData(bool flag, int32_t n)
{
    VisitRequest r;
    r.code = VISIT_SET_PENDING;
    r.a4 = flag ? 1 : 0;
    r.a8 = n;
    VisitChildren(r);
    Broadcast(VISIT_NOTIFY_FITS, flag ? 1 : 2, n);
}

void Quelmo::NotifyLayoutChanged(int32_t n)
{
    VisitRequest r;
    r.code = VISIT_LAYOUT;
    r.a4 = n;
    r.lParam = n;
    VisitChildren(r);
    // The set manager is no document window, so the walk does not reach it.
    ClientSetDialogs(*this).ManagerSetNotice(n);
}

void Quelmo::PrinterChanged(uintptr_t wParam, intptr_t lParam)
{
    Broadcast(VISIT_PRINTER_CHANGED, wParam, lParam);
}

void Quelmo::SendToChildren(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    for (DMDIChild* child : Children())
        SendMessageTo(child, msg, wParam, lParam);
}

// Only types 0 and 1 answer a question: whether every window of the kinds may close, and whether
// any has a changed placement. The others act and return false even when they succeed, so their
// result says nothing.
bool Quelmo::WindowsRequest(int type, int64_t kindMask)
{
    VisitRequest r;
    r.a8 = kindMask;
    switch (type) {
    case 0:
        r.code = VISIT_MAY_CLOSE;
        // Starting from yes, the answer is also true when there are no windows of the kinds.
        r.a4 = 1;
        VisitChildren(r);
        return r.a4 != 0;
    case 1:
        r.code = VISIT_PLACEMENT_CHANGED;
        VisitChildren(r);
        return r.a4 != 0;
    case 2:
        r.code = VISIT_MARK_FORCED;
        break;
    case 3:
        r.code = VISIT_DROP_CHANGES;
        break;
    case 4:
        r.code = VISIT_SET_PLACEMENT;
        r.a4 = 0;
        break;
    case 5:
        // Hidden windows of other layers are shown first, so that closing
        // them runs as for any other window.
        r.code = VISIT_SHOW_HIDDEN;
        // In both walks a4 is a layer mask, and 0 means all layers.
        r.a4 = 0;
        VisitChildren(r);
        r.code = VISIT_DESTROY;
        break;
    default:
        return false;
    }
    VisitChildren(r);
    return false;
}

bool Quelmo::CloseChildren()
{
    // Layer numbers count from 1, mask bits from 0: layer 3 gives 4. With no current layer the
    // mask is 0, which passes every window.
    const int64_t layerMask = currentLayer_ == 0 ? 0 : (int64_t{1} << (currentLayer_ - 1));
    VisitRequest r;
    r.code = VISIT_CAN_CLOSE;
    r.a4 = 1;
    r.a8 = layerMask;
    VisitChildren(r);
    // All windows are asked before any is destroyed, so a refusal leaves all of them open.
    if (r.a4 == 0)
        return false;
    VisitRequest d;
    d.code = VISIT_DESTROY;
    d.a4 = static_cast<int32_t>(layerMask);
    // The kinds now need -1 for all, as a8 held the layers in the first walk.
    d.a8 = -1;
    VisitChildren(d);
    return true;
}

// Passes a notice of the data store on to the events, the input windows and the document windows,
// in an order that matters for removed sets.
void Quelmo::DispatchDataNotice(const DataNotice& notice)
{
    switch (notice.kind) {
    case DataNotice::Changed:
        NotifyWindows(notice.flags);
        return;
    case DataNotice::Renumbered: {
        MoveRecord record = notice.record;
        if (ClientEvents* events = ClientEvents::Of(this))
            events->SetsMoved(record);
        // Lent until the end of this case, since the windows get only the id and read the record
        // during the walk.
        const LentPayload<const MoveRecord> lent(record);
        VisitRequest r;
        r.code = VISIT_RENUMBER;
        r.lParam = lent.Id();
        r.a4 = 0;
        VisitChildren(r);
        return;
    }
    case DataNotice::SetRemoval:
        if (ClientEvents* events = ClientEvents::Of(this))
            events->SetRemoved(notice.set);
        // The set's input window closes without a question.
        if (const QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(notice.set)); set && set->inputWindowId != 0)
            if (DMDIChild* w = FindChildById(set->inputWindowId))
                SendMessageTo(w, UM_GRIDNOTIFY, 1, set->inputWindowId);
        // Looked up again, as the message to the input window ran in between. Without a set the
        // plots still get their notice, with 0 in place of the lent set.
        if (const QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(notice.set))) {
            const LentPayload<const QuelmoData> lent(*set);
            Broadcast(VISIT_NOTIFY_PLOTS, 14, lent.Id());
        } else {
            Broadcast(VISIT_NOTIFY_PLOTS, 14, 0);
        }
        return;
    }
}
