// The popup menu of the histogram and gradation-curve control: its entries
// with and without a free curve, and which are greyed or checked.
#pragma once

#include <cstdint>
#include <vector>

// Commands of the popup.
enum HistoPopupCommand : int32_t {
    kHistoCmdReset = 18693,
    kHistoCmdStretch = 18694,
    kHistoCmdTotalOnly = 18695,
    kHistoCmdNewCurve = 18696,
    kHistoCmdDeletePoint = 18697,
    kHistoCmdInsertPoint = 18698,
    kHistoCmdCopyCurve = 18699,
    kHistoCmdPasteCurve = 18700,
    kHistoCmdCurveHelp = 18701,
    kHistoCmdCopyDiagram = 18702,
    kHistoCmdDiagramCopy = 6672,  // the diagram control's own copy entry
    kHistoCmdDirectHelp = 6682,
};

// An entry: a separator (id 0), the diagram control's copy entry (id 6672,
// text null: the control names it), or a command with its text.
struct HistoPopupItem {
    int32_t id = 0;
    const char* text = nullptr;
    bool greyed = false;
    bool checked = false;
};

// freeCurve: a free curve is shown; pointHit: a curve point lies under the
// click; totalOnly: only the total histogram is drawn (histogramFlags 0x2).
std::vector<HistoPopupItem> HistoPopupItems(bool freeCurve, bool pointHit, bool totalOnly);

inline constexpr uint16_t kHistoTotalOnly = 0x2;
