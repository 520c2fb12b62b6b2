/*
 * Turns the alignment mismatch of an image list into curves that can be drawn. A DeviationWalk
 * steps through order numbers and yields entry positions; CollectDeviations gathers the mismatch
 * at each into two parallel vectors, from which either a histogram or a course is built. Values
 * stay whole 1/256 pixel steps until a curve converts them to pixels. The walk keeps a reference
 * to its list, so the list must outlive it.
 */
#include "stack/DeviationHistogram.h"

#include "stack/ImageList.h"
#include "stack/StackOptions.h"

#include <algorithm>
#include <cmath>

DeviationWalk::DeviationWalk(const ImageList& list) : list_(list)
{
    int32_t first = 0;
    int32_t end = 0;
    list.GetRange(first, end);
    SetRange(first, end);
}

void DeviationWalk::SetRange(int32_t first, int32_t end)
{
    // NextEntry advances before it looks, so the cursor starts one short of the range.
    cursor_ = first - 1;
    end_ = end;
    index_ = -1;
}

bool DeviationWalk::NextEntry(bool excludeMaster, bool markedOnly)
{
    for (;;) {
        ++cursor_;
        if (cursor_ >= end_) {
            // Parked on the last number, so a further call runs past the end again and returns
            // false.
            cursor_ = end_ - 1;
            index_ = -1;
            return false;
        }
        const int32_t p = list_.FindByNumber(cursor_);
        if (p < 0)
            continue;
        // The master is tested first, so markedOnly never drops it: with excludeMaster off it is
        // returned even when unmarked.
        if (list_.Master_Index >= 0 && p == list_.Master_Index) {
            if (excludeMaster)
                continue;
        } else if (markedOnly && !list_.GetEntry(p).IsMarked()) {
            continue;
        }
        index_ = p;
        return true;
    }
}

DeviationValues CollectDeviations(const ImageList& list, uint16_t options)
{
    DeviationWalk walk(list);
    int32_t first = 0;
    int32_t end = list.Count();
    if (options & kDiffHistoBlockOnly)
        list.GetRange(first, end);
    walk.SetRange(first, end);
    DeviationValues values;
    const bool markedOnly = !(options & kDiffHistoUnmarkedToo);
    while (walk.NextEntry(true, markedOnly)) {
        values.mismatch.push_back(list.GetEntry(walk.Index()).Mismatch);
        values.positions.push_back(walk.Index());
    }
    return values;
}

uint16_t DeviationSetupOptions(const ImageList& list, uint16_t options)
{
    if (list.GetStackOptions(false) & StackOptUnmarked)
        options |= kDiffHistoUnmarkedToo;
    return options;
}

bool HasUnmarkedFrames(const ImageList& list)
{
    DeviationWalk walk(list);
    walk.SetRange(0, list.Count());
    while (walk.NextEntry(true, false))
        if (!list.GetEntry(walk.Index()).IsMarked())
            return true;
    return false;
}

int32_t DeviationBinCount(int32_t n)
{
    if (n <= 16)
        return n;
    // For n = 100: ln 100 / ln 16 is about 1.661, 0.661 x 12 is cut to 7, which gives 23 bins.
    return static_cast<int32_t>((std::log(double(n)) / std::log(16.0) - 1.0) * 12.0) + 16;
}

DeviationCurve DeviationHistogram(const std::vector<uint16_t>& mismatch)
{
    DeviationCurve curve;
    const int32_t n = static_cast<int32_t>(mismatch.size());
    if (n < 2)
        return curve;
    const auto [lo, hi] = std::minmax_element(mismatch.begin(), mismatch.end());
    const double min = *lo / 256.0;
    const double max = *hi / 256.0;
    if (max == min)
        return curve;
    int32_t b = DeviationBinCount(n);
    double e = (max - min) / b;
    // Bins narrower than the 1/256 step of the values would leave gaps no value can fill. With 100
    // values spread over 10/256 pixel, the 23 bins become 10, each 1/256 wide.
    if (e < 1.0 / 256.0) {
        b = std::max(1, static_cast<int32_t>((max - min) * 256.0));
        e = (max - min) / b;
    }
    curve.y.assign(static_cast<size_t>(b), 0.0);
    for (int32_t i = n - 1; i >= 0; --i) {
        const double k = std::floor((mismatch[static_cast<size_t>(i)] / 256.0 - min) / e);
        // The largest value belongs to the last bin, not to one beyond it.
        curve.y[static_cast<size_t>(std::min<double>(k, b - 1))] += 1.0;
    }
    curve.x.resize(static_cast<size_t>(b));
    const double first = min + e / 2;
    const double last = max - e / 2;
    // A single bin would divide 0 by 0 here, so it takes the first centre directly.
    for (int32_t k = 0; k < b; ++k)
        curve.x[static_cast<size_t>(k)] = b == 1 ? first : first + k * (last - first) / (b - 1);
    return curve;
}

DeviationCurve DeviationCourse(const DeviationValues& values)
{
    DeviationCurve curve;
    const size_t n = values.mismatch.size();
    if (n < 2)
        return curve;
    curve.x.resize(n);
    curve.y.resize(n);
    for (size_t i = 0; i < n; ++i) {
        curve.y[i] = values.mismatch[i] / 256.0;
        curve.x[i] = values.positions[i];
    }
    return curve;
}

std::vector<double> RunningSum(const std::vector<double>& y)
{
    std::vector<double> sum(y.size());
    double s = 0.0;
    for (size_t k = 0; k < y.size(); ++k)
        sum[k] = s += y[k];
    return sum;
}

double DeviationBarWidth(int32_t points)
{
    // The cap holds up to 8 points; 20 points give 0.02. Zero points count as one.
    return std::min(0.4 / std::max(1, points), 0.05);
}

DeviationAxisLimits DeviationYAxis(const std::vector<double>& y)
{
    const double m = y.empty() ? 0.0 : *std::max_element(y.begin(), y.end());
    DeviationAxisLimits limits;
    limits.upper = m + 1.0;
    // A largest value of 23 gives the limit 24 and a tick every 4.
    limits.tickStep = std::max(1.0, std::floor((m + 1.0) / 5.0));
    return limits;
}
