// The plot window's port for the command language and other windows: the
// requests carried out by the window's PlotRequests, with the clipboard,
// the new-diagram dialog and the error box of the window's Qt side.
#pragma once

#include "plot/PlotRequests.h"
#include "script/PlotPort.h"

class PlotWidget;

class PlotScriptPort final : public PlotPort {
public:
    explicit PlotScriptPort(PlotWidget& view);

    bool SetModified(bool on) override { return ops_.SetModified(on); }
    bool IsModified() const override;
    std::string Name() const override { return ops_.Name(); }
    void SetName(const std::string& name) override { ops_.SetName(name); }
    int32_t LoadPlot(const std::string& path, int32_t index) override { return ops_.LoadPlot(path, index); }
    bool Copy() override;
    bool Paste() override;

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
    int32_t SetSymbol(const PlotAddress& t, int32_t type, int32_t size) override
    {
        return ops_.SetSymbol(t, type, size);
    }
    int32_t SetLegendText(const PlotAddress& t, const std::string& s) override { return ops_.SetLegendText(t, s); }
    int32_t ShowLegend(const PlotAddress& t, bool shown) override { return ops_.ShowLegend(t, shown); }
    const Curve* FindCurve(const PlotAddress& t) const override { return ops_.CurveOf(t); }
    int32_t CopyStyle(const PlotAddress& t, const Curve& s) override { return ops_.CopyStyle(t, s); }
    int32_t CopyStyle(const PlotAddress& t, const CurveLayoutX& s) override { return ops_.CopyStyle(t, s); }
    int32_t CurveArray(const PlotAddress& t, uint32_t bits, Arry& a) override { return ops_.CurveArray(t, bits, a); }
    int32_t SetCurveData(const PlotAddress& t, const PlotCurveSource& s) override { return ops_.SetCurveData(t, s); }
    PlotSelectionNumbers Selection(const PlotAddress& t) const override { return ops_.Selection(t); }
    int32_t AddNewDiagram(int32_t type) override;
    int32_t AddDiagramFromFile(const std::string& path, int32_t number) override
    {
        return ops_.AddDiagramFromFile(path, number);
    }
    void ReportError(std::exception_ptr error) override;

private:
    PlotWidget& view_;
    PlotRequests ops_;
};
