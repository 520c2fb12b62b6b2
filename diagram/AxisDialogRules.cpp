// Snapshot, digits, conversions and enabling of the axis dialogs.
#include "diagram/AxisDialogRules.h"

#include <cmath>
#include <cstdio>

#include "diagram/Diagram.h"

// Copies an axis's scale into a plain snapshot and back, and works out values, captions and
// enabling for the axis dialogs with free functions that keep no state between calls. An axis
// index packs two numbers, direction = index % 3 and group = index / 3, and the functions that
// walk the diagram's slots rely on that layout. Take has to run before the edits that RestoreTo is
// to undo, and both must cover the same fields. AddAxisForType is the one function here that
// changes the diagram.
void AxisScaleSnapshot::Take(const Axis& a)
{
    lower = a.scale.lower, upper = a.scale.upper, step = a.scale.step;
    startDistance = a.scale.startDistance, endDistance = a.scale.endDistance;
    factor = a.scale.factor, offset = a.scale.offset;
    type = a.type, intermediate = a.scale.intermediate, link = a.link, logSubdivision = a.scale.logSubdivision;
    labelIntermediate = a.scale.labelIntermediate, reversed = a.scale.reversed, dataScaled = a.scale.dataScaled;
}

void AxisScaleSnapshot::RestoreTo(Axis& a, bool keepType) const
{
    a.scale.lower = lower, a.scale.upper = upper, a.scale.step = step;
    a.scale.startDistance = startDistance, a.scale.endDistance = endDistance;
    a.scale.factor = factor, a.scale.offset = offset;
    if (!keepType)
        a.type = type;
    a.scale.intermediate = intermediate, a.link = link, a.scale.logSubdivision = logSubdivision;
    a.scale.labelIntermediate = labelIntermediate, a.scale.reversed = reversed, a.scale.dataScaled = dataScaled;
}

int AxisEditDigits(double lower, double upper, int current)
{
    const double d = std::fabs(upper - lower);
    // Written as a negation so that NaN limits also leave the digits alone, as equal limits do.
    if (!(d > 0))
        return current;
    const double ratio = d / (std::fabs(upper) + std::fabs(lower));
    if (!std::isfinite(ratio) || ratio <= 0)
        return current;
    // Limits 1 and 1.000000001 give a ratio of about 5e-10, a logarithm of -9.3 and so m = 9,
    // which replaces a current value of 8.
    const int m = -static_cast<int>(std::trunc(std::log10(ratio)));
    return m > 8 && m > current ? m : current;
}

int TickLengthPercent(double tickLength)
{
    // Rounded to 1e-9 first so that lengths stored as percent x 0.008
    // (0.8 is 100 %) come back whole; then toward zero.
    const double p = std::round(tickLength / 0.008 * 1e9) / 1e9;
    if (!(p > 0))
        return 0;
    // The cap is tested before the cast, because converting a double beyond the range of int is
    // undefined.
    return p >= 65535 ? 65535 : static_cast<int>(p);
}

double TickLengthFromPercent(int percent)
{
    return percent * 0.008;
}

void GridShown(double stored, double& length, bool& dotted)
{
    // A length of zero can't carry the dotted mark: GridStored makes it -0.0, which is not below
    // zero here.
    dotted = stored < 0;
    length = std::fabs(stored);
}

double GridStored(double length, bool dotted)
{
    return dotted ? -length : length;
}

const char* SideColumnHead(int axisIndex, int side)
{
    static const char* const heads[3] = {"Y-Richtung", "Z-Richtung", "X-Richtung"};
    // The second modulo keeps a negative sum inside the table: -1 becomes 2, not -1.
    const int k = ((side + axisIndex) % 3 + 3) % 3;
    return heads[k];
}

const char* MinDigitsLabel(int type)
{
    return type == AT_LogPlain ? "Labels exponent&iell ab Stellenz. >" : "M&indeststellenzahl der Labels";
}

