// The client's fit windows: a new one on the active set or a fit file, the
// window of a project, and the fit window's factory.
#include "app/Quelmo.h"

#include <functional>
#include <memory>

#include "data/QuelmoData.h"
#include "fit/win/FitFrame.h"
#include "script/FitWindowRequests.h"
#include "script/WindowRegistry.h"
#include "fit/win/FitSetTransfer.h"
#include "shell/ProjectWindowRecord.h"
#include "shell/WindowFactory.h"

namespace {

// The frame's way to the client's sets.
FitFrame* WithSetTransfer(FitFrame* frame, DDataHead* sets, std::function<int32_t()> active)
{
    frame->AdoptClient(std::make_unique<FitSetTransfer>(frame->Document(), sets, std::move(active)));
    return frame;
}

}  // namespace

FitFrame* Quelmo::NewFitWindow(const char* fileName)
{
    auto* frame = WithSetTransfer(new FitFrame(this, IdCounter(WK_FIT)), &sets_, [this] { return sets_.ActiveSet(); });
    frame->CreateInLayer(600, 450, CurrentLayerIndex());
    frame->SetupWindow(fileName);
    return frame;
}

void Quelmo::ActivateFitWindow(int, int, QObject*)
{
    if (FitFrame* frame = NewFitWindow(nullptr))
        setActiveSubWindow(frame);
}

const char* Quelmo::LoadFitWindow(const ProjectWindowRecord& record, xdfile& f, int32_t id)
{
    auto* frame = WithSetTransfer(new FitFrame(this, id), &sets_, [this] { return sets_.ActiveSet(); });
    frame->SetupWindow(nullptr);
    frame->CreateWithPlacement(&record.placement, record.layerWord);
    return frame->ReadFromProject(f, record);
}

void Quelmo::RegisterFitWindows()
{
    TheWindowFactory().Register(WK_FIT, [](QWidget* client, const WindowOpenRequest& request) -> DMDIChild* {
        Quelmo* quelmo = TheClient();
        if (!quelmo || client != quelmo)
            return nullptr;
        if (request.newWindow || request.id == 0)
            return quelmo->NewFitWindow(request.file.empty() ? nullptr : request.file.c_str());
        // Restored from a project: the stored id, the fit read afterwards.
        return WithSetTransfer(new FitFrame(quelmo, request.id), &quelmo->sets_,
                               [quelmo] { return quelmo->sets_.ActiveSet(); });
    });
}

void RouteFitRequest(Quelmo& client, CmdPanelRequest& r)
{
    if (r.status == static_cast<int32_t>(FitOperation::Open)) {
        // FIT's forms: a file name, a window number, an empty window.
        const int64_t mode = r.argC.value;
        r.status = 0;
        if (mode == 1) {
            r.status = static_cast<int32_t>(r.argB.value) + kFitFirstWindowId;
        } else if (mode == 0 || mode == 2) {
            const char* name = mode == 0 ? r.argB.Ref<const char>() : nullptr;
            if (FitFrame* frame = client.NewFitWindow(name))
                r.status = frame->WindowId();
        }
        return;
    }
    WindowRegistry* windows = client.Windows();
    if (!windows) {
        r.status = 0;
        r.argA = CmdRequestArg{};
        return;
    }
    const DataSetStore& sets = client.Sets();
    CmdServeFitWindowRequest(r, *windows, [&sets](int32_t index) {
        return index >= 0 ? const_cast<QuelmoData*>(sets.GetSet(static_cast<uint32_t>(index))) : nullptr;
    });
}
