// Curves: shared data, shapes, texts and their chains, legend escapes, the
// style operations and the next-style cycling, sections and data ranges.
#include "diagram/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/d2DSet.h"
#include "diagram/ArryValues.h"
#include "diagram/Diagram.h"

namespace ORV_UNITY_ID {

namespace {

// Returns a bare heap pointer; the tests hand it straight to a curve or diagram and never delete
// it themselves.
Arry* Values(const std::vector<double>& v)
{
    auto* a = new Arry();
    VectorToArry(*a, v);
    return a;
}

// Fills row by row with i running fastest, so the value for (i, j) sits at i + nx * j. With nx =
// 3, ny = 2 and f = i + 10 * j the vector is 0, 1, 2, 10, 11, 12. The plain function pointer
// accepts only lambdas without captures.
Arry* Grid(uint32_t nx, uint32_t ny, double (*f)(uint32_t, uint32_t))
{
    std::vector<double> v;
    for (uint32_t j = 0; j < ny; ++j)
        for (uint32_t i = 0; i < nx; ++i)
            v.push_back(f(i, j));
    auto* a = new Arry();
    VectorToMatrix(*a, v, nx, ny);
    return a;
}

// The caller owns the result: it either goes to InsertCurve, which takes it over, or into a
// unique_ptr.
Curve* MakeCurve(const std::vector<double>& x, const std::vector<double>& y)
{
    auto* c = new Curve(2);
    c->SetData(Values(x), Values(y), nullptr, true, false);
    return c;
}

}  // namespace

TEST(CurveData, SharedDataSurvivesEitherDeletion)
{
    // Pass 0 deletes the original and pass 1 the copy; in both the survivor is then found at index
    // 0.
    for (int order = 0; order < 2; ++order) {
        Diagram d(DT_2D);
        Curve* a = d.AddCurve(Values({1, 2, 3}), Values({4, 5, 6}), nullptr, 1, true, false);
        ASSERT_NE(a, nullptr);
        Curve* b = d.AppendCopyOf(*a, true);
        EXPECT_EQ(a->Data(), b->Data());
        EXPECT_EQ(a->Data()->refCount, 2);
        EXPECT_TRUE(a->Data()->IsShared());
        d.DeleteCurve(order);
        Curve* left = d.GetCurve(0);
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->Data()->refCount, 1);
        EXPECT_FALSE(left->Data()->IsShared());
        // Reading a value, not just the count, shows that the arrays outlive the deleted partner.
        EXPECT_EQ(left->GetArray(1)->GetDouble1D(2), 6);
        d.DeleteCurve(0);   // frees the arrays (checked by the sanitizer build)
        EXPECT_EQ(d.CurveCount(), 0);
    }
}

TEST(CurveData, ReferencesCountAsSharedAndCopiesOwn)
{
    // Declared before the diagram so that it is destroyed after it: one curve refers to the arrays
    // of this set instead of owning its own.
    d2DSet set;
    set.X.Init1D(ArryElemType::Double, 4);
    set.Y.Init1D(ArryElemType::Double, 4);
    set.X.FillLinear(0, 3);
    set.Y.FillLinear(1, 4);
    Diagram d(DT_2D);
    Curve* ref = d.AddDataSetCurve(set, 1, true, false);
    ASSERT_NE(ref, nullptr);
    // Counts as shared although no second curve uses the data, since the arrays belong to the set.
    EXPECT_TRUE(ref->Data()->IsShared());
    EXPECT_EQ(ref->Data()->dataSetNumber, -1);
    EXPECT_EQ(ref->dataSet, &set);
    EXPECT_EQ(d.FindCurveOfSet(&set), ref);
    Curve* own = d.AddDataSetCurve(set, 1, false, false);
    EXPECT_FALSE(own->Data()->IsShared());
    EXPECT_EQ(own->PointCount(), 4);
    // Must stay the last step, because it empties the arrays that the first curve still refers to.
    Curve* taken = d.AddCurveCopy(set, 1, false);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->PointCount(), 4);
    EXPECT_EQ(set.X.GetElemCount(), 0u);   // the set's contents moved
}

