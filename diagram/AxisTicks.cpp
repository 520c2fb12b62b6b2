// The tick list of an axis: linear ticks with intermediate ones, log ticks
// along the sub-division rows of a decade, and the label set's walk.
#include "diagram/TickList.h"

#include <algorithm>
#include <cmath>

#include "diagram/Axis.h"
#include "diagram/AxisScale.h"

// Builds an axis's ticks from its scale settings and offers them for labelling and drawing.
// MakeTicks counts the ticks first, sizes the list with Reset, then fills it through Add, which
// silently drops entries beyond that capacity. Each entry carries flags for intermediate and
// labelled ticks; LabelSet::Next walks the list by them. TickOffset then turns a tick's value into
// a distance along the axis.
void TickList::Reset(int capacity)
{
    entries_.clear();
    capacity_ = std::max(0, capacity);
    entries_.reserve(static_cast<size_t>(capacity_));
}

void TickList::Add(double value, int32_t flags)
{
    if (Count() < capacity_)
        entries_.push_back({value, flags});
}

int TickList::KeepLabelled()
{
    std::erase_if(entries_, [](const TickEntry& e) { return !(e.flags & kLabelled); });
    return Count();
}

void TickList::Sort(bool ascending)
{
    // The stable sort keeps ticks of equal value in their order.
    std::stable_sort(entries_.begin(), entries_.end(), [ascending](const TickEntry& a, const TickEntry& b) {
        return ascending ? a.value < b.value : a.value > b.value;
    });
}

double LabelSet::RelativeAt(int i) const
{
    return axis_->RelativeOf(ticks.At(i).value);
}

int LabelSet::Next(int i, bool labelledOnly) const
{
    // Start the walk with -1; the result is the next index to pass in, and -1 ends it.
    for (int k = std::max(i + 1, 0); k < ticks.Count(); ++k) {
        if (!labelledOnly || (ticks.At(k).flags & TickList::kLabelled))
            return k;
    }
    return -1;
}

void Axis::MakeTicks(TickList& list, bool padEnd) const
{
    const bool log = IsLogType();
    double subStep = scale.step;
    int cycle = 1;
    int startIndex = 0;
    double first = scale.startDistance;
    double e = 1;
    LogSubdivisionRow row = LogRowForCode(0);
    bool withTable = false;
    if (!log) {
        // The divisor is a hair too large, so that summed steps do not creep past the upper limit.
        // Step 2 with one intermediate tick gives about 1 and a cycle of 2.
        subStep = scale.step / (scale.intermediate + 1.00000001);
        cycle = std::max(scale.intermediate + 1, 1);
    } else {
        // The rows hold displayed decades; dividing by e converts them to axis units.
        e = std::fabs(scale.factor);
        const double f = scale.step / 1.00000001 * e;
        const bool useTable = std::fabs(f - 1) < 1e-6 || scale.logSubdivision > 0;
        // A step that is not a whole number of decades cannot follow a row, so such axes get
        // evenly spaced ticks.
        const bool fractional = f - std::floor(f + 2e-6) >= 1e-6;
        int h = scale.logSubdivision;
        if (fractional || !useTable || h == -2) {
            h = 0;
        } else if (h == -1) {
            const double l = (scale.upper - scale.lower) / scale.step * e;
            // The automatic choice thins out as the axis grows: with step and factor 1, 4 decades
            // show each mark 1 to 9, 7 decades show 1-2-5, and longer ones the decades alone.
            h = l <= 4.9999 ? 8 : l <= 7.9999 ? 2 : 0;
        }
        row = LogRowForCode(h);
        withTable = useTable && !fractional;
        cycle = row.count;
        if (scale.logSubdivision != -2 && !fractional) {
            // The first tick moves on to the next mark of the row.
            double v = (scale.lower + scale.startDistance) * e + scale.offset;
            v -= std::floor(v + 2e-6);
            if (v > 1e-6) {
                // With v = 0.5 on the 1-2-5-10 row, taking off 0.301 and 0.398 leaves -0.199; the
                // first tick moves on by that to 0.699, mark 5, and startIndex becomes 2.
                while (v > -1e-5 && startIndex < cycle)
                    v -= row.steps[startIndex++];
                first -= v / e;
            }
        }
    }
    const auto stepAt = [&](int i) {
        if (!log)
            return subStep;
        return withTable ? row.steps[i % cycle] / e : scale.step / 1.00000000001;
    };
    const double start = scale.lower + first;

    double g = scale.endDistance;
    // Without an end distance, padEnd cuts a sliver off the range, so that a tick right on the
    // upper limit is left out.
    if (padEnd && g <= 0)
        g = (scale.upper - scale.lower) * 1e-4;
    int count = 0;
    // The slight stretch keeps a tick on the upper limit despite rounding: 0..10 in steps of 1
    // counts 11. The cap also ends the loop when the steps are zero.
    for (double h = (scale.upper - g - start) * 1.00001; h > 0 && count < TickList::kMaxTicks; ++count)
        h -= stepAt(startIndex + count);

    list.Reset(count);
    if (log)
        list.labelIntermediate = static_cast<uint8_t>(scale.labelIntermediate != 0);
    double c = start;
    // Here l counts down to the next main tick and m to the next labelled one. With unlabelled = 1
    // and one intermediate tick, the first tick is an unlabelled intermediate and the second a
    // labelled main tick.
    int l = log ? (cycle - startIndex) % cycle : scale.unlabelled % cycle;
    int m = scale.unlabelled;
    const bool labelInter = scale.labelIntermediate != 0;
    for (int k = 0; k < count; ++k) {
        int32_t flags = 0;
        if (!log) {
            flags = (l != 0 ? TickList::kIntermediate : 0) | (m == 0 ? TickList::kLabelled : 0);
            m = m == 0 ? scale.intermediate : m - 1;
        } else {
            const bool decade = (startIndex + k) % cycle == 0;
            const bool candidate = decade || labelInter;
            flags = (l != 0 || labelInter ? TickList::kIntermediate : 0) |
                    (candidate && m == 0 ? TickList::kLabelled : 0);
            // Unlike on linear axes, m is not refilled: once the leading candidates are skipped,
            // each later one is labelled.
            if (candidate && m > 0)
                --m;
        }
        l = (l == 0 ? cycle : l) - 1;
        list.Add(c, flags);
        c += stepAt(startIndex + k);
    }
}

void Axis::LimitTicks(TickList& list) const
{
    list.Reset(2);
    list.Add(scale.lower, TickList::kLabelled);
    list.Add(scale.upper, TickList::kLabelled);
}

// Replaces x by its distance from the axis start, in units of the axis length: 4 on 0..10 with
// length 100 gives 40. When it returns false, x holds the relative position instead.
bool Axis::TickOffset(double& x) const
{
    x = RelativeOf(x);
    // The tolerance keeps ticks that rounding put just outside a limit.
    if (x < -1e-5 && !(lineFlags & ALF_TicksBeforeLower))
        return false;
    if (x > 1.00001 && !(lineFlags & ALF_TicksBeyondUpper))
        return false;
    x *= placement.length;
    return true;
}
