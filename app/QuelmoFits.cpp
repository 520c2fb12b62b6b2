// The client's fit windows: a new one on the active set or a fit file, and
// the window of a project.
#include "app/Quelmo.h"

#include <functional>
#include <memory>

#include "data/QuelmoData.h"
#include "fit/win/FitFrame.h"
#include "script/FitPort.h"
#include "script/WindowRegistry.h"
#include "fit/win/FitSetTransfer.h"
#include "shell/ProjectWindowRecord.h"

namespace {

// The frame's way to the client's sets.
FitFrame* WithSetTransfer(FitFrame* frame, DDataHead* sets, std::function<int32_t()> active)
{
    // The frame takes ownership of the transfer, which works on the frame's own document and on
    // the client's sets.
    frame->AdoptClient(std::make_unique<FitSetTransfer>(frame->Document(), sets, std::move(active)));
    return frame;
}

}  // namespace

FitFrame* Quelmo::NewFitWindow(const char* fileName)
{
    // The lambda reads the active set whenever it is called, so a later change of the active set
    // is seen; it captures the client, which must still exist then.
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
    // Set up without a file, since the content comes from the project: ReadFromProject runs last,
    // on a placed window, and its error text is passed on.
    frame->SetupWindow(nullptr);
    frame->CreateWithPlacement(&record.placement, record.layerWord);
    return frame->ReadFromProject(f, record);
}

int32_t ServeFitRequest(Quelmo& client, const FitOpenForm& form)
{
    // A number is only turned into a window id, with no window opened; the other sources open one
    // and answer its id, or 0 if there is none.
    if (form.source == FitOpenForm::Source::Number)
        return form.number + kFitFirstWindowId;
    const char* name = form.source == FitOpenForm::Source::File ? form.file.c_str() : nullptr;
    FitFrame* frame = client.NewFitWindow(name);
    return frame ? frame->WindowId() : 0;
}