TEST(Curve, ShapeDecidesWhetherACurveIsAdded)
{
    Diagram d(DT_2D);
    // Ten X values against nine Y values do not fit, so the result is null and the diagram stays
    // empty.
    EXPECT_EQ(d.AddCurve(Values(std::vector<double>(10, 1)), Values(std::vector<double>(9, 1)), nullptr, 1, true,
                         false),
              nullptr);
    EXPECT_EQ(d.CurveCount(), 0);
    Curve* grid = d.AddCurve(Values({0, 1, 2}), Values({0, 1}), Grid(3, 2, [](uint32_t i, uint32_t j) {
                                 return double(i + 10 * j);
                             }),
                             -5, true, false);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->form.dimension, 3);
    EXPECT_TRUE(grid->HasGridZ());
    // Without a template the mask -5 is stored as its magnitude, 5.
    EXPECT_EQ(grid->form.groupMask, 5);
    EXPECT_TRUE(grid->IsValid());

    // Position 10 lies past the end and appends, position 0 goes to the front. The order becomes
    // two points, grid, one point, which puts the grid at index 1.
    d.InsertCurve(MakeCurve({1}, {2}), 10);
    d.InsertCurve(MakeCurve({1, 2}, {2, 3}), 0);
    EXPECT_EQ(d.GetCurve(0)->PointCount(), 2);
    EXPECT_EQ(d.GetCurve(2)->PointCount(), 1);
    EXPECT_EQ(d.IndexOfCurve(grid), 1);
    Curve* detached = d.DetachCurve(1);
    EXPECT_EQ(detached, grid);
    EXPECT_EQ(d.CurveCount(), 2);
    // Detaching gives ownership back to the caller, so the diagram no longer frees this curve.
    delete detached;
}

TEST(Curve, AddPreparedTakesTheTemplateStyleAndTheCallersMask)
{
    Diagram d(DT_2D);
    auto templ = std::make_unique<Curve>(2);
    templ->SetSymbol(7, 50);
    templ->form.groupMask = 6;
    templ->SetColor(9);
    templ->ShowDataLabels(true);
    d.SetTemplateCurve(std::move(templ));
    Curve* a = d.AddCurve(Values({1, 2}), Values({3, 4}), nullptr, 1, true, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->style.symbol, 7);
    EXPECT_EQ(a->style.symbolSize, 50);
    EXPECT_EQ(a->style.colorNumber, 9);
    EXPECT_EQ(a->form.groupMask, 1);
    ASSERT_NE(a->GetDataLabelParams(), nullptr);
    // A negative mask leaves the choice to the template, hence 6; the mask 1 passed for the first
    // curve won over it.
    Curve* b = d.AddCurve(Values({1, 2}), Values({3, 4}), nullptr, -1, true, true);
    EXPECT_EQ(b->form.groupMask, 6);
    // There is no curve 5, so no template is made. One made from curve 0 carries neither its data
    // nor its dimension.
    EXPECT_FALSE(d.MakeTemplateFrom(5));
    EXPECT_TRUE(d.MakeTemplateFrom(0));
    EXPECT_EQ(d.TemplateCurve()->Data(), nullptr);
    EXPECT_EQ(d.TemplateCurve()->form.dimension, 0);
}

TEST(Curve, TextStringsSpillOverTheThreeTexts)
{
    Curve c(2);
    // A text holds at most 255 bytes, so 600 characters split into 255 + 255 + 90 and use all
    // three texts.
    const std::string long600(600, 'a');
    c.SetTextString(0, long600);
    EXPECT_EQ(c.textPlace.texts[0].text.size(), 255u);
    EXPECT_EQ(c.textPlace.texts[1].text.size(), 255u);
    EXPECT_EQ(c.textPlace.texts[2].text.size(), 90u);
    EXPECT_TRUE(c.TextContinues(1));
    EXPECT_TRUE(c.TextContinues(2));
    std::string joined;
    EXPECT_EQ(c.GetTextString(0, joined), 3);
    EXPECT_EQ(joined, long600);
    // A shorter string must also empty the texts that continued the old one and cut the chain, or
    // the old tail would still be joined on reading.
    c.SetTextString(0, "kurz");
    EXPECT_EQ(c.textPlace.texts[0].text, "kurz");
    EXPECT_EQ(c.textPlace.texts[1].text, "");
    EXPECT_EQ(c.textPlace.texts[2].text, "");
    EXPECT_FALSE(c.TextContinues(1));
    EXPECT_FALSE(c.TextContinues(2));

    // Text 2 now has content of its own, so the 300 characters for text 1 are cut at 255 instead
    // of spilling over it.
    c.SetText(2, 0.5, 0.5, "eigen");
    c.SetTextString(1, std::string(300, 'b'));
    EXPECT_EQ(c.textPlace.texts[1].text.size(), 255u);
    EXPECT_EQ(c.textPlace.texts[2].text, "eigen");
    EXPECT_FALSE(c.TextContinues(2));

    // Characters outside Windows-1252 count by their UTF-8 bytes.
    c.SetTextString(0, std::string(200, 'x') + std::string(100, 'y') + "Ω");
    EXPECT_EQ(c.textPlace.texts[0].text.size(), 255u);

    c.SetTexts(long600);
    EXPECT_EQ(c.textPlace.flags & 0x700, 0x700);
    c.SetTextContinues(1, true);
    c.textPlace.texts[0].x = 0.1;
    // Moving a continued text moves the head of its chain: the request for text 2 ends at text 0,
    // whose x goes from 0.1 to 0.2, and the call returns 0.
    EXPECT_EQ(c.MoveText(2, 0.1, 0), 0);
    EXPECT_DOUBLE_EQ(c.textPlace.texts[0].x, 0.2);
}

