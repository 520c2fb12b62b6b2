// The marked object on a clipboard in memory: copy and paste round trips per
// format (legend block of 290 bytes with its lines, axis block of 548 bytes,
// a free text with its 16-byte position), text pasted into the marked
// object, the routing and failure texts, and failed pastes that leave the
// diagram's record unchanged.
#include "plot/DiagWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/NewStr.h"
#include "base/RecordIO.h"
#include "data/ClipFormat.h"
#include "data/FakeClipboard.h"
#include "data/XtdClipbdFile.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

class ClipWindow : public RecordingWindow {
public:
    void ShowPasteError(const std::string& text, const std::string& caption) override
    {
        errors.push_back(caption + ": " + text);
    }
    std::vector<std::string> errors;
};

class ClipFixture : public testing::Test {
protected:
    ClipFixture()
    {
        AddPlainAxes(d, 2);
        for (const char* t : {"Zeile 1", "Zeile 2"}) {
            Curve* c = d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0.2, 0.4}).release(), nullptr, 1, true,
                                  false);
            c->legend.text = t;
        }
        d.s.legendShown = 1;
        window.SetCurrentDiagram(&d);
        Draw();
    }
    void Draw()
    {
        window.Attach(d);
        DrawDiagram(d, &window.Page(), 0, false);
    }
    void Mark(int kind, int index = 0, int sub = 0)
    {
        DiagObjRef r;
        r.Set(kind, index, sub);
        ASSERT_TRUE(window.MarkObject(r, false));
    }
    std::vector<uint8_t> SettingsBytes() const
    {
        std::vector<uint8_t> b(DiagSettings::kSize);
        WriteRecord(d.s, b.data());
        return b;
    }
    // The data length (head bytes 4 to 7) and text of the block of a format.
    std::pair<uint32_t, std::string> Block(int32_t format)
    {
        const std::vector<uint8_t>& b = clip.formats.at(ClipFormatRegName(format));
        const uint32_t n = b[4] | b[5] << 8 | b[6] << 16 | static_cast<uint32_t>(b[7]) << 24;
        NewStr text;
        EXPECT_EQ(ReadClipboardBlock(clip, nullptr, 0, &text, format), nullptr);
        return {n, text.Text() ? text.Text() : ""};
    }

    Diagram d{DT_2D};
    ClipWindow window;
    FakeClipboard clip;
};

}  // namespace

TEST_F(ClipFixture, LegendRoundTrip)
{
    Mark(DOK_Legend);
    EXPECT_EQ(window.CopyMarkedObject(clip), nullptr);
    const auto [n, text] = Block(ClipLegend);
    EXPECT_EQ(n, 290u);
    EXPECT_EQ(text, "Zeile 1\r\nZeile 2");
    const double x = d.s.legendX;
    d.s.legendX = 0.5;
    window.Tracker().Reset();
    EXPECT_TRUE(window.PasteIntoDiagram(clip, true));
    EXPECT_EQ(d.s.legendX, x);
    ASSERT_NE(window.GetMarkedObject(), nullptr);
    EXPECT_EQ(window.GetMarkedObject()->kind, DOK_Legend);
    EXPECT_TRUE(window.errors.empty());
}

TEST_F(ClipFixture, AxisBlockAddsAYAxisOrFormatsTheMarkedOne)
{
    Mark(DOK_Axis, 1);
    EXPECT_EQ(window.CopyMarkedObject(clip), nullptr);
    EXPECT_EQ(Block(ClipAxis).first, 548u);
    // Nothing marked: a Y axis joins group 1 under that slot's name.
    window.Tracker().Reset();
    ASSERT_TRUE(window.PasteIntoDiagram(clip, true));
    const Axis* added = d.GetAxis(4);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name, DefaultAxisName(1, 1));
    ASSERT_NE(window.GetMarkedObject(), nullptr);
    EXPECT_EQ(window.GetMarkedObject()->kind, DOK_Axis);
    EXPECT_EQ(window.GetMarkedObject()->index, 4);
    // Onto a marked axis: its format, nothing added.
    d.GetAxis(1)->SetLabelFormat("%.3f");
    Mark(DOK_Axis, 1);
    window.CopyMarkedObject(clip);
    Mark(DOK_Axis, 0);
    const int axes = d.CountAxes(true);
    ASSERT_TRUE(window.PasteIntoDiagram(clip, true));
    EXPECT_EQ(d.CountAxes(true), axes);
    EXPECT_EQ(d.GetAxis(0)->labelStyle.labelFormat, "%.3f");
}

