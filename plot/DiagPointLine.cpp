// The data-point line of the context menus: index, coordinates and colour
// value of the point of the marked curve under the mouse, and the same
// values for the clipboard.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/DiagramHitTest.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "diagram/MenuTextLines.h"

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

// The value of a grid point (i, j) of a two-dimensional array, or at i of a
// one-dimensional one for other points; false outside the array.
bool GridValueAt(const Arry* a, bool grid, const CurveHitPoint& sel, double& v)
{
    if (!a || a->IsEmpty())
        return false;
    if (!grid || sel.j == -1)
        return !grid && ValueAt(a, sel.i, v);
    if (a->Rank() != 2 || static_cast<uint32_t>(sel.i) >= a->GetDimSize(0) || sel.j < 0 ||
        static_cast<uint32_t>(sel.j) >= a->GetDimSize(1))
        return false;
    v = ArryAt2(*a, static_cast<uint32_t>(sel.i), static_cast<uint32_t>(sel.j));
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
    if (DiagramHitTest(*d, this).HitTestCurve(tracker_.ref.index, 9, x, y, &sel) <= 0 || sel.i < 0)
        return false;
    // The hit test leaves the curve on the section it found the point in.
    const bool section = sel.j == -1 && c->form.dimension == 3 && d->Type() == DT_2D;
    const bool grid = section || sel.j != -1;
    char head[48];
    std::snprintf(head, sizeof head, "[%d", sel.i);
    line = head;
    if (section) {
        std::snprintf(head, sizeof head, ", %d", c->SectionNumber());
        line += head;
    } else if (sel.j != -1) {
        std::snprintf(head, sizeof head, ", %d", sel.j);
        line += head;
    }
    line += "]: ";
    double v = 0;
    if (ValueAt(c->GetArray(0), sel.i, v)) {
        Append(line, "x=%.6g", v);
        Append(copy, "%.13g", v);
    }
    const Arry* ya = c->GetArray(1);
    if (ya && ya->Rank() == 1) {
        bool has = false;
        if (section) {
            v = c->SectionValue();
            has = true;
        } else {
            has = ValueAt(ya, sel.j != -1 ? sel.j : sel.i, v);
        }
        if (has) {
            Append(line, ", y=%.6g", v);
            Append(copy, "\t%.13g", v);
        }
    }
    const Arry* z = c->GetArray(2);
    if (section && z && z->Rank() == 2) {
        Arry values;
        c->ExtractSection(values, *z);
        if (ValueAt(&values, sel.i, v)) {
            Append(line, ", z=%.6g", v);
            Append(copy, "\t%.13g", v);
        }
    } else if (GridValueAt(z, grid, sel, v)) {
        Append(line, ", z=%.6g", v);
        Append(copy, "\t%.13g", v);
    }
    // A point of a section is the grid point of its row or column.
    CurveHitPoint cell = sel;
    if (section) {
        cell.j = c->SectionNumber();
        if (c->form.exchanged)
            std::swap(cell.i, cell.j);
    }
    const Arry* extra = c->GetExtraData(0);
    const Arry* shape = z && !z->IsEmpty() ? z : c->GetArray(1);
    if (c->colors.colorSource >= 7 && extra && shape && extra->SameShape(*shape)) {
        double col = 0;
        // A colour stored negated is shown as its RGB value; nothing, an
        // index outside the data and values that are not finite give none.
        if (!GridValueAt(extra, grid, cell, col) || col == 0 || !std::isfinite(col)) {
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

namespace {

std::string& SharedCopyText()
{
    static std::string text;
    return text;
}

}  // namespace

std::vector<std::string> DiagWindow::PointMenuLines(DevPoint p)
{
    std::string line;
    SharedCopyText().clear();
    if (!PointLine(p, line, SharedCopyText()))
        return {};
    return MenuTextLines(line.c_str());
}

const std::string& DiagWindow::PointCopyText()
{
    return SharedCopyText();
}