TEST(Curve, LegendEscapes)
{
    struct Case {
        const char* text;
        int mode;
        const char* legend;
    };
    // Mode 0 keeps the text and mode 1 doubles its backslashes. Mode 2 doubles them for the path
    // with a drive letter but leaves a\b and :\x alone. Mode 3 also writes a tab as \t and a
    // carriage return with line feed as a single \n.
    const Case cases[] = {
        {"C:\\daten\\m1.dat", 0, "C:\\daten\\m1.dat"},
        {"C:\\daten\\m1.dat", 1, "C:\\\\daten\\\\m1.dat"},
        {"C:\\daten\\m1.dat", 2, "C:\\\\daten\\\\m1.dat"},
        {"a\\b", 2, "a\\b"},
        {":\\x", 2, ":\\x"},
        {"a\tb\r\nc\\", 3, "a\\tb\\nc\\\\"},
    };
    for (const Case& c : cases) {
        Curve curve(2);
        curve.SetLegendText(c.text, c.mode);
        EXPECT_EQ(curve.legend.text, c.legend) << c.text << " mode " << c.mode;
    }
    Curve curve(2);
    curve.SetPolyLegendText(std::string(400, 'p'), 0);
    EXPECT_EQ(curve.legend.polyText.size(), 255u);
}

