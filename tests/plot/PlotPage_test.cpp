// The plot page on a device: the file name at its corner on the screen only
// (and on a printer only for a page named by its file), the outline modes,
// a severe drawing error that stops the page and is written into its
// diagram, the error box shown once, the printed page leaving the screen
// mapping alone, and the question of a printer's paper format.
#include "plot/PlotWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "support/PlotPageFixtures.h"
#include "support/RecordingSurface.h"

namespace ORV_UNITY_ID {

namespace {

struct Box {
    std::string text, caption;
    bool severe;
};

class PageWindow : public PlotWindow {
public:
    PageWindow() : PlotWindow("Seite") { errorShown = false; }
    PlotAnswer Ask(const std::string& text, const std::string& caption, bool withCancel) override
    {
        asked.push_back(text + "|" + caption + (withCancel ? "|3" : "|2"));
        return answer;
    }
    void ShowDrawError(const std::string& text, const std::string& caption, bool severe, int32_t) override
    {
        boxes.push_back({text, caption, severe});
    }
    void Invalidate(bool) override { ++invalidated; }

    PlotAnswer answer = PlotAnswer::Yes;
    std::vector<std::string> asked;
    std::vector<Box> boxes;
    int invalidated = 0;
};

bool HasText(const RecordingSurface& s, const std::string& text)
{
    return std::find(s.texts.begin(), s.texts.end(), text) != s.texts.end();
}

RecordingSurface Surface(SurfaceKind kind)
{
    RecordingSurface s;
    s.kind = kind;
    if (kind == SurfaceKind::Metafile)
        s.measures = false;
    if (kind == SurfaceKind::Printer) {
        s.metrics.physicalWidth = 2970;
        s.metrics.physicalHeight = 2100;
        s.metrics.horzSizeMM = 297;
        s.metrics.vertSizeMM = 210;
    }
    return s;
}

// A curve whose values are missing: its diagram stops with severity 3.
void Break(Diagram& d)
{
    Curve* c = d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true, false);
    c->form.dimension = 0;
}

}  // namespace

TEST(PlotPage, FileNameAndPrintableFrameByDevice)
{
    struct Case {
        SurfaceKind kind;
        bool named;
        bool nameShown;
        bool frameShown;
    };
    const Case cases[] = {
        {SurfaceKind::Screen, false, true, true},
        {SurfaceKind::Printer, false, false, false},
        {SurfaceKind::Printer, true, true, false},
        {SurfaceKind::Metafile, true, false, false},
    };
    for (const Case& c : cases) {
        PageWindow w;
        w.AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
        if (c.named) {
            w.PlotFile().SetName("/tmp/seite.dgm", 0);
            w.SetNamedByFile(true);
        }
        RecordingSurface s = Surface(c.kind);
        RecordingSurface measure;
        w.DrawPage(s, {0, 0, 600, 420}, nullptr, &measure);
        const std::string name = c.named ? "/tmp/seite.dgm" : "(unbenannt)";
        EXPECT_EQ(HasText(s, name), c.nameShown) << int(c.kind) << c.named;
        // The dotted frame is many short lines in the frame colour of white
        // paper (0xBFBFBF).
        const bool frame = std::count(s.calls.begin(), s.calls.end(), "pen bfbfbf 1") > 0;
        EXPECT_EQ(frame, c.frameShown) << int(c.kind);
        EXPECT_TRUE(w.boxes.empty());
        EXPECT_EQ(w.Page().Canvas().Device(), nullptr);
    }
}

TEST(PlotPage, OutlineModesOnTheScreenOnly)
{
    struct Case {
        int32_t mode;
        SurfaceKind kind;
        std::vector<std::string> placeHolders;
    };
    const Case cases[] = {
        {0, SurfaceKind::Screen, {}},
        {1, SurfaceKind::Screen, {" Diagramm 2"}},
        {-1, SurfaceKind::Screen, {" Diagramm 2", " Diagramm 1"}},
        {-1, SurfaceKind::Printer, {}},
    };
    for (const Case& c : cases) {
        PageWindow w;
        w.Page().Settings().fnamePrnPos = 0;
        w.showPrintable = false;
        w.AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
        w.AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
        w.SelectDiagram(0, false);
        w.paintCurrentOnly = false;
        w.outlineMode = c.mode;
        RecordingSurface s = Surface(c.kind);
        w.DrawPage(s, {0, 0, 600, 420}, nullptr);
        std::vector<std::string> shown;
        for (const std::string& t : s.texts)
            if (t.rfind(" Diagramm ", 0) == 0)
                shown.push_back(t);
        EXPECT_EQ(shown, c.placeHolders) << c.mode << " " << int(c.kind);
    }
}

