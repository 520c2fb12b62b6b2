// The client's window requests (UM_CLIENTREQUEST 13, window service): test,
// close, caption, tooltip, show state, position, size and background of a
// window by its id, the shown sets, title and axes of a data view, showing
// data sets in a data view, and finding a window of a kind (see Quelmo.h).
#include "app/Quelmo.h"

#include <QMetaObject>
#include <QPointer>
#include <vector>

#include "plot/DiagPrnWin.h"
#include "plot/DiagWindow.h"
#include "platform/WinDefs.h"
#include "script/CmdWindowRequests.h"
#include "shell/DMDIChild.h"
#include "plot/DataWindow.h"
#include "plotwin/DataFrame.h"
#include "shell/DataViewPort.h"
#include "shell/WindowFactory.h"
#include "ui/HDialog.h"
#include "ui/SelectionDialogs.h"

namespace {

// The request kinds of code 18 in index order.
constexpr WindowKind kRequestKinds[] = {WK_DATAVIEW,  WK_PLOT,   WK_FIT,     WK_OPTICS,       WK_IMAGE,
                                        WK_DATAINPUT, WK_EDITOR, WK_CMDLINE, WK_PROJECTDESCR, WK_OTHER};
// Data views, plots, optics, curve fits and images.
constexpr int32_t kDiagramKindMask = int32_t(0x80000133u);

// Both ends belong to the range; the command windows 5099 and 5100 lie just beyond it.
bool IsDataViewId(int32_t id)
{
    return id >= 100 && id <= 5098;
}

// Windows whose view is a diagram window: data views, plots, optics and
// curve fits.
bool HasDiagramView(int32_t id)
{
    return IsDataViewId(id) || (id >= 5302 && id <= 20301);
}

// A missing argument reads as empty text, so callers can build a string from the result without a
// null test. The text stays the property of the request.
const char* TextOf(const CmdRequestArg& a)
{
    return a.HasRef() ? a.Ref<const char>() : "";
}

}  // namespace

// A kind missing from the table answers 9, the index of WK_OTHER, so the result can index the
// table without a check.
int32_t Quelmo::RequestIndexOfKind(WindowKind kind)
{
    for (int32_t i = 0; i < 10; ++i)
        if (kRequestKinds[i] == kind)
            return i;
    return 9;
}

WindowKind Quelmo::KindOfRequestIndex(int32_t index)
{
    return index >= 0 && index < 10 ? kRequestKinds[index] : WK_OTHER;
}

// Works on the sets that carry kDataViewMarkFlag, so the caller must set the marks first. With
// reuse, the first data view that reports showing the marked sets is taken; otherwise a new one is
// made. Null means that none could be made.
DMDIChild* Quelmo::ShowMarkedInDataView(bool reuse, bool background)
{
    if (reuse) {
        for (DMDIChild* child : Children()) {
            auto* port = dynamic_cast<DataViewPort*>(child->View());
            if (!IsDataViewId(child->WindowId()) || !port || !port->ShowsFlaggedSets(kDataViewMarkFlag))
                continue;
            // A view found for a background request is hidden even if it was visible before.
            if (background) {
                child->hide();
            } else {
                child->showNormal();
                child->raise();
            }
            return child;
        }
    }
    WindowOpenRequest request;
    request.title = "Datenansicht ";
    request.newWindow = true;
    // The new window learns its sets through this flag, not through a list of indices.
    request.setMask = kDataViewMarkFlag;
    request.hidden = background;
    DMDIChild* child = TheWindowFactory().Create(WK_DATAVIEW, this, request);
    // Hidden was already asked for in the request; this also holds if creating the window showed
    // it.
    if (child && background)
        child->hide();
    return child;
}

