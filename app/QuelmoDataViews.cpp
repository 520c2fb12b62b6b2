// The client's data views: making them for a set mask, showing loaded or
// marked sets, sets dropped on the client area, a view of a project, the
// shared palette, and the window-factory entry of the data-view kind.
#include "app/Quelmo.h"

#include <climits>
#include <string>

#include "app/ClientSetDialogs.h"
#include "data/PlotSelection.h"
#include "data/SetClipboard.h"
#include "data/QuelmoData.h"
#include "plot/DataViewList.h"
#include "platform/Prompts.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plotwin/DataFrame.h"
#include "plotwin/DataWidget.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "settings/ProfileSection.h"
#include "settings/Edition.h"
#include "shell/ClientVisit.h"
#include "shell/WindowFactory.h"
#include "ui/HColorDialog.h"

namespace {

// A bit in a set's flags word. ShowInDataView looks for a view with this bit, counts the values of
// the sets that carry it, and hands it to NewDataView as the mask.
constexpr int32_t kFromFlag = 0x4;

// What a data view asks of the client.
class ClientViews : public DataViewClient {
public:
    // Only a reference is kept, so the client has to outlive this object; ViewClient() makes it
    // with the client itself and holds it in a member.
    explicit ClientViews(Quelmo& client) : client_(client) {}
    const ColorPalette& ViewPalette() const override { return client_.Sets().Palette(); }
    void SetViewPalette(const ColorPalette& palette) override { client_.SetViewPalette(palette); }
    void NotifyDisplayChanged(int32_t n) override { client_.NotifyLayoutChanged(n); }
    void SelectSet(int32_t n, bool on) override { client_.Sets().MarkSet(n, on); }
    void SetSetName(int32_t n, const std::string& name) override { client_.Sets().SetSetName(n, name.c_str()); }
    PlotWindow* NewPlotWindow(const std::string& title) override
    {
        PlotFrame* frame = client_.NewPlotWindow(nullptr, title.c_str(), nullptr);
        return frame ? frame->PlotView() : nullptr;
    }
    void ResetViewPalette() override { client_.ResetViewPalette(); }
    bool Busy() const override { return client_.Busy(); }
    void OpenSetManager(int32_t pageAndSet) override { ClientSetDialogs(client_).OpenSetManager(pageAndSet); }
    bool CopySetToClipboard(int32_t n) override
    {
        QtClipboardPort port(client_.window());
        // The leading :: is needed: without it the name would find this one-argument method
        // instead of the free function.
        return ::CopySetToClipboard(port, client_.Sets(), n);
    }
    void OpenSectionDialog(const PlotSelection& selection, int kind, const std::string& caption,
                           const double* limits) override
    {
        ClientSetDialogs(client_).SectionDialogForSelection(selection, kind, caption.c_str(), limits);
    }

private:
    Quelmo& client_;
};

DataFrame* AsDataFrame(DMDIChild* w)
{
    // A null pointer and a window of another kind both give null, so callers need a single test.
    return dynamic_cast<DataFrame*>(w);
}

// The first data view showing every set with a flag of bits.
DataFrame* FindViewShowing(Quelmo& client, int32_t bits)
{
    // The search runs as a visit to the child windows; the window that answers is left in the
    // request, and the mask travels in a4.
    VisitRequest find;
    find.code = VISIT_FIND_VIEW;
    find.a4 = bits;
    client.VisitChildren(find);
    return AsDataFrame(find.window);
}

void BringUp(DMDIChild* w, bool restore)
{
    // raise() alters only the stacking order, so without restore a minimized window stays
    // minimized; showNormal() also ends a maximized state.
    if (restore)
        w->showNormal();
    w->raise();
}

}  // namespace

DataViewClient& Quelmo::ViewClient()
{
    // Made on the first call and then kept, so the data views of this client share one object and
    // the returned reference stays good after the call.
    if (!viewClient_)
        viewClient_ = std::make_shared<ClientViews>(*this);
    return *viewClient_;
}

DataFrame* Quelmo::NewDataView(int32_t mask)
{
    // The mask chooses the sets by their flag bits, so callers set those flags before they come
    // here. The view is set up only after its frame has been created in the current layer.
    auto* view = new DataWidget(nullptr, &sets_, ViewClient(), mask);
    auto* frame = new DataFrame(this, IdCounter(WK_DATAVIEW), view);
    frame->CreateInLayer(500, 400, CurrentLayerIndex());
    view->Core().Setup();
    return frame;
}

void Quelmo::ShowInDataView(uint32_t flags)
{
    // A view that already shows these sets is reused, and bit 1 of flags then decides whether it
    // is also restored. Without such a view, bit 1 asks for a new one and bit 2 offers one
    // according to the amount of data.
    if (DataFrame* frame = FindViewShowing(*this, kFromFlag)) {
        BringUp(frame, (flags & 1) != 0);
        return;
    }
    if ((flags & 2) && sets_.SetCount() > 0) {
        int64_t values = 0;
        // The 64-bit sum cannot overflow here, because the loop ends once it exceeds INT32_MAX.
        // Kind 2 counts the Y values and kind 3 the Z values; sets of other kinds add nothing.
        for (uint32_t i = 0; i < sets_.SetCount() && values <= INT32_MAX; ++i) {
            const QuelmoData* set = sets_.GetSet(i);
            if (!set || !(set->flags & kFromFlag))
                continue;
            const int kind = set->GetShapeKind();
            if (kind == 2)
                values += set->Y.GetElemCount();
            else if (kind == 3)
                values += set->Z.GetElemCount();
        }
        if (values > 0) {
            // Small amounts open without a question: 20000 values go straight to the view, while
            // two sets of 30000 make 60000 and the user is asked. Exactly 50000 also asks.
            if (values < 50000 ||
                AppPrompts().MessageBox(this, "Sollen die geladenen Daten in einer neuen Datenansicht dargestellt werden?",
                                        "Datensätze laden:", MB_YESNO | MB_ICONQUESTION) == IDYES) {
                NewDataView(kFromFlag);
                return;
            }
        }
    }
    if (flags & 1)
        NewDataView(kFromFlag);
}

