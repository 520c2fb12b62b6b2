// Neighbour sets of accumulator cells with and without a Bayer pattern, and
// the count a filled cell takes over from its neighbours.
#include "calib/hrdInterpolator.h"

#include "calib/FrameAccumulator.h"

#include <algorithm>

hrdInterpolator::hrdInterpolator(FrameAccumulator& acc, BayerPhase phase, int32_t d)
    : acc_(&acc), phase_(phase), d_(d > 0 ? d : (phase.HasPattern() ? 2 : 1))
{
    // Held to 0..2, because words 0 to 2 of a cell are the sums and word 3 is the count.
    topChannel = static_cast<uint32_t>(std::clamp(acc.topChannel, 0, 2));
}

bool hrdInterpolator::Usable(int32_t nx, int32_t ny, int c) const
{
    return !list->IsMarked(nx, ny, c);
}

// The count alone decides. As Finish writes a count of at least 1, a cell that has been filled can
// serve the cells treated after it.
bool hrdWInterpolator::Usable(int32_t nx, int32_t ny, int) const
{
    return acc_->Cell(uint32_t(nx), uint32_t(ny))[3] != 0;
}

void hrdInterpolator::AddNear(int32_t nx, int32_t ny, int c)
{
    // The bounds come before Usable, which may read the cell itself, and the signs are tested
    // before the casts that would hide them.
    if (nx < 0 || ny < 0 || uint32_t(nx) >= acc_->Width() || uint32_t(ny) >= acc_->Height() || !Usable(nx, ny, c))
        return;
    const uint32_t* cell = acc_->Cell(uint32_t(nx), uint32_t(ny));
    nearSum += cell[c];
    nearWeight += cell[3];
    ++nearCount;
}

void hrdInterpolator::AddFar(int32_t nx, int32_t ny, int c)
{
    if (nx < 0 || ny < 0 || uint32_t(nx) >= acc_->Width() || uint32_t(ny) >= acc_->Height() || !Usable(nx, ny, c))
        return;
    const uint32_t* cell = acc_->Cell(uint32_t(nx), uint32_t(ny));
    farSum += cell[c];
    farWeight += cell[3];
    ++farCount;
}

// Starts the totals afresh for one channel. Interpolate works from them, so it must follow the
// call for the same channel.
int hrdInterpolator::CountNeighbours(int c)
{
    nearSum = nearWeight = nearCount = farSum = farWeight = farCount = 0;
    // In a mosaic an odd sum of phase and position means red or blue. A green cell has its nearest
    // equals on the diagonals, one step away, and the next ones two cells along the row and
    // column.
    const bool redOrBlue = !phase_.HasPattern() || ((phase_.col + x + phase_.row + y) & 1);
    if (redOrBlue) {
        const int32_t d = d_;
        AddNear(x + d, y, c);
        AddNear(x - d, y, c);
        AddNear(x, y + d, c);
        AddNear(x, y - d, c);
        AddFar(x + d, y + d, c);
        AddFar(x - d, y + d, c);
        AddFar(x - d, y - d, c);
        AddFar(x + d, y - d, c);
    } else {
        AddNear(x + 1, y + 1, c);
        AddNear(x - 1, y + 1, c);
        AddNear(x - 1, y - 1, c);
        AddNear(x + 1, y - 1, c);
        AddFar(x + 2, y, c);
        AddFar(x - 2, y, c);
        AddFar(x, y + 2, c);
        AddFar(x, y - 2, c);
    }
    return static_cast<int>(nearCount + farCount);
}

void hrdInterpolator::Interpolate(int c)
{
    // Near cells count 3 and far ones 2. Four near cells summing to 400 and four far ones summing
    // to 480 give (1200 + 960) / 20 = 108.
    const int64_t weight = 3 * nearCount + 2 * farCount;
    if (weight == 0)
        return;
    acc_->Cell(uint32_t(x), uint32_t(y))[c] = static_cast<uint32_t>((3 * nearSum + 2 * farSum) / weight);
    // These totals run on over the channels of the pixel until Finish turns them into one mean
    // count.
    weightCount += weight;
    weightSum += 3 * nearWeight + 2 * farWeight;
}

void hrdInterpolator::Finish()
{
    // At least 1 is stored, so a filled cell never looks empty, even when no neighbour was found.
    const int64_t count = weightCount > 0 ? weightSum / weightCount : 0;
    acc_->Cell(uint32_t(x), uint32_t(y))[3] = static_cast<uint32_t>(std::clamp<int64_t>(count, 1, 0xFFFFFFFFll));
}

int InterpolateAccumulator(PixelFixList& list, FrameAccumulator& acc, int pattern, uint32_t flags,
                           ProgressInfo* dialog)
{
    BayerPhase phase = BayerPhase::FromPattern(pattern);
    if (flags & kFixWeighted) {
        hrdWInterpolator interp(acc, phase);
        return list.Interpolate(interp, flags, dialog);
    }
    // Without the pattern's green rule every cell takes the plain cross and
    // diagonals, still two cells apart in a mosaic (its own colour).
    const int32_t d = phase.HasPattern() ? 2 : 1;
    if (flags & kFixNoPattern)
        phase = BayerPhase{BayerPhase::kNone, 0};
    // d is passed on explicitly, because a phase without pattern would make the constructor choose
    // 1.
    hrdInterpolator interp(acc, phase, d);
    return list.Interpolate(interp, flags, dialog);
}
