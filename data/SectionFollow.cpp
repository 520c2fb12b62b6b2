// Arrays following the section of the primary array (see SectionFollow.h).
#include "data/SectionFollow.h"

#include <cstring>

#include "base/Arry.h"
#include "data/QuelmoData.h"

namespace {

// How many elements of a dimension of extent a range from start by step can
// reach.
uint32_t Reachable(const ArryDim& d, uint32_t start, uint32_t step)
{
    return d.extent > start ? (d.extent - start - 1) / step + 1 : 0;
}

bool HasDim(const Arry& a, int d)
{
    return !a.IsEmpty() && a.Rank() > d && a.GetDimRecord(d).extent > 0;
}

bool Same(const ArryDim& a, const ArryDim& b)
{
    return a.start == b.start && a.count == b.count && a.step == b.step;
}

}  // namespace

SectionSnapshot TakeSection(const QuelmoData& set)
{
    SectionSnapshot s;
    const Arry* arrays[3] = {&set.X, &set.Y, &set.Z};
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 2; ++d)
            if (HasDim(*arrays[k], d))
                s.dims[k][d] = arrays[k]->GetDimRecord(d);
    return s;
}

bool FollowSection(QuelmoData& set, bool primaryY, const SectionSnapshot& before, SectionQuestions& questions)
{
    // Read from the arrays, not from the shape: the new range may have
    // broken the shape for the moment.
    const bool grid = set.Z.Rank() == 2;
    Arry& primary = grid && primaryY ? set.Y : set.X;
    Arry* second = grid ? &set.Z : &set.Y;
    const int secondDim = grid && primaryY ? 1 : 0;
    // A one-dimensional Z beside X and Y makes a 3-D list, whatever its length.
    Arry* third = !grid && set.Z.Rank() == 1 ? &set.Z : nullptr;
    if (!HasDim(primary, 0))
        return false;
    const ArryDim& p = primary.GetDimRecord(0);
    const uint32_t start = p.start, step = p.step;
    uint32_t count = p.count;

    if (HasDim(*second, secondDim)) {
        const uint32_t most = Reachable(second->GetDimRecord(secondDim), start, step);
        if (most > 0 && most < count && questions.AskYesNo(kSecondShorter, kSectionCaption)) {
            count = most;
            primary.SetDimRangeArgs(start, count, step, 0);
        }
        if (most > 0)
            second->SetDimRangeArgs(start, count, step, secondDim);
    }
    if (third && HasDim(*third, 0)) {
        const uint32_t most = Reachable(third->GetDimRecord(0), start, step);
        if (most > 0 && most < count && questions.AskYesNo(kThirdShorter, kSectionCaption)) {
            count = most;
            primary.SetDimRangeArgs(start, count, step, 0);
            if (HasDim(*second, 0))
                second->SetDimRangeArgs(start, count, step, 0);
        }
        if (most > 0)
            third->SetDimRangeArgs(start, count, step, 0);
    }
    const SectionSnapshot after = TakeSection(set);
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 2; ++d)
            if (!Same(after.dims[k][d], before.dims[k][d]))
                return true;
    return false;
}