AxisScaleEnabling ScaleEnabling(const Diagram& d, int index)
{
    AxisScaleEnabling e;
    const Axis* a = d.GetAxisSlot(index);
    if (!a || a->link == 0)
        return e;
    const Axis* owner = d.ResolveAxisLink(index, false, true);
    if (!owner)
        return e;
    // The first type button keeps its default of true; the other three follow the owner's type.
    e.scale = false;
    e.typeButton[1] = owner->type == AT_Linear;
    e.typeButton[2] = e.typeButton[3] = owner->type == AT_Log || owner->type == AT_LogPlain;
    return e;
}

AxisTypeControls TypeControls(int type, bool ownScale)
{
    AxisTypeControls t;
    const bool log = type == AT_Log || type == AT_LogPlain;
    t.subdivisionShown = log;
    t.intermediateShown = type == AT_Undivided || type == AT_Linear;
    t.subdivisionEnabled = t.intermediateEnabled = ownScale;
    t.labelIntermediateEnabled = ownScale && log;
    return t;
}

AxisLimitPair LimitsForType(AxisLimitPair shown, bool wasLog, bool isLog)
{
    if (wasLog == isLog)
        return shown;
    if (!isLog)
        return {std::pow(10.0, shown.lower), std::pow(10.0, shown.upper)};
    // Both limits must be positive for the logarithm: 1 and 1000 become 0 and 3, while 0 and 50
    // take the fallback.
    if (shown.lower > 0 && shown.upper > 0)
        return {std::log10(shown.lower), std::log10(shown.upper)};
    return {0.0, 3.0};
}

bool AxisDeletable(const Diagram& d, int index)
{
    if (index < 0)
        return false;
    // Index 4 is direction 1 in group 1, so the loop looks for that direction in the groups other
    // than 1.
    const int dir = index % 3, group = index / 3;
    if (dir >= d.ValidDirections())
        return true;
    for (int h = 0; h < d.Groups().Count(); ++h)
        if (h != group && d.GetAxis(dir + 3 * h))
            return true;
    return false;
}

AxisManageButtons ManageButtons(const Diagram& d, int group)
{
    AxisManageButtons b;
    for (int dir = 0; dir < 3; ++dir) {
        const int index = 3 * group + dir;
        // A slot is either filled or empty, so at most one of a direction's two buttons, dir and 3
        // + dir, gets enabled.
        if (d.GetAxisSlot(index))
            b.enabled[dir] = AxisDeletable(d, index);
        else
            b.enabled[3 + dir] = dir < d.ValidDirections();
    }
    return b;
}

std::string AxisDeleteQuestion(int index)
{
    char buf[64];
    // Index 4 gives "Y-Achse der 2. Gruppe löschen?". The index must not be negative, since the
    // remainder picks the letter.
    std::snprintf(buf, sizeof buf, "%c-Achse der %d. Gruppe löschen?", "XYZ"[index % 3], index / 3 + 1);
    return buf;
}

int StartAxisIndex(const Diagram& d, int index)
{
    const int slots = 3 * d.Groups().Count();
    // Holds the nearest axis below the index. With axes in slots 0, 1 and 5, index 3 returns 5
    // from the loop and index 7 falls through to 5.
    int last = -1;
    for (int i = 0; i < slots; ++i) {
        if (!d.GetAxisSlot(i))
            continue;
        if (i >= index)
            return i;
        last = i;
    }
    return last;
}

int AxisSlotCount(const Diagram& d)
{
    int n = 0;
    for (int i = 0; i < 3 * d.Groups().Count(); ++i)
        n += d.GetAxisSlot(i) != nullptr;
    return n;
}

Axis* AddAxisForType(Diagram& d, int dir, int group)
{
    AxisSpec axis;
    if (d.Type() == DT_2D) {
        axis.Init(dir, group);
        return d.AddAxis(axis);
    }
    axis.InitPlaced(dir, group);
    return d.AddAxisFromTemplate(axis);
}
