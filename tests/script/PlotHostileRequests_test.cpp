// Hostile plot requests through the words onto a real page without a
// screen (each word of the type its code reads): ids of every kind, diagram, curve and axis numbers at the ends of
// their ranges, masks with high bits, NaN limits, null and mismatched arrays.
// Each answers 0 or 1, nothing throws out of the service, and the page
// stays drawable.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "diagram/Diagram.h"
#include "plot/DiagPrnWin.h"
#include "plot/PlotRequests.h"
#include "plot/PlotWindow.h"
#include "script/PlotWindowRequests.h"
#include "script/WindowRegistry.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingSurface.h"

namespace ORV_UNITY_ID {

namespace {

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
    int32_t SetLineStyle(const PlotAddress& t, const int32_t v[4]) override { return ops_.SetLineStyle(t, v); }
    int32_t Colors(const PlotAddress& t, PlotCurveColors& c, bool read) override { return ops_.Colors(t, c, read); }
    int32_t SetColorCoding(const PlotAddress& t, const PlotColorCoding& c) override
    {
        return ops_.SetColorCoding(t, c);
    }
    int32_t SetColorRef(const PlotAddress& t, uint32_t m, const double v[6]) override
    {
        return ops_.SetColorRef(t, m, v);
    }
    int32_t SetSymbol(const PlotAddress& t, int32_t a, int32_t b) override { return ops_.SetSymbol(t, a, b); }
    int32_t SetLegend(const PlotAddress& t, int32_t f, const std::string& s) override
    {
        return ops_.SetLegend(t, f, s);
    }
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
    int32_t AddDiagramFromFile(const std::string& path, int32_t number) override { return 0; }
    void ReportError(std::exception_ptr) override { ++errors; }

private:
    PlotRequests ops_;
};

class QuietPage : public PlotWindow {
public:
    QuietPage() : PlotWindow("Seite") {}
    void ShowDrawError(const std::string&, const std::string&, bool, int32_t) override {}
};

TEST(PlotHostileRequests, AnswerZeroOrOneAndLeaveThePageDrawable)
{
    constexpr int32_t kPlotId = 15303;
    QuietPage page;
    PagePort port(page);
    WindowRegistry windows;
    windows.AddPlotWindow(kPlotId, port);
    windows.AddWindow(20303);
    ASSERT_EQ(port.AddNewDiagram(2), 1);
    ASSERT_EQ(port.AddNewDiagram(3), 2);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int32_t numbers[] = {INT_MIN, -(1 << 30), -11111, -3, -2, -1, 0, 1, 2, 3, 45, 1000000, INT_MAX};
    const int32_t ids[] = {kPlotId, kPlotId, kPlotId, 20303, 15304, 0, -1, INT_MAX};
    auto x = ValuesArry({0, 1, 2, 3});
    auto y = ValuesArry({1, 2, 3, 4});
    auto shortY = ValuesArry({1});
    Arry empty;
    QuelmoData set;
    set.X.Assign(*x, 0);
    set.Y.Assign(*shortY, 0);

    std::mt19937 rng(96);
    const auto pick = [&rng](size_t n) { return size_t(rng() % n); };
    for (int i = 0; i < 20000; ++i) {
        int32_t R[8];
        for (int32_t& v : R)
            v = numbers[pick(std::size(numbers))];
        PlotCurveSource source;
        const Arry* arrays[] = {nullptr, x.get(), y.get(), shortY.get(), &empty};
        source.x = arrays[pick(5)];
        source.y = arrays[pick(5)];
        source.z = arrays[pick(5)];
        source.fromSet = pick(3) == 0;
        source.set = pick(2) ? &set : nullptr;
        source.setIndex = R[7];
        source.groupMask = R[6];
        AxisValues axis;
        axis.lower = pick(3) ? R[2] : nan;
        axis.upper = pick(3) ? R[3] : -nan;
        axis.step = pick(2) ? 0.5 : nan;
        axis.format = pick(2) ? "%g" : "%{";
        double six[6] = {nan, 1e300, -1e300, 2, 3, INFINITY};
        int32_t style[3] = {kPlotId, R[4], R[5]};
        Arry array;

        CmdPanelRequest r;
        r.code = CMD_CLIENT_PLOT;
        r.status = 1013 + int32_t(pick(47));
        r.argA.value = ids[pick(std::size(ids))];
        r.argB.ref = pick(20) ? R : nullptr;
        std::string name;
        switch (r.status) {
        case 1014: r.argB.ref = &name; break;
        case 1015: case 1017: r.argB.ref = "nicht da.dgm"; break;
        case 1043: case 1056: r.argC.ref = &source; break;
        case 1044: r.argC.ref = &axis; break;
        case 1050: r.argC.ref = six; break;
        case 1054: r.argC.ref = style; break;
        case 1055: r.argC.ref = &array; break;
        case 1058:
            r.argB = CmdRequestArg{};
            r.argB.value = R[0];
            r.argC.value = pick(2) ? kPlotNewDiagram : R[1];
            break;
        default: r.argC.value = R[2] & 1; break;
        }
        // Too many diagrams only slow the drawing down.
        if (r.status == 1058 && page.diagrams.Count() > 6)
            continue;
        const int32_t code = r.status;
        CmdServePlotWindowRequest(r, windows, [&set](int32_t index) { return index == 0 ? &set : nullptr; });
        if (code != 1043 && code != 1058) {
            EXPECT_TRUE(r.status == 0 || r.status == 1) << code;
        }
        if (i % 500 == 0) {
            RecordingSurface s;
            page.DrawPage(s, {0, 0, 600, 420}, nullptr);
        }
    }
    EXPECT_EQ(port.errors, 0);
    RecordingSurface s;
    page.DrawPage(s, {0, 0, 600, 420}, nullptr);
}

}  // namespace

}  // namespace ORV_UNITY_ID
