// A plot window's page in a project: written into the project's stream
// with its curves on data sets by reference, and read back at the stream's
// current entry with those curves given the project's sets again.
#include <memory>
#include <string>

#include "data/DataFileError.h"
#include "data/XdfEntryType.h"
#include "data/d3DPtrSet.h"
#include "data/xdfile.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "plot/PlotPageFile.h"
#include "plot/PlotWindow.h"

namespace {

// The first file-name entry after the entry at; -1 when there is none.
int32_t NameEntryAfter(const xdfile& f, uint32_t at)
{
    for (uint32_t k = at + 1; k <= f.LastEntry(); ++k) {
        const xdfile::Entry e = f.GetEntry(k);
        if (e.type == XdfString && (e.key == xdfile::kFileNameKey || e.key == xdfile::kFileNameKeyFlagged))
            return static_cast<int32_t>(k);
    }
    return -1;
}

}  // namespace

const char* PlotWindow::WriteProjectPlot(xdfile& f) const
{
    if (const char* error = WritePlot(f, *this, diagrams))
        return error;
    return plotFile_.WriteToXdf(f, namedByFile_ ? 1 : 0);
}

const char* PlotWindow::ReadProjectPlot(xdfile& f, const std::function<d2DSet*(int32_t)>& setOf)
{
    const uint32_t at = f.Cursor();
    const int32_t page = f.GetOrdinal(static_cast<int32_t>(at), XdfPlot);
    if (page < 0)
        return DataFileErrorText(DFE_UnknownObject);
    PlotPageCounts counts;
    if (const char* error = ReadPage(f, page, Page(), counts))
        return error;
    ClearPage();
    const char* error = nullptr;
    for (int32_t i = 0; i < counts.diagrams && !error; ++i) {
        auto d = std::make_unique<Diagram>();
        std::string name;
        if ((error = ReadDiagram(f, counts.first + i, *d, PlotFile::kEverything, &name, true)) == nullptr)
            AddDiagram(d.release(), true, name.c_str(), -1);
    }
    // Curves on the project's sets refer to their arrays again.
    for (int i = 0; i < diagrams.Count(); ++i) {
        Diagram* d = diagrams.GetDiagram(i);
        for (int k = 0; d && k < d->CurveCount(); ++k) {
            Curve* c = d->GetCurve(k);
            const int32_t n = c && c->Data() ? c->Data()->dataSetNumber : -1;
            if (n >= 0)
                if (d2DSet* set = setOf ? setOf(n) : nullptr)
                    c->AttachArrays(set, true);
        }
    }
    UpdateCaption(nullptr);
    DiagramChanged(nullptr);
    SetModified(error != nullptr);
    if (error)
        return error;
    const int32_t name = NameEntryAfter(f, at);
    if (name < 0)
        return DataFileErrorText(DFE_UnknownObject);
    uint8_t flag = 0;
    error = plotFile_.ReadFromXdf(f.GetOrdinal(name, XdfString), f, &flag);
    f.SetCursor(static_cast<uint32_t>(name) + 1);
    namedByFile_ = false;
    return error;
}