TEST_F(ClipFixture, TextGoesIntoTheMarkedObject)
{
    clip.Open();
    clip.SetText("Zeile 1\r\nZeile 2");
    clip.Close();
    Mark(DOK_Legend);
    ASSERT_TRUE(window.PasteIntoDiagram(clip, true));
    DiagLegend l;
    d.GetLegend(l);
    EXPECT_EQ(l.title, "Zeile 1\\nZeile 2");
    // A curve using texts 0 and 2: text 2 is replaced.
    Curve* c = d.GetCurve(0);
    c->SetTextString(0, "null");
    c->SetTextString(2, "zwei");
    Mark(DOK_Curve, 0);
    ASSERT_TRUE(window.PasteIntoDiagram(clip, true));
    std::string s;
    c->GetTextString(2, s);
    EXPECT_EQ(s, "Zeile 1\\nZeile 2");
    c->GetTextString(0, s);
    EXPECT_EQ(s, "null");
    EXPECT_EQ(window.GetMarkedObject()->kind, DOK_CurveText);
    EXPECT_EQ(window.GetMarkedObject()->sub, 2);
}

TEST_F(ClipFixture, FreeTextTravelsWithItsPosition)
{
    Curve* c = d.GetCurve(1);
    c->SetText(0, 0.25, 0.75, "frei");
    Mark(DOK_CurveText, 1, 0);
    EXPECT_EQ(window.CopyMarkedObject(clip), nullptr);
    const auto [n, text] = Block(ClipCurveText);
    EXPECT_EQ(n, 16u);
    EXPECT_EQ(text, "frei");
    // Onto curve 0, which has no texts: text 0 with the position.
    Mark(DOK_Curve, 0);
    ASSERT_TRUE(window.PasteIntoDiagram(clip, true));
    const CurveText& t = d.GetCurve(0)->textPlace.texts[0];
    EXPECT_EQ(t.text, "frei");
    EXPECT_EQ(t.x, 0.25);
    EXPECT_EQ(t.y, 0.75);
}

TEST_F(ClipFixture, FailuresNameTheirReasonAndChangeNothing)
{
    const std::vector<uint8_t> before = SettingsBytes();
    window.Tracker().Reset();
    EXPECT_FALSE(window.PasteIntoDiagram(clip, true));
    EXPECT_EQ(window.errors.back(), "Fehler beim Einfügen: Kein geeignetes Datenformat!");
    // A diagram on the clipboard cannot go into this window's diagram.
    Mark(DOK_Box);
    EXPECT_EQ(window.CopyMarkedObject(clip), nullptr);
    window.Tracker().Reset();
    EXPECT_FALSE(window.PasteIntoDiagram(clip, true));
    EXPECT_EQ(window.errors.back(), "Fehler beim Einfügen: Diagramme können hier nicht eingefügt werden!");
    // A legend block cut short.
    Mark(DOK_Legend);
    window.CopyMarkedObject(clip);
    std::vector<uint8_t>& block = clip.formats.at(ClipFormatRegName(ClipLegend));
    block[4] = 100, block[5] = 0;   // states 100 data bytes
    window.Tracker().Reset();
    d.s.legendX = 0.31;
    const std::vector<uint8_t> moved = SettingsBytes();
    EXPECT_FALSE(window.PasteIntoDiagram(clip, true));
    EXPECT_EQ(SettingsBytes(), moved);
    EXPECT_NE(moved, before);
    // The colour reference has no format.
    Curve* c = d.GetCurve(0);
    c->style.symbol = 5;
    c->SetColorScaleUse(4);
    Mark(DOK_ColorRef, 0);
    EXPECT_STREQ(window.CopyMarkedObject(clip),
                 "Das gewünschte Format kann nicht in die Zwischenablage kopiert werden!");
}

TEST_F(ClipFixture, CurveStreamRoundTrip)
{
    Mark(DOK_Curve, 1);
    EXPECT_EQ(window.CopyMarkedObject(clip), nullptr);
    window.Tracker().Reset();
    ASSERT_TRUE(window.PasteIntoDiagram(clip, true));
    ASSERT_EQ(d.CurveCount(), 3);
    EXPECT_EQ(d.GetCurve(2)->legend.text, "Zeile 2");
    EXPECT_EQ(d.GetCurve(2)->PointCount(), 2);
    EXPECT_EQ(window.GetMarkedObject()->index, 2);
}

}  // namespace ORV_UNITY_ID
