// The data-point line of the context menus: index, coordinates and colour
// value of the point of the marked curve under the mouse, and the same
// values for the clipboard.
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/DiagWindow.h"
#include "diagram/Diagram.h"

namespace {

void Append(std::string& s, const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    s += buf;
}

// The value at i of a one-dimensional array, false outside it.
bool ValueAt(const Arry* a, int32_t i, double& v)
{
    if (!a || a->Rank() != 1 || i < 0 || static_cast<uint32_t>(i) >= a->GetDimSize(0))
        return false;
    const std::vector<double> values = ArryToVector(*a);
    if (static_cast<size_t>(i) >= values.size())
        return false;
    v = values[i];
    return true;
}

}  // namespace

bool DiagWindow::PointLine(DevPoint p, std::string& line, std::string& copy)
{
    line.clear();
    copy.clear();
    Diagram* d = diagram_;
    Curve* c = d ? d->GetCurve(tracker_.ref.index) : nullptr;
    if (!c)
        return false;
    double x = 0, y = 0;
    TrackerToPage(p, x, y);
    CurveHitPoint sel;
    if (d->HitTestCurve(tracker_.ref.index, 9, x, y, &sel) <= 0 || sel.i < 0)
        return false;
    char head[32];
    std::snprintf(head, sizeof head, "[%d", sel.i);
    line = head;
    if (sel.j != -1) {
        std::snprintf(head, sizeof head, ", %d", sel.j);
        line += head;
    }
    line += "]: ";
    double v = 0;
    if (ValueAt(c->GetArray(0), sel.i, v)) {
        Append(line, "x=%.6g", v);
        Append(copy, "%.13g", v);
    }
    if (ValueAt(c->GetArray(1), sel.i, v)) {
        Append(line, ", y=%.6g", v);
        Append(copy, "\t%.13g", v);
    }
    const Arry* z = c->GetArray(2);
    if (ValueAt(z, sel.i, v)) {
        Append(line, ", z=%.6g", v);
        Append(copy, "\t%.13g", v);
    }
    const Arry* extra = c->GetExtraData(0);
    const Arry* shape = z && !z->IsEmpty() ? z : c->GetArray(1);
    if (c->colorSource >= 7 && extra && shape && extra->SameShape(*shape)) {
        double col = 0;
        // A colour stored negated is shown as its RGB value; nothing, an
        // index outside the data and values that are not finite give none.
        if (!ValueAt(extra, sel.i, col) || col == 0 || !std::isfinite(col)) {
            line += ", Farbe=(keine)";
        } else if (col > 0) {
            Append(line, ", Farbe=%.0lf", col);
        } else {
            char buf[32];
            // The low 24 bits of trunc(-c), also for values beyond 64 bits.
            std::snprintf(buf, sizeof buf, ", Farbe=%06X",
                          static_cast<unsigned>(std::fmod(std::trunc(-col), 16777216.0)));
            line += buf;
        }
    }
    if (line.size() > 100)
        line.resize(100);
    return true;
}
