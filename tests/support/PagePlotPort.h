// A plot port over a real page without a screen: the page's operations as
// the window's port offers them, without the clipboard, the plot files and
// the new-diagram dialog (a new diagram gets plain axes). For tests and
// benchmarks of the plot built-ins on real diagrams.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "diagram/Diagram.h"
#include "plot/PlotRequests.h"
#include "plot/PlotWindow.h"
#include "script/PlotPort.h"
#include "tests/support/DiagramFixtures.h"

namespace plot_fake {

// The page's operations as the window's port offers them, without the
// clipboard and the dialog.
class PagePort : public PlotPort {
public:
    explicit PagePort(PlotWindow& w) : ops_(w) {}
    int errors = 0;

    bool SetModified(bool on) override { return ops_.SetModified(on); }
    bool IsModified() const override { return false; }
    std::string Name() const override { return ops_.Name(); }
    void SetName(const std::string& name) override { ops_.SetName(name); }
    int32_t LoadPlot(const std::string&, int32_t) override { return 0; }
    bool Copy() override { return false; }
    bool Paste() override { return false; }
    int32_t AddCurve(const PlotAddress& t, const PlotCurveSource& s) override { return ops_.AddCurve(t, s); }
    int32_t SetAxis(const PlotAddress& t, PlotAxisChange& c) override { return ops_.SetAxis(t, c); }
    int32_t SetAxisText(const PlotAddress& t, const std::string& s) override { return ops_.SetAxisText(t, s); }
    int32_t Remove(const PlotAddress& t) override { return ops_.Remove(t); }
    int32_t SetLineStyle(const PlotAddress& t, const PlotLineStyle& s) override { return ops_.SetLineStyle(t, s); }
    int32_t ReadColors(const PlotAddress& t, PlotCurveColors& c) const override { return ops_.ReadColors(t, c); }
    int32_t SetColors(const PlotAddress& t, const PlotCurveColors& c) override { return ops_.SetColors(t, c); }
    int32_t SetColorCoding(const PlotAddress& t, const PlotColorCoding& c) override
    {
        return ops_.SetColorCoding(t, c);
    }
    int32_t SetColorRef(const PlotAddress& t, const PlotColorRef& r) override { return ops_.SetColorRef(t, r); }
    int32_t SetSymbol(const PlotAddress& t, int32_t a, int32_t b) override { return ops_.SetSymbol(t, a, b); }
    int32_t SetLegendText(const PlotAddress& t, const std::string& s) override { return ops_.SetLegendText(t, s); }
    int32_t ShowLegend(const PlotAddress& t, bool shown) override { return ops_.ShowLegend(t, shown); }
    const Curve* FindCurve(const PlotAddress& t) const override { return ops_.CurveOf(t); }
    int32_t CopyStyle(const PlotAddress& t, const Curve& s) override { return ops_.CopyStyle(t, s); }
    int32_t CopyStyle(const PlotAddress& t, const CurveLayoutX& s) override { return ops_.CopyStyle(t, s); }
    int32_t CurveArray(const PlotAddress& t, uint32_t b, Arry& a) override { return ops_.CurveArray(t, b, a); }
    int32_t SetCurveData(const PlotAddress& t, const PlotCurveSource& s) override { return ops_.SetCurveData(t, s); }
    PlotSelectionNumbers Selection(const PlotAddress& t) const override { return ops_.Selection(t); }
    int32_t AddNewDiagram(int32_t type) override
    {
        auto d = std::make_unique<Diagram>(type == 3 ? DT_3D : type == 4 ? DT_Contour : DT_2D);
        AddPlainAxes(*d, type == 3 || type == 4 ? 3 : 2);
        return ops_.AddDiagram(std::move(d));
    }
    int32_t AddDiagramFromFile(const std::string&, int32_t) override { return 0; }
    void ReportError(std::exception_ptr) override { ++errors; }

private:
    PlotRequests ops_;
};

class QuietPage : public PlotWindow {
public:
    QuietPage() : PlotWindow("Seite") {}
    void ShowDrawError(const std::string&, const std::string&, bool, int32_t) override {}
};

}  // namespace plot_fake
