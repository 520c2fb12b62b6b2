#include "app/Quelmo.h"

#include <memory>

#include "fit/win/FitFrame.h"
#include "fit/win/FitSetTransfer.h"

FitFrame* Quelmo::NewFitWindow(const char* fileName)
{
    auto* frame = new FitFrame(this, IdCounter(WK_FIT));
    FitDocument& doc = frame->Document();
    frame->AdoptClient(std::make_unique<FitSetTransfer>(doc, &sets_, [this] { return sets_.ActiveSet(); }));
    frame->CreateInLayer(600, 450, CurrentLayerIndex());
    if (fileName && *fileName)
        doc.LoadModel(fileName, -1, 0);
    else
        frame->SetupWindow();
    return frame;
}

void Quelmo::ActivateFitWindow(int, int, QObject*)
{
    if (FitFrame* frame = NewFitWindow(nullptr))
        setActiveSubWindow(frame);
}
