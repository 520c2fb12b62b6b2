// The client's plot windows: creating them (also for the window-factory
// registry) and opening plot files in new plot windows.
#include "app/Quelmo.h"

#include <memory>
#include <string>

#include "diagram/Diagram.h"
#include "plot/PlotMaker.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagStyleDialog.h"
#include "plotwin/PAuswahlDialog.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "shell/ProjectWindowRecord.h"
#include "shell/WindowFactory.h"

namespace {

// Creates plot windows for new plots, plot files, data-set selections and saved projects. A
// PlotWidget holding the page is made first, then a PlotFrame around it, and SetupWindow runs
// before the frame is placed on screen. Plots of data sets go through the global MakePlot, which
// calls back into ClientPlotMaker for its dialogs and for windows from NewPlotWindow. The factory
// registered at the end serves both fresh windows and restored ones.
constexpr int kLoadPlotCommand = 6812;

// Goes from a view to the frame that is its direct parent; null for a null view, another kind of
// view or another parent.
PlotFrame* FrameOf(PlotWindow* w)
{
    auto* view = dynamic_cast<PlotWidget*>(w);
    return view ? dynamic_cast<PlotFrame*>(view->parentWidget()) : nullptr;
}

// The client's windows, dialogs and boxes for a plot of data sets.
class ClientPlotMaker : public PlotMakerHost {
public:
    explicit ClientPlotMaker(Quelmo& client) : client_(client) {}
    PlotWindow* FindPlotWindow(int32_t id) override
    {
        DMDIChild* w = client_.PlotWindowById(id);
        return w ? dynamic_cast<PlotWidget*>(w->View()) : nullptr;
    }
    void ShowError(const std::string& text) override
    {
        AppPrompts().MessageBox(&client_, text, "Fehler", MB_OK | MB_ICONERROR);
    }
    bool Ask(const std::string& text, const std::string& caption) override
    {
        return AppPrompts().MessageBox(&client_, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    std::unique_ptr<Diagram> NewDiagram(int type) override
    {
        // The dialog stores its diagram through this pointer; it stays null if none is made, and
        // the caller then gets an empty unique_ptr.
        Diagram* made = nullptr;
        DiagStyleDialog dialog(&client_, &made, type, nullptr, false);
        dialog.Execute();
        return std::unique_ptr<Diagram>(made);
    }
    PlotWindow* NewPlotWindow(std::unique_ptr<Diagram> diagram) override
    {
        // Ownership is given up here and taken over again in the first line of
        // Quelmo::NewPlotWindow.
        PlotFrame* frame = client_.NewPlotWindow(diagram.release(), nullptr, nullptr);
        return frame ? frame->PlotView() : nullptr;
    }
    void LoadPlotInto(PlotWindow& window) override
    {
        if (PlotFrame* frame = FrameOf(&window)) {
            client_.ActivateChild(frame);
            // Posted, not run at once, so loading starts only after the running call has returned
            // to the event loop, with the frame already active.
            PostCommand(frame, kLoadPlotCommand);
        }
    }

private:
    Quelmo& client_;
};

}  // namespace

// Takes ownership of first, which may be null for an empty plot. With outId the new window's id is
// returned as well.
PlotFrame* Quelmo::NewPlotWindow(Diagram* first, const char* title, int32_t* outId)
{
    std::unique_ptr<Diagram> diagram(first);
    auto* view = new PlotWidget(nullptr, title);
    if (diagram)
        view->AddDiagram(diagram.release(), true, nullptr, -1);
    auto* frame = new PlotFrame(this, IdCounter(WK_PLOT), view);
    const int32_t id = frame->WindowId();
    // Without a title the page is named after its id, counted from 1: the first plot id gives
    // "Plot 1".
    if (!title)
        view->Page().Settings().SetName("Plot " + std::to_string(id - PlotWindow::kFirstWindowId + 1));
    frame->SetupWindow();
    int32_t width = 0, height = 0;
    // The window's size follows from the paper size, so the page settings must be in place before
    // this.
    PlotFrameSize(view->Page().Settings().paperWidth, view->Page().Settings().paperHeight, width, height);
    frame->CreateInLayer(width, height, CurrentLayerIndex());
    view->UpdateCaption(nullptr);
    // A negative value is left alone; otherwise the new window becomes the current plot.
    if (currentPlotId_ >= 0)
        currentPlotId_ = id;
    if (outId)
        *outId = id;
    return frame;
}

PlotFrame* Quelmo::OpenPlotFile(const std::string& name)
{
    PlotFrame* frame = NewPlotWindow(nullptr, nullptr, nullptr);
    if (frame)
        frame->PlotView()->LoadPlotFile(name);
    return frame;
}

// The window is created before its page is read and stays open when reading fails; the caller gets
// the error text, or null on success.
const char* Quelmo::LoadPlotWindow(const ProjectWindowRecord& record, xdfile& f, int32_t id)
{
    auto* view = new PlotWidget(nullptr, nullptr);
    auto* frame = new PlotFrame(this, id, view);
    frame->SetupWindow();
    frame->CreateWithPlacement(&record.placement, record.layerWord);
    // The reader asks for data sets by number; the title that DataSetAt also delivers is not used
    // here.
    const char* error = view->ReadProjectPlot(f, [this](int32_t n) {
        std::string title;
        return DataSetAt(n, title);
    });
    // Restored after the page has been read, and also after a read error.
    if (record.descriptor[0] >= 1)
        frame->RestoreState(record.descriptor);
    return error;
}

// The host only has to live during the call. Null is returned when no plot came about.
PlotFrame* Quelmo::MakePlot(PlotSelection& sets, int32_t target[2], bool fromFile)
{
    ClientPlotMaker host(*this);
    return FrameOf(::MakePlot(sets, target, &sets_.Palette(), fromFile, host));
}

int Quelmo::RunPlotSelection()
{
    PAuswahlDialog dialog(
        this, sets_,
        [this](PlotSelection& sets, int32_t target[2], const ColorPalette& palette, bool fromFile) {
            // The same path as Quelmo::MakePlot, but with the palette the dialog passes in instead
            // of the store's.
            ClientPlotMaker host(*this);
            return ::MakePlot(sets, target, &palette, fromFile, host) != nullptr;
        },
        true);
    return dialog.Execute();
}

DMDIChild* Quelmo::PlotWindowById(int32_t id)
{
    DMDIChild* w = FindTargetWindow(id);
    // Windows of other kinds are hidden from the callers, so an id of a grid window gives null.
    return w && w->Kind() == WK_PLOT ? w : nullptr;
}

void Quelmo::RegisterPlotWindows()
{
    TheWindowFactory().Register(WK_PLOT, [](QWidget* client, const WindowOpenRequest& request) -> DMDIChild* {
        Quelmo* quelmo = TheClient();
        // The factory hands over a plain widget; only the program's one client may receive plot
        // windows.
        if (!quelmo || client != quelmo)
            return nullptr;
        if (request.newWindow) {
            PlotFrame* frame =
                quelmo->NewPlotWindow(nullptr, request.title.empty() ? nullptr : request.title.c_str(), nullptr);
            if (frame && !request.file.empty())
                frame->PlotView()->LoadPlotFile(request.file);
            return frame;
        }
        // Restored from a project: the stored id, the page read afterwards.
        auto* view = new PlotWidget(nullptr, request.title.empty() ? nullptr : request.title.c_str());
        // A stored id is kept so that references to the window still fit; 0 draws a new one from
        // the counter.
        PlotFrame* frame = request.id != 0 ? new PlotFrame(quelmo, request.id, view)
                                           : new PlotFrame(quelmo, quelmo->IdCounter(WK_PLOT), view);
        // The frame is set up but not yet placed; unlike the branch above, this one leaves the
        // creation to the caller.
        frame->SetupWindow();
        return frame;
    });
}