TEST(Curve, SymbolsAndStyleCycling)
{
    Curve c(2);
    // Some numbers are replaced and their size reduced: 2 at size 30 becomes 4 at 10, and 13 at 30
    // becomes 14 at 20. A negative number keeps its sign, -1 turning into -4, and size 0 is raised
    // to 1.
    c.SetSymbol(2, 30);
    EXPECT_EQ(c.style.symbol, 4);
    EXPECT_EQ(c.style.symbolSize, 10);
    c.SetSymbol(13, 30);
    EXPECT_EQ(c.style.symbol, 14);
    EXPECT_EQ(c.style.symbolSize, 20);
    c.SetSymbol(-1, 0);
    EXPECT_EQ(c.style.symbol, -4);
    EXPECT_EQ(c.style.symbolSize, 1);

    struct SymbolCase {
        int from, flag, to;
        bool wrapped;
    };
    // The result tells whether the cycle wrapped. From 24 it returns to 4 and reports true, unless
    // the flag is 1, which lets it go on to 33.
    const SymbolCase symbols[] = {{1, 0, 4, false},  {255, 0, 4, false}, {11, 0, 14, false},
                                  {24, 0, 4, true},  {24, 1, 33, false}, {5, 0, 6, false}};
    for (const SymbolCase& s : symbols) {
        // Written directly because SetSymbol replaces some numbers before NextSymbol could see
        // them.
        c.style.symbol = static_cast<int16_t>(s.from);
        EXPECT_EQ(c.NextSymbol(s.flag), s.wrapped) << s.from;
        EXPECT_EQ(c.style.symbol, s.to) << s.from;
    }
    // A negative symbol does not take part in the cycling and stays as it is.
    c.style.symbol = -5;
    EXPECT_FALSE(c.NextSymbol(0));
    EXPECT_EQ(c.style.symbol, -5);

    struct PatternCase {
        int from, to;
        bool wrapped;
    };
    // The pattern steps like an odometer of two digit pairs. From 1192 the low pair rolls over
    // from 92 to 29 and carries the high pair from 11 to 65, giving 6529. True means that no pair
    // was left to carry into, as in 9292 to 2929 and 92 to 29. The value 10000 is left unchanged.
    const PatternCase patterns[] = {{1111, 1165, false}, {1192, 6529, false}, {1100, 1120, false},
                                    {1292, 4729, false}, {9292, 2929, true},  {92, 29, true},
                                    {10000, 10000, false}};
    for (const PatternCase& p : patterns) {
        c.line.pattern = static_cast<int16_t>(p.from);
        c.line.density = 30;
        EXPECT_EQ(c.NextPattern(), p.wrapped) << p.from;
        EXPECT_EQ(c.line.pattern, p.to) << p.from;
    }
    c.line.pattern = 1111;
    // A negative density blocks the step, which is why the loop above sets it to 30 each time.
    c.line.density = -30;
    EXPECT_FALSE(c.NextPattern());
    EXPECT_EQ(c.line.pattern, 1111);

    c.line.density = 30;
    // Density and width wrap in the same way as the symbols: 30, 45, then back to 5, and 200, 250,
    // then back to 100.
    EXPECT_FALSE(c.NextDensity());
    EXPECT_EQ(c.line.density, 45);
    EXPECT_TRUE(c.NextDensity());
    EXPECT_EQ(c.line.density, 5);
    c.line.penWidth = 200;
    EXPECT_FALSE(c.NextWidth());
    EXPECT_EQ(c.line.penWidth, 250);
    EXPECT_TRUE(c.NextWidth());
    EXPECT_EQ(c.line.penWidth, 100);
    c.style.colorNumber = 15;
    EXPECT_FALSE(c.NextColor(2));
    // The second step wraps and lands on 2, the number passed in.
    EXPECT_TRUE(c.NextColor(2));
    EXPECT_EQ(c.style.colorNumber, 2);

    // Visibility is the sign of the density. Zero has no sign to flip, so showing the line first
    // makes it 1, and hiding then gives -1.
    c.line.density = 0;
    c.ShowLine(true);
    EXPECT_EQ(c.line.density, 1);
    c.ShowLine(false);
    EXPECT_EQ(c.line.density, -1);
    c.style.symbolSize = 20000;
    // 300 percent of 20000 is 60000, more than the 16-bit field can hold, so the size stops at
    // 32767. Scaling by 0 stops at 1.
    c.ScaleSymbol(300);
    EXPECT_EQ(c.style.symbolSize, 32767);
    c.ScaleSymbol(0);
    EXPECT_EQ(c.style.symbolSize, 1);
}

TEST(Curve, ColoursScaleAndColourReference)
{
    Curve c(3);
    EXPECT_EQ(c.colorRef.x, 1.0);
    EXPECT_EQ(Curve(2).colorRef.x, 1.1);
    // The two low bits are stored in another encoding than the one callers use: 1 is kept as 3,
    // and 2 as 1. GetColors translates back, while the higher bits pass through unchanged.
    for (int use = 0; use < 16; ++use) {
        c.SetColorScaleUse(use);
        CurveColors colors;
        c.GetColors(colors);
        EXPECT_EQ(colors.scaleUse, use);
        EXPECT_EQ(c.colors.scaleUse & ~3, use & ~3);
    }
    c.SetColorScaleUse(1);
    EXPECT_EQ(c.colors.scaleUse, 3);
    c.SetColorScale(-1, 9, -1, -2, INT_MAX, 101);
    EXPECT_EQ(c.colors.scaleUse, 3);
    EXPECT_EQ(c.colors.startColor, 0xFFFFFFFBu);
    EXPECT_EQ(c.colors.endColor, 0xFF00C0u);
    EXPECT_EQ(c.colors.hueTurns, -1);
    EXPECT_EQ(c.colors.saturation, 70);

    CurveColors in;
    in.colorNumber = 7;
    // With this flag at 0 the number 7 is not taken over, and the curve ends with colour 2.
    in.numberFlag = 0;
    in.scaleUse = 2;
    c.SetColors(in);
    EXPECT_EQ(c.style.colorNumber, 2);
    EXPECT_EQ(c.colors.scaleUse, 1);

    CurveColorRef r;
    // The low half, 2, asks for a frame but neither display nor labels. The curve keeps this as
    // signs, so width 80 becomes -80 and 64 fields become -64 steps.
    r.flags = static_cast<int32_t>(0x12340000 | 2);
    r.width = 80;
    r.fields = 64;
    c.SetColorRef(r);
    EXPECT_EQ(c.colorRef.width, -80);
    EXPECT_EQ(c.colorRef.steps, -64);
    EXPECT_EQ(c.colorRef.labelled, 0);
    CurveColorRef out;
    // Filled with other values first: the upper half of the flags must stay the caller's 0x5555,
    // not the 0x1234 passed in earlier, while depth is overwritten with 0.
    out.flags = static_cast<int32_t>(0x55550000);
    out.depth = 9;
    c.GetColorRef(out);
    EXPECT_EQ(out.width, 80);
    EXPECT_EQ(out.fields, 64);
    EXPECT_EQ(out.depth, 0);
    EXPECT_EQ(static_cast<uint32_t>(out.flags), 0x55550002u);
}

