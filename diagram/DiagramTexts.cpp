// Placing the first free text of a new curve after those of the earlier
// curves: along their row (or column), on a new row, or back at the top.
#include <cmath>
#include <vector>

#include "diagram/Diagram.h"

int Diagram::PlaceCurveText(int index, const CurveTextLayout& layout)
{
    Curve* curve = index == -1 ? GetCurve(curveCount_ - 1) : GetCurve(index);
    if (!curve)
        return -1;
    constexpr double kSame = 1e-9;
    // The shown first texts of the earlier curves, nearest first.
    std::vector<const CurveText*> earlier;
    for (int i = IndexOfCurve(curve) - 1; i >= 0; --i) {
        const Curve* c = GetCurve(i);
        if (c && (c->textPlace.flags & 1))
            earlier.push_back(&c->textPlace.texts[0]);
    }
    if (earlier.empty()) {
        curve->SetTextPos(0, layout.firstX, layout.firstY);
        return 1;
    }
    const double refX = earlier[0]->x, refY = earlier[0]->y;
    bool haveColumn = false, haveRow = false;
    double columnStep = 0, rowStep = 0, rowStart = refX;
    for (size_t k = 1; k < earlier.size(); ++k) {
        const CurveText& t = *earlier[k];
        if (!haveColumn && t.x < refX - kSame && std::fabs(t.y - refY) < kSame) {
            haveColumn = true;
            columnStep = refX - t.x;
        }
        if (!haveRow && t.y > refY + kSame) {
            haveRow = true;
            rowStep = refY - t.y;   // negative: rows go down
        }
        if (std::fabs(t.y - refY) < kSame && t.x < rowStart)
            rowStart = t.x;
    }
    // Texts one below the other form a column: each new one opens a row.
    const bool column = haveRow && !haveColumn;
    const double step = haveColumn ? columnStep : column ? 1 : layout.columnStep;
    double x = refX + step, y = refY;
    int result = haveColumn ? 0 : 2;
    if (x > 1.05 - step) {
        const double down = haveRow ? rowStep : layout.rowStep;
        x = haveColumn || column ? rowStart : layout.firstX;
        y = refY + down;
        result = column ? 0 : 3;
        if (y < -0.05 - down) {
            y = 0.95;
            result = 4;
        }
    }
    curve->SetTextPos(0, x, y);
    return result;
}