DataFrame* Quelmo::ShowSetInDataView(int32_t n, bool reuse)
{
    // The mark is given afresh to this one set before the search below, since both FindViewShowing
    // and NewDataView go by the mark and not by the set number.
    sets_.SetFlagsOfAllSets(0, kDataViewMarkFlag);
    if (QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(n)))
        set->flags |= kDataViewMarkFlag;
    if (reuse)
        if (DataFrame* frame = FindViewShowing(*this, kDataViewMarkFlag)) {
            BringUp(frame, true);
            return frame;
        }
    return NewDataView(kDataViewMarkFlag);
}

intptr_t Quelmo::DropSets(int code, const std::vector<int32_t>& dragged, bool plotOption, QPoint at)
{
    // Code 0 only asks what a drop would do and changes nothing; code 1 carries the drop out, and
    // other codes are answered with 8.
    if (code == 0)
        return plotOption ? 4 : 1;
    if (code != 1)
        return 8;
    if (plotOption) {
        PlotSelection selection(&sets_);
        selection.Refresh(0);
        // Sets the selection cannot move to are skipped, so the plot is made from the remaining
        // ones.
        for (int32_t n : dragged)
            if (selection.MoveTo(n))
                selection.CurrentWord() |= PSW_Selected;
        int32_t target[2] = {0, 0};
        MakePlot(selection, target, false);
        return 1;
    }
    sets_.SetFlagsOfAllSets(0, kDataViewMarkFlag);
    for (int32_t n : dragged)
        if (QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(n)))
            set->flags |= kDataViewMarkFlag;
    if (DataFrame* frame = NewDataView(kDataViewMarkFlag)) {
        const QRect r = frame->geometry();
        // The frame is centred on the drop point, but its top edge is kept at 0 or below it. A
        // frame of 500 by 400 dropped at (300, 100) goes to x = 50, and y = -100 becomes 0.
        frame->move(at.x() - r.width() / 2, std::max(0, at.y() - r.height() / 2));
    }
    return 1;
}

const char* Quelmo::LoadDataView(const int32_t* words, int count, xdfile& file, int32_t id,
                                 const ChildPlacement* placement, uint32_t layerWord)
{
    // The view starts with mask -1 and the stored id instead of a flag mask and a new number. Its
    // data is read before the window is placed, so on an error the frame can be deleted before it
    // was shown; the error text is returned, null meaning success.
    auto* view = new DataWidget(nullptr, &sets_, ViewClient(), -1);
    auto* frame = new DataFrame(this, id, view);
    std::string caption;
    if (const char* error = ReadDataViewData(file, view->Core(), words, count, caption)) {
        delete frame;
        return error;
    }
    // The option as read from the project is put aside, forced on while the window is placed, and
    // then put back alone, so other option bits changed in between survive.
    const uint32_t fixed = view->options & DPO_FixedLimits;
    view->options |= DPO_FixedLimits;
    frame->CreateWithPlacement(placement, layerWord);
    view->options = (view->options & ~DPO_FixedLimits) | fixed;
    // The top byte of words[1] tells how many dialog words follow, limited to those present:
    // 0x03000000 with count 4 gives min(2, 3) = 2. The unsigned cast keeps a set top bit from
    // making the number negative.
    if (count > 2)
        view->RestoreDialogs(words + 2, std::min(count - 2, static_cast<int>((static_cast<uint32_t>(words[1]) >> 24))));
    return nullptr;
}

void Quelmo::SetViewPalette(const ColorPalette& palette)
{
    // The shared palette is replaced before the broadcast, because ViewPalette() hands out a
    // reference to it and the windows told of the change must find the new colours.
    sets_.Palette() = palette;
    ProfileSection s(GetProductKey(), "Client");
    HColorDialog::SaveCustomColors(sets_.Palette(), &s, "RGB%d");
    Broadcast(VISIT_PALETTE, 0, 0);
}

void Quelmo::ResetViewPalette()
{
    // A default-constructed palette takes the same way as a chosen one, so the reset is also saved
    // in the profile and broadcast.
    ColorPalette palette;
    SetViewPalette(palette);
}

void Quelmo::CmNewDataView(int, int, QObject*)
{
    NewDataView(0);
}

void Quelmo::RegisterDataViews()
{
    // The lambda captures nothing and looks the client up at each call, so the registration holds
    // no pointer to a particular client.
    TheWindowFactory().Register(WK_DATAVIEW, [](QWidget* client, const WindowOpenRequest& request) -> DMDIChild* {
        Quelmo* quelmo = TheClient();
        if (!quelmo || client != quelmo)
            return nullptr;
        if (request.newWindow) {
            // A set number from 0 on takes precedence over the mask. Reuse is off, because the
            // request asks for a new window even if a view already shows that set.
            DataFrame* frame = request.dataSet >= 0 ? quelmo->ShowSetInDataView(request.dataSet, false)
                                                    : quelmo->NewDataView(static_cast<int32_t>(request.setMask));
            if (frame && request.hidden)
                frame->hide();
            return frame;
        }
        // Restored from a project: the stored id, the view's data read afterwards.
        auto* view = new DataWidget(nullptr, &quelmo->Sets(), quelmo->ViewClient(), -1);
        return request.id != 0 ? new DataFrame(quelmo, request.id, view)
                               : new DataFrame(quelmo, quelmo->IdCounter(WK_DATAVIEW), view);
    });
}
