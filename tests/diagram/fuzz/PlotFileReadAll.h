// Reads a plot file from arbitrary bytes: the page with its diagrams, which
// are drawn, then every page, axis, curve, template and data record on its
// own, and writes what was loaded again. Shared by the fuzz target and the damaged-file
// test; it must return for any input without a crash, a hang or an
// unbounded allocation, and gives the failure texts it met.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/DiagList.h"
#include "plot/DiagWindow.h"
#include "diagram/PlotFile.h"
#include "plot/PlotPageFile.h"
#include "DiagramDrawAll.h"

namespace plotfile_fuzz {

inline std::vector<std::string> PlotFileReadAll(const uint8_t* data, size_t size)
{
    std::vector<std::string> errors;
    const auto note = [&errors](const char* error) {
        if (error)
            errors.emplace_back(error);
    };
    XtdMemFile f;
    if (const char* error = f.AttachForeign(data, size)) {
        note(error);
        return errors;
    }
    DiagWindow window;
    DiagList list;
    const int32_t pages = static_cast<int32_t>(f.CountEntries(XdfPlot));
    const PlotLoadResult loaded = LoadPlotPage(f, window, list, false, pages > 0 ? pages - 1 : 0, false);
    note(loaded.error);
    for (int i = 0; i < list.Count(); ++i)
        diagram_fuzz::DrawDiagram(*list.GetDiagram(i));

    for (int32_t n = 0; n < pages; ++n) {
        uint8_t head[PlotPageHead::kSize];
        std::vector<uint32_t> palette;
        PlotPageCounts counts;
        note(ReadPageRaw(f, n, head, palette, counts));
    }
    for (int32_t n = 0; n < static_cast<int32_t>(f.CountEntries(XdfAxis)); ++n) {
        Axis a(nullptr);
        note(ReadAxis(f, n, a, nullptr));
    }
    for (const uint16_t type : {XdfCurve, XdfCurveTemplate}) {
        for (int32_t n = 0; n < static_cast<int32_t>(f.CountEntries(type)); ++n) {
            Curve c;
            note(ReadCurve(f, n, c, nullptr, type == XdfCurveTemplate, n % 2 == 1));
        }
    }
    for (const uint16_t type : {XdfArray, XdfDataSet, XdfStoreSet}) {
        for (int32_t n = 0; n < static_cast<int32_t>(f.CountEntries(type)); ++n) {
            Arry* arrays[3];
            if (ReadDataObject(f, n, type, arrays, nullptr) == nullptr)
                for (Arry* a : arrays)
                    delete a;
        }
    }

    XtdMemFile out;
    out.InitForWriting(0, "");
    note(WritePlot(out, window, list));
    return errors;
}

}  // namespace plotfile_fuzz