TEST(PlotPage, SevereErrorStopsThePageAndIsWrittenIntoItsDiagram)
{
    PageWindow w;
    w.AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    w.AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    Break(*w.diagrams.GetDiagram(1));
    RecordingSurface s = Surface(SurfaceKind::Screen);
    w.DrawPage(s, {0, 0, 600, 420}, nullptr);
    // Diagram 1 (drawn last) stays undrawn: its title never appears, and
    // neither do the file name nor the frame.
    EXPECT_FALSE(HasText(s, "Messung 1"));
    EXPECT_FALSE(HasText(s, "(unbenannt)"));
    ASSERT_FALSE(s.textColors.empty());
    EXPECT_EQ(s.textColors.back(), 0x0000FFu);
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0].caption, "Abbruch nach Fehler beim Zeichnen von Diagramm 2!");
    EXPECT_TRUE(w.boxes[0].severe);
    EXPECT_NE(s.texts.back().find(w.boxes[0].text.substr(0, 10)), std::string::npos);
    // The next paint with the same error shows no second box; one without
    // error clears the flag.
    RecordingSurface again = Surface(SurfaceKind::Screen);
    w.DrawPage(again, {0, 0, 600, 420}, nullptr);
    EXPECT_EQ(w.boxes.size(), 1u);
    EXPECT_TRUE(PlotWindow::errorShown);
    w.DeleteDiagram(1, false);
    RecordingSurface clean = Surface(SurfaceKind::Screen);
    w.DrawPage(clean, {0, 0, 600, 420}, nullptr);
    EXPECT_FALSE(PlotWindow::errorShown);
    // On a printer the error is boxed but not written.
    Break(*w.diagrams.GetDiagram(0));
    RecordingSurface printer = Surface(SurfaceKind::Printer);
    w.DrawPage(printer, {0, 0, 600, 420}, nullptr);
    EXPECT_EQ(std::count(printer.textColors.begin(), printer.textColors.end(), 0x0000FFu), 0);
    EXPECT_EQ(w.boxes.size(), 2u);
}

TEST(PlotPage, PrintedPageLeavesTheScreenMapping)
{
    PageWindow w;
    w.AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    RecordingSurface screen = Surface(SurfaceKind::Screen);
    w.DrawPage(screen, {0, 0, 600, 420}, nullptr);
    const DeviceMapping::Mapping before = w.Page().Mapping().GetMapping();
    RecordingSurface printer = Surface(SurfaceKind::Printer);
    const DevRect part{100, 50, 2000, 1500};
    w.DrawPage(printer, {0, 0, 2970, 2100}, &part);
    const DeviceMapping::Mapping after = w.Page().Mapping().GetMapping();
    EXPECT_EQ(after.scaleX, before.scaleX);
    EXPECT_EQ(after.originY, before.originY);
    EXPECT_EQ(after.pageWidthPx, before.pageWidthPx);
    // The paper colour fills the part of the sheet only.
    w.Page().Settings().paperColor = 0x00FFFFFF;
    RecordingSurface filled = Surface(SurfaceKind::Printer);
    w.DrawPage(filled, {0, 0, 2970, 2100}, &part);
    EXPECT_EQ(filled.Calls("fillrect").front(), "fillrect 100 50 2000 1500");
}

TEST(PlotPage, EmptyPageDrawsOnlyItsPaper)
{
    PageWindow w;
    RecordingSurface none = Surface(SurfaceKind::Screen);
    w.DrawPage(none, {0, 0, 600, 420}, nullptr);
    EXPECT_TRUE(none.calls.empty());
    w.Page().Settings().paperColor = 0x00FFFFFF;
    RecordingSurface paper = Surface(SurfaceKind::Printer);
    w.DrawPage(paper, {0, 0, 600, 420}, nullptr);
    EXPECT_EQ(paper.Calls("fillrect"), (std::vector<std::string>{"fillrect 0 0 600 420"}));
    EXPECT_TRUE(paper.texts.empty());
}

TEST(PlotPage, PaperFormatQuestion)
{
    const std::string question =
        "Das gewählte Plotformat stimmt nicht mit dem am Drucker eingestellten Papierformat überein!\n"
        "Soll der Plot auf die Größe und das Seitenverhältnis des Druckerformats skaliert werden?|Seite|3";
    struct Case {
        double paperW, paperH, sheetW, sheetH;
        PlotAnswer answer;
        bool asks, goesOn;
        DevRect expected;
    };
    // A sheet of 2100 x 2970 device units.
    const Case cases[] = {
        {297, 210, 297, 210, PlotAnswer::No, false, true, {0, 0, 2100, 2970}},
        {297, 210, 290, 220, PlotAnswer::No, false, true, {0, 0, 2100, 2970}},
        {210, 148, 210, 297, PlotAnswer::Yes, true, true, {0, 0, 2100, 2970}},
        // No: the full width and 148 / 297 of the height, centred.
        {210,
         148,
         210,
         297,
         PlotAnswer::No,
         true,
         true,
         {0, int32_t(2970 * (1 - 148.0 / 297) * 0.5), 2100,
          int32_t(2970 * (1 - 148.0 / 297) * 0.5) + int32_t(2970 * (148.0 / 297))}},
        // A larger plot starts at the corner and is cut.
        {420, 297, 210, 297, PlotAnswer::No, true, true, {0, 0, 4200, 2970}},
        {210, 148, 210, 297, PlotAnswer::Cancel, true, false, {0, 0, 2100, 2970}},
    };
    for (const Case& c : cases) {
        PageWindow w;
        w.Page().Settings().paperWidth = c.paperW;
        w.Page().Settings().paperHeight = c.paperH;
        w.answer = c.answer;
        DevRect p{0, 0, 2100, 2970};
        EXPECT_EQ(w.CheckPrintFormat(p, c.sheetW, c.sheetH), c.goesOn) << c.paperW << "x" << c.paperH;
        EXPECT_EQ(w.printing, c.goesOn);
        EXPECT_EQ(w.asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(w.asked[0], question);
        }
        EXPECT_EQ(p.left, c.expected.left);
        EXPECT_EQ(p.top, c.expected.top);
        EXPECT_EQ(p.right, c.expected.right);
        EXPECT_EQ(p.bottom, c.expected.bottom) << c.paperW << "x" << c.paperH;
    }
}

}  // namespace ORV_UNITY_ID
