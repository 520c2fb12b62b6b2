/*
 * Checks a fit view with six curve slots, whose curves refer to arrays owned by the caller and are
 * shown or hidden in the diagram by slot. Static slots are drawn with the axes into a cached
 * picture, while the other shown curves are drawn over a copy of it at each cached paint. Fixture
 * joins window, print part, image and fit part, and keeps drawing stopped until StartDrawing. The
 * tests compare call logs, image counters, recorded questions and invalidations.
 */
#include "plot/DiagFitWin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/ClipFormat.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/DiagObjRef.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingSurface.h"

namespace ORV_UNITY_ID {

namespace {

// A picture of a recording surface: what was drawn into it, how often it
// was made, freed and copied.
class FakeImage : public DiagImagePort {
public:
    bool HasImage() const override { return made; }
    // Writes the stored size even when there is no picture; the return value tells whether it
    // counts.
    bool ImageSize(int32_t& w, int32_t& h) const override
    {
        w = width, h = height;
        return made;
    }
    // Makes a picture only when none exists. Otherwise the existing one is returned and the new
    // size is ignored, so a resize has to go through ReleaseImage first; the resize test relies on
    // this by counting creations and frees.
    DrawSurface* BeginImage(int32_t w, int32_t h) override
    {
        if (!made) {
            ++creations;
            made = true;
            width = w, height = h;
        }
        return &surface;
    }
    void EndImage() override {}
    // Counts a release only if there was a picture, so repeated calls do not distort the number.
    void ReleaseImage() override
    {
        if (made)
            ++frees;
        made = false;
    }
    // Nothing is really copied. The rectangle is kept in blits, and the marker appears in the
    // target's log as "xor -1", where a test can count it.
    void Blit(DrawSurface& target, const DevRect& u) override
    {
        blits.push_back(u);
        target.XorRect(-1, -1, -1, -1);   // a marker in the target's log
    }

    RecordingSurface surface;
    bool made = false;
    int32_t width = 0, height = 0;
    int creations = 0, frees = 0;
    std::vector<DevRect> blits;
};

// The window side: invalidations and change notices go to the fit part, as
// the widget routes them.
class FitTestWindow : public DiagWindow {
public:
    void Invalidate(bool erase) override { invalidations.push_back(erase); }
    void DiagramChanged(DiagChange* c) override
    {
        if (fit)
            fit->DiagramChanged(c);
    }
    std::vector<bool> invalidations;
    // Not owned, and null until the fixture's constructor body sets it. Notices raised while the
    // other members are being built are therefore dropped.
    DiagFitWin* fit = nullptr;
};

// Replaces questions and message boxes by records, so the tests run without a user.
class TestFitWin : public DiagFitWin {
public:
    TestFitWin(DiagPrnWin& prn, DiagImagePort& image) : DiagFitWin(prn, image) {}
    std::vector<int> asked;
    std::vector<int> refuse;
    std::vector<std::string> boxes;

protected:
    // Notes the slot before deciding, so refused questions show up in asked as well. It agrees to
    // kind 1 alone, and a slot listed in refuse is turned down whatever the kind.
    bool QueryCurveAction(int kind, int slot) override
    {
        asked.push_back(slot);
        for (int r : refuse)
            if (r == slot)
                return false;
        return kind == 1;
    }
    void ShowPaintError(const std::string& text, const char* caption) override
    {
        boxes.push_back(std::string(caption) + ": " + text);
    }
    void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
};

struct Fixture {
    Fixture()
    {
        // The link has to be in place before Setup, or change notices sent during it would not
        // reach the fit part.
        window.fit = &fit;
        fit.Setup();
        for (int i = 0; i < 6; ++i) {
            xs.push_back(ValuesArry({1, 2, 3, 4}));
            // Each slot has the same shape shifted by its number: slot 2 gets 3, 6, 4, 5. Curves
            // of different slots thus never coincide.
            ys.push_back(ValuesArry({1.0 + i, 4.0 + i, 2.0 + i, 3.0 + i}));
        }
    }
    // Hands over plain pointers; xs and ys keep the arrays, so one array can serve several curves.
    // The colour number is the slot plus one.
    Curve* Fill(int slot, bool show)
    {
        Curve* c = fit.SetModelCurve(slot, xs[slot].get(), ys[slot].get(), slot + 1);
        if (show)
            fit.ShowModelCurve(slot, true);
        return c;
    }
    // Lets the window draw, with axes fitted to the curves.
    void StartDrawing()
    {
        // Setup leaves drawing stopped. The axes are fitted first, so call this after filling the
        // slots whose values should determine the limits.
        prn.diagram.FitAllAxes(true);
        prn.drawingStopped = false;
    }
    // Marks an object on a mapped page, as a click does.
    bool Mark(int32_t kind, int index)
    {
        // Marking works on a mapped page, so a device and a page rectangle are set up here without
        // any painting.
        window.Page().SetDevice(&dc);
        window.Page().SetupPage({0, 0, 400, 300}, nullptr);
        DiagObjRef ref;
        ref.Set(kind, index, 0);
        return window.MarkObject(ref, false);
    }
    // Clears both call logs, so they describe this paint alone. The image's creation, free and
    // copy records keep adding up over the whole test.
    bool Paint(bool cache, DevRect client = {0, 0, 400, 300}, DevRect u = {0, 0, 400, 300})
    {
        dc.Clear();
        image.surface.Clear();
        return fit.PaintCached(&dc, client, u, cache);
    }