TEST(Curve, HasColorRefAndContours)
{
    Diagram d(DT_Contour);
    Curve* g = d.AddCurve(Values({0, 1, 2}), Values({0, 1}), Grid(3, 2, [](uint32_t i, uint32_t j) {
                              return double(i * j);
                          }),
                          1, true, false);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->HasColorRef());
    g->SetColorScaleUse(1);
    EXPECT_TRUE(g->HasColorRef());
    g->ShowColorRef(false);
    EXPECT_FALSE(g->HasColorRef());
    g->ShowColorRef(true);
    // Equal end colours without hue turns leave a single colour, so there is no scale to show.
    g->colors.endColor = g->colors.startColor;
    g->colors.hueTurns = 0;
    EXPECT_FALSE(g->HasColorRef());
    // The turns are restored so that the next false result comes from the scale use alone.
    g->colors.hueTurns = -1;
    g->SetColorScaleUse(0, 1);
    EXPECT_FALSE(g->HasColorRef());
    g->SetColorScaleUse(0, 0);
    // Contours alone are enough for a colour reference, even with the scale use at 0.
    EXPECT_TRUE(g->InitContour(1 | 2));
    EXPECT_TRUE(g->HasColorRef());

    EXPECT_TRUE(g->InitContour(0));
    EXPECT_EQ(g->GetContourParams()->placeFlags, 0x2C00);
    EXPECT_EQ(g->GetContourParams()->boundaryColor, 0xFFFFFFFBu);
    EXPECT_EQ(g->style.surfaceMesh, 0);
    // Each call starts over from its own flags, so the place flags and the mesh of the previous
    // call do not linger.
    EXPECT_TRUE(g->InitContour(1 | 4 | 8));
    EXPECT_EQ(g->GetContourParams()->placeFlags, 0x2420);
    EXPECT_EQ(g->style.surfaceMesh, 3);
    std::unique_ptr<Curve> flat(MakeCurve({1, 2}, {3, 4}));
    // A curve without grid Z is refused and gets no parameter block.
    EXPECT_FALSE(flat->InitContour(0));
    EXPECT_EQ(flat->GetContourParams(), nullptr);

    const ContourParams& def = GetDefaultContourParams();
    EXPECT_EQ(ContourParams::PlacesInPass(&def, CPB_AllOn, 1), 1);
    EXPECT_EQ(ContourParams::PlacesInPass(&def, CPB_AllOn, 2), 0);
    EXPECT_EQ(ContourParams::PlacesInPass(&def, CPB_AllOn, 3), 1);
    EXPECT_EQ(ContourParams::PlacesInPass(nullptr, CPB_AllOn, 3), 0);
    EXPECT_EQ(ContourParams::PlaneHeight(def, CPB_Plane1On), 0);
    EXPECT_EQ(ContourParams::PlaneHeight(def, CPB_Plane2On), 1.0);
}

