// The lines of the context menus: a text broken into menu lines, and the
// data point of a marked curve drawn as sections of grid data, whose line
// names the point's row and column and whose values go to the copy text.
#include "diagram/MenuTextLines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

using Lines = std::vector<std::string>;

}  // namespace

TEST(MenuTextLines, BreaksTextsIntoMenuLines)
{
    const std::string forty(40, 'a');
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {"   ", {}},
        {"Kurve", {"Kurve", "... bearbeiten"}},
        // CR LF, LF, CR and backslash-n break; empty lines take no item.
        {"eins\r\nzwei\nnull\rdrei\\nvier\n\n", {"eins", "zwei", "null", "drei", "vier", "... bearbeiten"}},
        // Codes and comments are dropped, the text they format stays.
        {"\\bfett\\b und \\{verborgen\\}sichtbar \\A2x", {"fett und sichtbar x", "... bearbeiten"}},
        // A full line breaks at its last blank within the last 7 characters
        // (the blank dropped), else after punctuation there, else hard.
        {"Die Messung der Temperatur am Nachmittag zeigt", {"Die Messung der Temperatur am Nachmittag", "zeigt", "... bearbeiten"}},
        {"Die Messung der Temperatur am Vormittag zeigt", {"Die Messung der Temperatur am Vormittag", "zeigt", "... bearbeiten"}},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa,bbbbbbbbbb", {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa,", "bbbbbbbbbb", "... bearbeiten"}},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", {forty, "aaaaaa", "... bearbeiten"}},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbb", {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbb", "... bearbeiten"}},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbb", {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbb", "bbbbbbbb", "... bearbeiten"}},
        // 40 characters, not bytes.
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4o",
         {std::string(80, '\0'), "o", "... bearbeiten"}},
    };
    for (const auto& k : cases) {
        Lines expected = k.lines;
        if (!expected.empty() && expected[0].size() == 80 && expected[0][0] == '\0') {
            expected[0].clear();
            for (int i = 0; i < 40; ++i)
                expected[0] += "\xC3\xA4";
        }
        EXPECT_EQ(MenuTextLines(k.text), expected) << (k.text ? k.text : "(null)");
    }
    // At most ten lines, then the edit item.
    std::string many;
    for (int i = 0; i < 12; ++i)
        many += "Zeile " + std::to_string(i) + "\n";
    const Lines lines = MenuTextLines(many.c_str());
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], "Zeile 9");
    EXPECT_EQ(lines[10], "... bearbeiten");
}

TEST(DiagPointMenu, PointOfASectionNamesItsRowAndColumn)
{
    // Z (3 x 2) shown as its two columns over X: section k at Y[k].
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    auto z = std::make_unique<Arry>();
    VectorToMatrix(*z, {0.2, 0.3, 0.4, 0.6, 0.7, 0.8}, 3, 2);
    Curve* c = d.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0.25, 0.75}).release(), z.release(), 1, true,
                          false);
    ASSERT_EQ(c->form.dimension, 3);
    c->SetSection(-3, 0);
    c->colors.colorSource = 7;
    auto colours = std::make_unique<Arry>();
    VectorToMatrix(*colours, {1, 2, 3, 4, 5, 6}, 3, 2);
    c->PutExtraArray(0, std::move(colours), true);
    RecordingWindow window;
    window.SetCurrentDiagram(&d);
    window.Attach(d);
    DrawDiagram(d, &window.Page(), 0, false);
    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    ASSERT_TRUE(window.MarkObject(curve, false));
    const struct {
        double x, z;
        Lines lines;
        const char* copy;
    } cases[] = {
        {0.5, 0.7, {"[1, 1]: x=0.5, y=0.75, z=0.7, Farbe=5", "... bearbeiten"}, "0.5\t0.75\t0.7"},
        {1, 0.4, {"[2, 0]: x=1, y=0.25, z=0.4, Farbe=3", "... bearbeiten"}, "1\t0.25\t0.4"},
    };
    for (const auto& k : cases) {
        const DevPoint p{window.Page().Mapping().DevX(0.15 + 0.75 * k.x), window.Page().Mapping().DevY(0.15 + 0.75 * k.z)};
        EXPECT_EQ(window.PointMenuLines(p), k.lines);
        EXPECT_EQ(DiagWindow::PointCopyText(), k.copy);
    }
    // No point there: no lines, and the copy text is emptied.
    EXPECT_TRUE(window.PointMenuLines({window.Page().Mapping().DevX(0.5), window.Page().Mapping().DevY(0.5)}).empty());
    EXPECT_EQ(DiagWindow::PointCopyText(), "");
}

}  // namespace ORV_UNITY_ID
