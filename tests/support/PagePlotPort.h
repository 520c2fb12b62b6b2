// A plot port over a real page without a screen: the page's requests as
// the window serves them, without the clipboard and the new-diagram dialog
// (a new diagram gets plain axes). For tests and benchmarks of the plot
// built-ins on real diagrams.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "diagram/Diagram.h"
#include "plot/PlotRequests.h"
#include "plot/PlotWindow.h"
#include "tests/support/DiagramFixtures.h"

namespace plot_fake {

// The page's requests as the window serves them; a new diagram gets plain
// axes in place of the stored defaults, and errors are counted.
class PagePort : public PlotRequests {
public:
    explicit PagePort(PlotWindow& w) : PlotRequests(w) {}
    int errors = 0;

    int32_t AddNewDiagram(int32_t type) override
    {
        auto d = std::make_unique<Diagram>(type == 3 ? DT_3D : type == 4 ? DT_Contour : DT_2D);
        AddPlainAxes(*d, type == 3 || type == 4 ? 3 : 2);
        return AddDiagram(std::move(d));
    }
    void ReportError(std::exception_ptr) override { ++errors; }
};

class QuietPage : public PlotWindow {
public:
    QuietPage() : PlotWindow("Seite") {}
    void ShowDrawError(const std::string&, const std::string&, bool, int32_t) override {}
};

}  // namespace plot_fake