TEST(Curve, DataLabelsAndLayouts)
{
    Curve c(2);
    // Hiding labels that were never shown must not create a parameter block.
    c.ShowDataLabels(false);
    EXPECT_EQ(c.GetDataLabelParams(), nullptr);
    c.ShowDataLabels(true);
    ASSERT_NE(c.GetDataLabelParams(), nullptr);
    EXPECT_EQ(c.GetDataLabelParams()->interval, 1);
    // Default parameters are dropped only while the labels are hidden; here they are still shown,
    // so the block stays.
    c.DropDefaultDataLabelParams();
    EXPECT_NE(c.GetDataLabelParams(), nullptr);
    c.ShowDataLabels(false);
    c.DropDefaultDataLabelParams();
    EXPECT_EQ(c.GetDataLabelParams(), nullptr);

    Curve src(2);
    src.SetSymbol(9, 70);
    src.SetLineStyle(LineStyle{1111, -20, 150, 2});
    src.bars.on = 1;
    src.style.maxSlope = 4500;
    // The negative width marks the colour reference as not shown; sign and size must both survive
    // the layout.
    src.colorRef.width = -50;
    CurveLayout l = src.GetLayout();
    // Set on the layout alone; the comparison at the end has to hold regardless of it.
    l.mark = 47761;
    Curve dst(2);
    dst.ApplyLayout(l);
    EXPECT_EQ(dst.style.symbol, 9);
    EXPECT_EQ(dst.style.symbolSize, 70);
    EXPECT_EQ(dst.GetLineStyle(), (LineStyle{1111, -20, 150, 2}));
    EXPECT_EQ(dst.bars.on, 1);
    EXPECT_EQ(dst.style.maxSlope, 4500);
    EXPECT_EQ(dst.colorRef.width, -50);
    EXPECT_TRUE(dst.GetLayout() == src.GetLayout());
}

