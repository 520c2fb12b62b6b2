/*
 * Builds the entries of the histogram popup as a list: a first group that depends on whether a
 * free curve is shown, then a common tail with the total-only switch and the direct help.
 */
#include "imagedoc/HistoPopup.h"

std::vector<HistoPopupItem> HistoPopupItems(bool freeCurve, bool pointHit, bool totalOnly)
{
    std::vector<HistoPopupItem> items;
    if (!freeCurve) {
        items = {
            {kHistoCmdReset, "Histogramm &neutral"},
            {kHistoCmdStretch, "&Bereich strecken"},
            {0, nullptr},
            {kHistoCmdDiagramCopy, nullptr},
            {kHistoCmdNewCurve, "&Gradationskurve (neu) anlegen"},
            {kHistoCmdPasteCurve, "Gradationskurve &einfügen"},
        };
    } else {
        // The third value of an entry is greyed, so deleting is offered only when the click hit a
        // curve point.
        items = {
            {kHistoCmdDeletePoint, "Stützpunkt l&öschen", !pointHit},
            {kHistoCmdInsertPoint, "&Stützpunkt einfügen"},
            {kHistoCmdNewCurve, "&Gradationskurve neu anlegen"},
            {kHistoCmdReset, "Gradation &neutral"},
            {kHistoCmdCopyCurve, "Gradationskurve &kopieren"},
            {kHistoCmdPasteCurve, "Gradationskurve &einfügen"},
            {kHistoCmdCurveHelp, "Hilfe: Gradationskurve &bearbeiten"},
            {kHistoCmdCopyDiagram, "&Diagramm kopieren"},
        };
    }
    items.push_back({0, nullptr});
    // The explicit false keeps the entry enabled; the value after it sets the check mark.
    items.push_back({kHistoCmdTotalOnly, "Nur Gesamthistogramm &anzeigen", false, totalOnly});
    items.push_back({0, nullptr});
    items.push_back({kHistoCmdDirectHelp, "Direkt&hilfe"});
    return items;
}
