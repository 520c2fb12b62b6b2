// The entries of the histogram control's popup menu with and without a
// free curve.
#include "imagedoc/HistoPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Each entry as "id text" ("-" a separator), with " (grau)" and " (x)".
std::vector<std::string> Lines(const std::vector<HistoPopupItem>& items)
{
    // Turns the whole menu into text, so one comparison covers ids, order, wording, separators and
    // states together.
    std::vector<std::string> lines;
    for (const HistoPopupItem& i : items) {
        // An id of 0 marks a separator. A null text is replaced by a marker, because adding a null
        // pointer to a string is not allowed; such an entry gets its wording elsewhere.
        std::string line = i.id == 0 ? "-" : std::to_string(i.id) + " " + (i.text ? i.text : "<copy>");
        if (i.greyed)
            line += " (grau)";
        if (i.checked)
            line += " (x)";
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(HistoPopup, HistogramMenu)
{
    // Histogram mode: nothing is greyed or checked here. The & in a text marks the access key, so
    // moving it changes the keyboard use of the menu and fails this test.
    EXPECT_EQ(Lines(HistoPopupItems(false, true, false)),
              (std::vector<std::string>{"18693 Histogramm &neutral", "18694 &Bereich strecken", "-",
                                        "6672 <copy>", "18696 &Gradationskurve (neu) anlegen",
                                        "18700 Gradationskurve &einfügen", "-",
                                        "18695 Nur Gesamthistogramm &anzeigen", "-", "6682 Direkt&hilfe"}));
}

TEST(HistoPopup, CurveMenuGreysDeleteWithoutAPointAndChecksTotalOnly)
{
    // The three arguments are curve mode, a point to delete, and total only. Here the second is
    // false, which greys only the deletion, and the third is true, which checks 18695.
    EXPECT_EQ(Lines(HistoPopupItems(true, false, true)),
              (std::vector<std::string>{"18697 Stützpunkt l&öschen (grau)", "18698 &Stützpunkt einfügen",
                                        "18696 &Gradationskurve neu anlegen", "18693 Gradation &neutral",
                                        "18699 Gradationskurve &kopieren", "18700 Gradationskurve &einfügen",
                                        "18701 Hilfe: Gradationskurve &bearbeiten", "18702 &Diagramm kopieren", "-",
                                        "18695 Nur Gesamthistogramm &anzeigen (x)", "-", "6682 Direkt&hilfe"}));
    // Relies on the deletion being the first entry in curve mode, as the list above fixes it.
    EXPECT_FALSE(HistoPopupItems(true, true, false)[0].greyed);
}

}  // namespace ORV_UNITY_ID