TEST(Curve, ExchangeAndSections)
{
    Curve c(2);
    EXPECT_EQ(c.ExchangeXY(5), 0);
    // ExchangeXY returns the state before the call. The 5 changes nothing, while -1 toggles, so
    // two such calls return 0 and then 1 and end at 0 again.
    EXPECT_EQ(c.form.exchanged, 0);
    EXPECT_EQ(c.ExchangeXY(-1), 0);
    EXPECT_EQ(c.ExchangeXY(-1), 1);
    EXPECT_EQ(c.form.exchanged, 0);

    // Z(i, j) = i + 10 j over X = {0, 1, 2}, Y = {0, 10}.
    Curve g(2);
    g.SetData(Values({0, 1, 2}), Values({0, 10}), Grid(3, 2, [](uint32_t i, uint32_t j) {
                  return double(i + 10 * j);
              }),
              true, false);
    Arry out;
    struct SectionCase {
        int32_t mode;
        double position;
        std::vector<double> values;
        double coordinate;
    };
    // A mode from 0 up is a row index, limited to the last row, so 7 gives Y = 10. Mode -2 takes a
    // fraction of the Y range: 0.5 is Y = 5, midway between both rows. Mode -1 takes a Y value:
    // 2.5 adds a quarter of the row distance 10 to each value. At -4 the values stay those of the
    // first row, but the coordinate still reports -4.
    const SectionCase cases[] = {
        {0, 0, {0, 1, 2}, 0},         {7, 0, {10, 11, 12}, 10},     {-2, 0.5, {5, 6, 7}, 5},
        {-1, 2.5, {2.5, 3.5, 4.5}, 2.5}, {-1, -4, {0, 1, 2}, -4},
    };
    for (const SectionCase& s : cases) {
        g.SetSection(s.mode, s.position);
        ASSERT_TRUE(g.GetValuesAt(out, 1, 2));
        EXPECT_EQ(ArryToVector(out), s.values) << s.mode << " " << s.position;
        EXPECT_DOUBLE_EQ(g.SectionValue(), s.coordinate);
    }
    // After the reset, mode -3 begins at the last row; with two rows one further step succeeds and
    // the next reports the end.
    g.SetSection(-3, 0);
    g.ResetSections(2);
    ASSERT_TRUE(g.GetValuesAt(out, 1, 2));
    EXPECT_EQ(ArryToVector(out), (std::vector<double>{10, 11, 12}));
    EXPECT_TRUE(g.NextSection());
    EXPECT_FALSE(g.NextSection());
    EXPECT_EQ(g.SectionOrientation(), -1);

    // A 2D curve in a 3D view: Y values as Z, the section coordinate in Y.
    std::unique_ptr<Curve> flat(MakeCurve({1, 2, 3}, {4, 5, 6}));
    flat->SetSection(-1, 0.25);
    // Z comes as a matrix three values wide, to go with the three X values and the single Y
    // coordinate read next. In a 2D view there is no such component and the call fails.
    ASSERT_TRUE(flat->GetValuesAt(out, 2, 3));
    EXPECT_EQ(out.Rank(), 2);
    EXPECT_EQ(out.GetDimSize(0), 3u);
    ASSERT_TRUE(flat->GetValuesAt(out, 1, 3));
    EXPECT_EQ(ArryToVector(out), (std::vector<double>{0.25}));
    ASSERT_TRUE(flat->GetValuesAt(out, 0, 3));
    EXPECT_EQ(ArryToVector(out), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(flat->GetValuesAt(out, 2, 2));
}

TEST(Curve, DataRanges)
{
    std::unique_ptr<Curve> c(MakeCurve({1, 2, 3}, {-1, 0.01, 100}));
    double r[2];
    // The last argument 2 asks for decimal logarithms: -1 has none and is skipped, 0.01 gives -2
    // and 100 gives 2.
    ASSERT_TRUE(c->DataRange(1, 2, r, false, 2));
    EXPECT_DOUBLE_EQ(r[0], -2);
    EXPECT_DOUBLE_EQ(r[1], 2);
    ASSERT_TRUE(c->DataRange(1, 2, r, false, 0));
    EXPECT_EQ(r[0], -1);
    EXPECT_EQ(r[1], 100);

    std::unique_ptr<Curve> neg(MakeCurve({1, 2}, {-1, -2}));
    // Without a positive value the logarithmic range still succeeds, with both ends at -308; only
    // data without a single number, as below, return false.
    ASSERT_TRUE(neg->DataRange(1, 2, r, false, 2));
    EXPECT_EQ(r[0], -308);
    EXPECT_EQ(r[1], -308);

    std::unique_ptr<Curve> nan(MakeCurve({1, 2}, {NAN, NAN}));
    EXPECT_FALSE(nan->DataRange(1, 2, r, false, 0));

    // A 2D curve standing as a section gives nothing to the space axis.
    ASSERT_TRUE(c->DataRange(2, 3, r, false, 0));
    EXPECT_EQ(r[1], 100);
    EXPECT_FALSE(c->DataRange(1, 3, r, false, 0));
}

TEST(Curve, ArraysIntoADataSet)
{
    std::unique_ptr<Curve> c(MakeCurve({1, 2, 3}, {4, 5, 6}));
    Arry* arrays[3];
    c->GetArrays(arrays);
    EXPECT_NE(arrays[0], nullptr);
    EXPECT_EQ(arrays[2], nullptr);
    d2DSet set;
    c->ToDataSet(set);
    EXPECT_EQ(ArryToVector(set.X), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(ArryToVector(set.Y), (std::vector<double>{4, 5, 6}));
    EXPECT_FALSE(set.HasZ());
    Curve none(2);
    // The array still holds the pointers of the first curve, so the null shows that a curve
    // without data overwrites them.
    none.GetArrays(arrays);
    EXPECT_EQ(arrays[0], nullptr);
}

TEST(Curve, GetValuesDropsPointsWithNaN)
{
    std::unique_ptr<Curve> c(MakeCurve({1, NAN, 3, 4}, {5, 6, NAN, 8}));
    Arry out[2];
    Arry index;
    Arry* map[1] = {&index};
    // The map receives the original index of each point kept, so callers can trace the shortened
    // arrays back: point 1 is gone, leaving 0, 2, 3.
    ASSERT_TRUE(c->GetValues(out, 2, map));
    EXPECT_EQ(ArryToVector(out[0]), (std::vector<double>{1, 3, 4}));
    // Only X is tested in a 2D view: a NaN in Y stays (the line breaks there).
    const std::vector<double> y = ArryToVector(out[1]);
    ASSERT_EQ(y.size(), 3u);
    EXPECT_EQ(y[0], 5);
    EXPECT_TRUE(std::isnan(y[1]));
    EXPECT_EQ(y[2], 8);
    EXPECT_EQ(ArryToVector(index), (std::vector<double>{0, 2, 3}));
    // When the only point is dropped nothing remains, and the call returns false.
    std::unique_ptr<Curve> none(MakeCurve({NAN}, {1}));
    EXPECT_FALSE(none->GetValues(out, 2));
}

}  // namespace ORV_UNITY_ID