    FitTestWindow window;
    // Each of these members is built from earlier ones, the print part from window and the fit
    // part from prn and image, so the declaration order must stay.
    DiagPrnWin prn{window};
    FakeImage image;
    TestFitWin fit{prn, image};
    RecordingSurface dc;
    std::vector<std::unique_ptr<Arry>> xs, ys;
};

}  // namespace

TEST(DiagFitWin, SetsUpTheDefaultAxesAndStaysStopped)
{
    Fixture f;
    EXPECT_TRUE(f.prn.drawingStopped);
    // The mask has bits 0, 3, 6 and so on set. Among the six slots that makes 0 and 3 static and
    // leaves 1, 2, 4 and 5 dynamic.
    EXPECT_EQ(f.fit.staticMask, 0x49249249u);
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(f.fit.IsStatic(slot), slot == 0 || slot == 3) << slot;
    ASSERT_NE(f.prn.diagram.GetAxisAt(0, 0), nullptr);
    ASSERT_NE(f.prn.diagram.GetAxisAt(1, 0), nullptr);
    EXPECT_DOUBLE_EQ(f.prn.diagram.GetAxisAt(1, 0)->labelStyle.labelTextDistance, 0.3);
    EXPECT_DOUBLE_EQ(f.prn.diagram.s.titleDistance, 0.1);
    EXPECT_FALSE(f.fit.TakesMouse());
}

TEST(DiagFitWin, ShownSlotsKeepTheirCurvesInSlotOrder)
{
    Fixture f;
    Curve* c0 = f.Fill(0, true);
    Curve* c1 = f.Fill(1, false);
    Curve* c2 = f.Fill(2, true);
    Diagram& d = f.prn.diagram;
    ASSERT_EQ(d.CurveCount(), 2);
    EXPECT_EQ(d.GetCurve(0), c0);
    EXPECT_EQ(d.GetCurve(1), c2);
    // The rank is the curve's index in the diagram, counting shown slots only. Slot 1 is hidden,
    // so slot 2 has rank 1; showing slot 1 below moves it to index 2.
    EXPECT_EQ(f.fit.Rank(2), 1);
    EXPECT_EQ(f.fit.GetModelCurve(2), c2);
    EXPECT_EQ(f.fit.GetModelCurve(1), c1);
    EXPECT_EQ(f.fit.State(1), DiagFitWin::Hidden);

    EXPECT_EQ(f.fit.ShowModelCurve(1, true), c1);
    ASSERT_EQ(d.CurveCount(), 3);
    EXPECT_EQ(d.GetCurve(1), c1);
    EXPECT_EQ(d.GetCurve(2), c2);

    // Hiding the middle one moves slot 2 back; the curve keeps its style.
    c1->SetSymbol(21, 50);
    // The symbol set just before serves as a mark: finding it after hiding and showing again
    // proves that the slot kept the same styling.
    f.fit.ShowModelCurve(1, false);
    EXPECT_EQ(d.GetCurve(1), c2);
    f.fit.ShowModelCurve(1, true);
    EXPECT_EQ(d.GetCurve(1)->style.symbol, 21);
}

TEST(DiagFitWin, ModelCurvesReferToTheCallersArrays)
{
    Fixture f;
    Curve* c = f.Fill(1, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetArray(0), f.xs[1].get());
    EXPECT_EQ(c->GetArray(1), f.ys[1].get());
    EXPECT_EQ(c->style.colorNumber, 2);

    // A new curve for a shown slot replaces the old one, hidden; the
    // caller's arrays survive both.
    Curve* again = f.fit.SetModelCurve(1, f.xs[1].get(), f.ys[2].get(), 5);
    // The replacement comes back hidden even though the slot was shown, so a caller has to show it
    // again; until then the diagram has no curve.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(f.fit.State(1), DiagFitWin::Hidden);
    EXPECT_EQ(f.prn.diagram.CurveCount(), 0);
    EXPECT_EQ(again->GetArray(1), f.ys[2].get());
    EXPECT_EQ(f.xs[1]->GetSize1D(), 4u);
    EXPECT_TRUE(f.prn.drawingStopped);   // restored as it was
}

TEST(DiagFitWin, RefusesSlotsOutsideTheSix)
{
    Fixture f;
    f.Fill(0, true);
    for (int slot : {6, -1, 100}) {
        EXPECT_EQ(f.fit.SetModelCurve(slot, f.xs[0].get(), f.ys[0].get(), 1), nullptr) << slot;
        EXPECT_EQ(f.fit.ShowModelCurve(slot, true), nullptr) << slot;
        EXPECT_EQ(f.fit.GetModelCurve(slot), nullptr) << slot;
        EXPECT_EQ(f.fit.SetModelCurveStyle(1, slot), -1) << slot;
    }
    EXPECT_EQ(f.prn.diagram.CurveCount(), 1);
    // Slot 4 is within range but empty. It gives the same answers as a slot out of range, a null
    // curve and -1 for the style.
    EXPECT_EQ(f.fit.GetModelCurve(4), nullptr);
    EXPECT_EQ(f.fit.SetModelCurveStyle(1, 4), -1);
}

TEST(DiagFitWin, CurveStylesReturnThePreviousOne)
{
    struct Case {
        int symbolBefore;
        int style;
        int result;
        int symbolAfter, sizeAfter;
        bool lineAfter;
        bool changed;
    };
    // Style 0 is a line without symbols, 1 is symbol 14 at size 30 and 2 is symbol 21 at size 50,
    // both without a line. The result is the style recognised before the call: symbol 21 reports
    // 2, and the unknown symbol 5 reports 0. Styles 3 and -1 lie outside the range, so they report
    // the present style and change nothing.
    const Case cases[] = {
        {0, 1, 0, 14, 30, false, true},  {14, 2, 1, 21, 50, false, true}, {21, 0, 2, 0, 77, true, true},
        {14, 3, 1, 14, 77, true, false}, {5, -1, 0, 5, 77, true, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        Curve* curve = f.Fill(0, true);
        curve->SetSymbol(c.symbolBefore, 77);
        curve->ShowLine(true);
        const bool lineBefore = curve->GetLineStyle().density > 0;
        EXPECT_EQ(f.fit.SetModelCurveStyle(c.style, 0), c.result) << c.style;
        EXPECT_EQ(curve->style.symbol, c.symbolAfter) << c.style;
        if (c.changed) {
            EXPECT_EQ(curve->style.symbolSize, c.sizeAfter) << c.style;
            EXPECT_EQ(curve->GetLineStyle().density > 0, c.lineAfter) << c.style;
        } else {
            EXPECT_EQ(curve->GetLineStyle().density > 0, lineBefore) << c.style;
        }
        EXPECT_EQ(f.fit.ImageStale(), c.changed) << c.style;
        // An accepted style asks for exactly one repaint with erase. Filling the slot beforehand
        // must not have asked for any, since the list is not cleared.
        EXPECT_EQ(f.window.invalidations, c.changed ? std::vector<bool>{true} : std::vector<bool>{}) << c.style;
    }
}

TEST(DiagFitWin, DeletingTheDataAreaHidesAgreeingSlotsFromTheLast)
{
    Fixture f;
    f.Fill(0, true);
    f.Fill(1, true);
    f.Fill(2, true);
    Diagram& d = f.prn.diagram;
    // A curve that belongs to no slot, after the slots' ones.
    Curve* foreign = d.AddCurve(ValuesArry({1, 2}).release(), ValuesArry({5, 6}).release(), nullptr, 1, true, false);
    // Slot 0 declines, so its curve has to survive while the other two are hidden.
    f.fit.refuse = {0};
    ASSERT_TRUE(f.Mark(DOK_Box, 0));
    f.fit.DeleteMarked();
    // Asking from the last slot down keeps the ranks of the slots still to come valid, because
    // hiding a later curve does not move an earlier one.
    EXPECT_EQ(f.fit.asked, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(f.fit.State(0), DiagFitWin::Shown);
    EXPECT_EQ(f.fit.State(1), DiagFitWin::Hidden);
    EXPECT_EQ(f.fit.State(2), DiagFitWin::Hidden);
    // Curves of slot 0 and the one without a slot remain; the latter has moved from index 3 to 1
    // and no question was asked for it.
    ASSERT_EQ(d.CurveCount(), 2);
    EXPECT_EQ(d.GetCurve(1), foreign);
    EXPECT_TRUE(f.fit.ImageStale());
    EXPECT_FALSE(f.window.Modified());
}

TEST(DiagFitWin, DeletingAMarkedCurveAsksForItsSlotOnly)
{
    struct Case {
        int32_t kind;
        int index;
        std::vector<int> asked;
        int curvesLeft;
    };
    // The index counts the diagram's curves, not slots. With slots 0 and 2 shown, curve 1 belongs
    // to slot 2, so that is the slot asked for. The frame belongs to no curve: no question, and
    // both curves stay.
    const Case cases[] = {
        {DOK_Curve, 1, {2}, 1},
        {DOK_Polynomial, 0, {0}, 1},
        {DOK_Frame, 0, {}, 2},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.Fill(0, true);
        f.Fill(2, true);
        ASSERT_TRUE(f.Mark(c.kind, c.index)) << c.kind;
        f.fit.DeleteMarked();
        EXPECT_EQ(f.fit.asked, c.asked) << c.kind;
        EXPECT_EQ(f.prn.diagram.CurveCount(), c.curvesLeft) << c.kind;
    }
}

TEST(DiagFitWin, DiagramChangesRedrawThePictureWithoutMarkingModified)
{
    struct Case {
        uint32_t word;
        uint32_t optionsAfter;
    };
    // The value 8 is in the options before the change and must survive. A layout change adds the
    // by-hand bit, changed user limits add the fixed-limits bit, and curve styles add nothing.
    const Case cases[] = {
        {DC_Layout, 8 | DPO_LayoutByHand},
        {DC_AxisSettings | DC_UserLimits, 8 | DPO_FixedLimits},
        {DC_CurveStyles, 8},
    };
    for (const Case& c : cases) {
        Fixture f;
        DiagChange change{c.word};
        f.window.DiagramChanged(&change);
        EXPECT_EQ(f.prn.options, c.optionsAfter) << c.word;
        EXPECT_TRUE(f.fit.ImageStale());
        EXPECT_FALSE(f.window.Modified());
        EXPECT_EQ(f.window.invalidations, std::vector<bool>{true});
    }
}

TEST(DiagFitWin, PastingCurvesOrDiagramsIsRefused)
{
    // The refusal is decided from the format number alone, so no window is needed. A null result
    // means that the format is not refused.
    for (int32_t format : {ClipCurve, ClipDiagram, ClipPlot, ClipPolynomial})
        EXPECT_STREQ(DiagFitWin::PasteRefusal(format),
                     "Diagramme und Kurven können nicht in Modellansichten eingefügt werden!")
            << format;
    for (int32_t format : {0, static_cast<int32_t>(ClipArray), static_cast<int32_t>(ClipDataSet)})
        EXPECT_EQ(DiagFitWin::PasteRefusal(format), nullptr) << format;
}

TEST(DiagFitWinPaint, WhileStoppedTheCacheFillsGreyAndThePlainPaintNothing)
{
    Fixture f;
    f.Fill(0, true);
    // Smaller than the client area, to show that the grey fill covers just the part to be updated.
    const DevRect u{10, 20, 110, 70};
    EXPECT_TRUE(f.Paint(true, {0, 0, 400, 300}, u));
    EXPECT_EQ(f.dc.calls, (std::vector<std::string>{"brush c0c0c0", "fillrect 10 20 110 70"}));
    EXPECT_EQ(f.image.creations, 0);
    // Without the cache the paint still reports success while stopped, but puts nothing on the
    // device.
    EXPECT_TRUE(f.Paint(false, {0, 0, 400, 300}, u));
    EXPECT_TRUE(f.dc.calls.empty());
}

TEST(DiagFitWinPaint, ASecondCachedPaintOnlyCopiesAndDrawsTheDynamicCurves)
{
    Fixture f;
    f.Fill(0, true);
    f.Fill(1, true);
    f.prn.diagram.GetAxisAt(0, 0)->text = "x";
    // Without this the paint would stop at the grey fill, as in the test before.
    f.StartDrawing();

    EXPECT_TRUE(f.Paint(true));
    EXPECT_EQ(f.image.creations, 1);
    EXPECT_FALSE(f.image.surface.texts.empty());   // axes and labels went into the picture
    EXPECT_EQ(f.image.surface.Calls("fillrect").front(), "fillrect 0 0 400 300");
    EXPECT_EQ(f.image.blits.size(), 1u);
    EXPECT_FALSE(f.dc.Calls("line").empty());   // the model curve on top
    EXPECT_TRUE(f.dc.texts.empty());

    // The model's values change in place: only the copy and the model curve.
    f.ys[1]->FillLinear(2, 0.5);
    // Slot 1 is dynamic, so its new values need no new picture. The image log was cleared for this
    // paint; its being empty proves that axes and static curve were not drawn again.
    EXPECT_TRUE(f.Paint(true));
    EXPECT_TRUE(f.image.surface.calls.empty());
    EXPECT_TRUE(f.dc.texts.empty());
    EXPECT_FALSE(f.dc.Calls("line").empty());
    // One marker means one copy of the picture into the window.
    EXPECT_EQ(f.dc.Calls("xor -1").size(), 1u);
    EXPECT_EQ(f.image.creations, 1);
    EXPECT_TRUE(f.fit.boxes.empty());
}

TEST(DiagFitWinPaint, AResizeOrAStaleImageRebuildsThePicture)
{
    Fixture f;
    f.Fill(0, true);
    f.StartDrawing();
    ASSERT_TRUE(f.Paint(true));
    ASSERT_EQ(f.image.creations, 1);

    // The picture cannot change its size in place: the old one is freed and a second one made at
    // 500 by 350.
    ASSERT_TRUE(f.Paint(true, {0, 0, 500, 350}, {0, 0, 500, 350}));
    EXPECT_EQ(f.image.frees, 1);
    EXPECT_EQ(f.image.creations, 2);
    EXPECT_EQ(f.image.width, 500);
    EXPECT_EQ(f.image.height, 350);
    EXPECT_FALSE(f.image.surface.texts.empty());

    // A stale picture is drawn again in place.
    f.fit.Refresh(true);
    EXPECT_EQ(f.window.invalidations.back(), true);
    ASSERT_TRUE(f.Paint(true, {0, 0, 500, 350}, {0, 0, 500, 350}));
    // The size is unchanged, so the second picture is reused and drawn afresh; the creation count
    // stays at 2.
    EXPECT_EQ(f.image.creations, 2);
    EXPECT_FALSE(f.image.surface.texts.empty());
    EXPECT_FALSE(f.fit.ImageStale());
    // False asks for a repaint without erase and, unlike the call above, is not used here to renew
    // the picture.
    f.fit.Refresh(false);
    EXPECT_EQ(f.window.invalidations.back(), false);
}

TEST(DiagFitWinPaint, WithoutTheCacheAValidPictureServesOnlyStaticCurves)
{
    Fixture f;
    f.Fill(0, true);
    f.StartDrawing();
    ASSERT_TRUE(f.Paint(true));
    // Only the static data curve shows: the picture is the whole diagram.
    ASSERT_TRUE(f.Paint(false));
    // Copies add up over the test: one from the cached paint and one from this plain paint, which
    // could use the picture because slot 0 is static.
    EXPECT_EQ(f.image.blits.size(), 2u);
    EXPECT_TRUE(f.dc.texts.empty());

    // With the model shown the plain paint draws everything itself.
    f.Fill(1, true);
    // Slot 1 is dynamic and so missing from the picture. The copy count stays at 2, and the labels
    // now reach the device directly.
    ASSERT_TRUE(f.Paint(false));
    EXPECT_EQ(f.image.blits.size(), 2u);
    EXPECT_FALSE(f.dc.texts.empty());
    EXPECT_EQ(f.image.creations, 1);
}

}  // namespace ORV_UNITY_ID