// Status carries the request code on the way in and the answer on the way out. Codes 17 and 18
// concern no given window, other codes below 1000 answer 0, and those from 1000 on act on the
// window whose id is in argA.
void Quelmo::ServeWindowRequest(CmdPanelRequest& r)
{
    // Kept aside before any branch writes its answer over status.
    const int32_t code = r.status;
    if (code == 17) {
        // Show data sets: a negative first entry only asks for a view in
        // the background; invalid indices are skipped.
        sets_.SetFlagsOfAllSets(0, kDataViewMarkFlag);
        const auto* list = r.argC.Ref<const int32_t>();
        int64_t n = list ? r.argB.value : 0;
        bool background = false;
        // The list -1, 3, 5 with a count of 3 becomes a background request for the sets 3 and 5
        // with a count of 2.
        if (n > 0 && list[0] < 0) {
            background = true;
            ++list;
            --n;
        }
        for (int64_t i = 0; i < n; ++i)
            if (list[i] >= 0)
                if (QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(list[i])))
                    set->SetFlags(1, kDataViewMarkFlag);
        // With no entries left there is nothing to compare an open view by, so a new one is made.
        // The list -1 alone therefore opens an empty hidden view.
        DMDIChild* view = ShowMarkedInDataView(n > 0, background);
        r.status = view ? view->WindowId() : 0;
        return;
    }
    if (code == 18) {
        r.status = 0;
        // The low byte is the kind index, 0x100 searches by title instead of by number, and 0x200
        // replaces the single kind by all diagram kinds.
        const int32_t flags = static_cast<int32_t>(r.argA.value);
        const int32_t k = flags & 0xFF;
        // No kind has such an index. Only flags of -1, whose low byte is 255, has a meaning here:
        // it asks for the kind index of the window id in argB.
        if (k >= 10) {
            if (flags == -1)
                r.status = RequestIndexOfKind(WindowKindOf(static_cast<int32_t>(r.argB.value)));
            return;
        }
        const int32_t mask = (flags & 0x200) ? kDiagramKindMask : int32_t(1) << KindOfRequestIndex(k);
        DMDIChild* found = nullptr;
        if (flags & 0x100) {
            found = FindChildByTitle(mask, TextOf(r.argB), static_cast<int>(r.argC.value));
        } else {
            const int32_t m = static_cast<int32_t>(r.argB.value);
            // From 0 on, m counts the windows of the kinds; -1000 takes the one with the focus and
            // -999 the topmost. Any other negative number lets the user choose.
            if (m >= 0 || m == -1000 || m == -999) {
                found = FindChild(mask, m);
            } else {
                int32_t chosen = 0;
                DialogDescr descr;
                descr.resourceId = 17009;
                ChildSelDialog dialog(this, descr, &chosen, mask, 0, r.argC.HasRef() ? TextOf(r.argC) : nullptr);
                if (dialog.Execute() == IDOK && chosen > 0)
                    found = FindChildById(chosen);
            }
        }
        // The window's id with its kind code (the request index + 1: plot
        // windows are 2) in the top byte.
        const int32_t id = found ? found->WindowId() : 0;
        // When nothing is found the id bits are 0 but the kind byte is still 10, which gives
        // 0x0A000000. Callers must test the low 24 bits, not the whole status. A plot window with
        // id 6000 gives 0x02001770.
        r.status = (id & 0xFFFFFF) | (RequestIndexOfKind(id ? WindowKindOf(id) : WK_OTHER) + 1) << 24;
        return;
    }
    if (code < 1000) {
        r.status = 0;
        return;
    }
    const int32_t id = static_cast<int32_t>(r.argA.value);
    // The id is already read; from here on only argB and argC carry input.
    r.argA = CmdRequestArg{};
    // Zero is the answer of failure: each early return below relies on it being set here.
    r.status = 0;
    DMDIChild* frame = FindChildById(id);
    if (!frame)
        return;
    // The view, or the window's own client widget where it keeps no view.
    QWidget* view = frame->View() ? frame->View() : frame->widget();
    // These codes are for data views only, so the range is tested once here for all of them.
    if ((code >= 1010 && code <= 1015) || code == 1044 || code == 1045) {
        if (!IsDataViewId(id) || !view)
            return;
    }
    // Null for windows that are no data views; the cases that use it test it themselves.
    auto* port = dynamic_cast<DataViewPort*>(view);
    switch (code) {
    case 1000: r.status = id; return;
    case 1001: {
        // Closing may destroy the frame, so it is only touched through the guard afterwards.
        QPointer<DMDIChild> guard(frame);
        (view ? view : frame)->setFocus();
        const bool closed = frame->close();
        // Closed means accepted, destroyed or no longer visible. The guard is tested before
        // isVisible, which needs a living frame.
        r.status = closed || !guard || !guard->isVisible() ? 1 : 0;
        return;
    }
    case 1002:
        r.text = frame->windowTitle().toStdString();
        r.status = id;
        return;
    case 1003:
        frame->setWindowTitle(QString::fromUtf8(TextOf(r.argB)));
        r.status = id;
        return;
    case 1004:
        frame->ShowToolTip(TextOf(r.argB), static_cast<int>(r.argC.value));
        r.status = id;
        return;
    case 1005: {
        int32_t s = static_cast<int32_t>(r.argB.value);
        // Values above 10 are the same states for windows visible in their layer only: 13
        // maximizes such a window and leaves any other alone with status 0.
        if (s > 10) {
            if (!frame->IsVisibleInLayer())
                return;
            s -= 10;
        }
        switch (s) {
        case 0: frame->hide(); break;
        case 1: frame->showNormal(); break;
        case 2: frame->showMinimized(); break;
        case 3: frame->showMaximized(); break;
        case 8: (view ? view : frame)->setFocus(); break;
        case 9: frame->raise(); break;
        case 10:
            // This state only hides a window that its layer does not show; a visible one is left
            // alone with status 0.
            if (frame->IsVisibleInLayer())
                return;
            frame->hide();
            break;
        default: return;
        }
        r.status = id;
        return;
    }
    case 1006:
        frame->move(static_cast<int>(r.argB.value), static_cast<int>(r.argC.value));
        r.status = id;
        return;
    case 1007:
        frame->resize(static_cast<int>(r.argB.value), static_cast<int>(r.argC.value));
        r.status = id;
        return;
    case 1008: {
        const auto c = static_cast<uint32_t>(r.argB.value);
        // A diagram keeps its paper colour itself, so the palette would not reach it. Other
        // windows take the colour as their background.
        if (auto* diagram = dynamic_cast<DiagWindow*>(view); diagram && HasDiagramView(id)) {
            diagram->paperColor = c;
            view->update();
        } else {
            QPalette pal = frame->palette();
            // The lowest byte is red, then green, then blue: 0x0000FF is pure red.
            pal.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
            frame->setPalette(pal);
            // Without this Qt would not fill the background from the palette.
            frame->setAutoFillBackground(true);
            frame->update();
        }
        r.status = id;
        return;
    }
    case 1010:
    case 1011:
    case 1012:
        if (!port)
            return;
        // Without a list the count is forced to 0. The code goes along because the three requests
        // share this call and the port tells them apart.
        port->SetShownSets(r.argC.Ref<const int32_t>(), r.argC.HasRef() ? int32_t(r.argB.value) : 0, code);
        r.status = id;
        return;
    case 1014:
        if (!port)
            return;
        r.text = port->Title();
        // The title goes out twice if asked: argB must then refer to a std::string, unlike in the
        // next case, where it is plain text.
        if (r.argB.HasRef())
            *r.argB.Ref<std::string>() = r.text;
        r.status = id;
        return;
    case 1015:
        if (!port)
            return;
        port->SetTitle(TextOf(r.argB));
        r.status = id;
        return;
    case 1029:
        // Called by name, so the view's type need not be known here; status stays 0 even when the
        // paste runs.
        if ((id == 5099 || id == 5100) && view)
            QMetaObject::invokeMethod(view, "paste");
        return;
    case 1044:
    case 1045: {
        auto* axes = dynamic_cast<DiagPrnWin*>(view);
        const auto* request = r.argB.Ref<const AxisRequest>();
        if (!axes || !request)
            return;
        // The code decides what argC refers to: axis values for 1044, where a missing one fails,
        // and text for 1045, where a missing one counts as empty.
        if (code == 1044)
            r.status = r.argC.HasRef() && axes->SetAxisFromRequest(*request, *r.argC.Ref<AxisValues>()) ? 1 : 0;
        else
            r.status = axes->SetAxisText(*request, TextOf(r.argC)) ? 1 : 0;
        return;
    }
    default: return;
    }
}
