// Resampling a curve onto evenly spaced support points and the smoothing
// filters of the Filter menu (running mean, median, Savitzky-Golay) on a
// curve, a 3-D list or a grid, over the filter routines of base/.
#include <cstdio>
#include <new>
#include <string>

#include "base/Arry.h"
#include "base/DataSetSort.h"
#include "base/Errors.h"
#include "base/FilterMatrix.h"
#include "base/RunMeanFilter.h"
#include "base/RunMedianFilter.h"
#include "base/RunningFilterArray.h"
#include "data/DataSetStore.h"
#include "data/MemoryBudget.h"
#include "data/SetCommandRules.h"
#include "data/SetCommands.h"

namespace {

constexpr int kSmoothingHelp = 7635;
const char kSectionResampleText[] =
    "Die bearbeiteten Daten bilden nur einen Ausschnitt eines Datensatzes.\n"
    "Die äquidistante Verteilung ist nur für ganze Datensätze möglich:\n"
    "bitte zuerst den Ausschnitt aufheben!";
const char kUnsuitableText[] =
    "Diese Filterfunktion ist nur für 1-dimensionale Felder mit mindestens 2 Elementen verfügbar!";

// A compact Double copy (an empty array stays empty).
void DoubleCopy(Arry& out, const Arry& a)
{
    if (!a.IsEmpty())
        out.InitCopy(a, ArryElemType::Double, 0);
}

// Running window filters over a w x w window of a Double matrix, in place.
void RunSquareMean(Arry& z, uint32_t w)
{
    RunMeanFilter filter;
    filter.Init(w, w, z, 0);
    filter.Run(0);
}

// The weight vector or matrix of the triangle (1) or Gauss (2) weighting,
// correlated with the data.
void ApplyWeights(const Arry& data, Arry& result, int rank, int32_t w, int weighting)
{
    const int32_t extents[2] = {w, w};
    Arry weights;
    weights.InitN(ArryElemType::Double, rank, extents);
    MakeFilterWeights(weights, weighting == 1 ? 1 : 2);
    ApplyFilterMatrix(data, weights, result, 0, 0);
}

}  // namespace

void SetCommands::ResampleSet(int axis, int32_t set)
{
    QuelmoData* s = Set(set);
    if (!s || !(s->GetShape() & DSS_XYPairs)) {
        CheckSetDims(set, 2);
        return;
    }
    const bool points = (s->GetShape() & DSS_Points) != 0;
    if (axis < 0 || axis > 2 || (axis == 2 && !points))
        return;
    const Arry& key = axis == 0 ? s->X : axis == 1 ? s->Y : s->Z;
    const uint32_t k = key.GetSize1D();
    if (k <= 1)
        return;
    // New support points cannot take the place of a section among the
    // elements outside it: the set is refused rather than cut to it.
    if (ShowsSection(s->X) || ShowsSection(s->Y) || ShowsSection(s->Z)) {
        ShowError(kSectionResampleText);
        return;
    }
    int32_t count = static_cast<int32_t>(k);
    if (!host_.AskCount("Äquidistante Verteilung für y(x) oder z(x,y)", "Stützstellenzahl:", count, 2,
                        2147483647, 0))
        return;
    // The new arrays, and the positions besides them, must fit in memory
    // before anything is built; the set is touched only once they are whole.
    if (!MemoryAllows(static_cast<uint64_t>(count), sizeof(double), points ? 4 : 3)) {
        host_.ReportSetCreationError(nullptr);
        return;
    }
    const bool done = GuardBusy([&] {
        Arry x, y, z;
        DoubleCopy(x, s->X);
        DoubleCopy(y, s->Y);
        if (points)
            DoubleCopy(z, s->Z);
        MakeEquidistant(x, y, z, axis, count, false);
        host_.AnnounceSetChange(set);
        s->X.Swap(x);
        s->Y.Swap(y);
        if (points)
            s->Z.Swap(z);
    });
    if (done)
        store_.ShowSet(set, true);
}

void SetCommands::SmoothSet(int mode, int32_t set)
{
    QuelmoData* s = Set(set);
    if (!s)
        return;
    const uint32_t shape = s->GetShape();
    const bool grid = (shape & DSS_Grid) != 0;
    Arry& target = grid || (shape & DSS_Points) ? s->Z : s->Y;
    const bool suitable = grid ? mode != SM_SavitzkyGolay : target.Rank() == 1 && target.GetSize1D() >= 2;
    if (!suitable) {
        ShowError(kUnsuitableText);
        return;
    }
    const int32_t n = static_cast<int32_t>(target.GetDimSize(0));
    const char* name = mode == SM_Mean ? "Mittelwert" : mode == SM_Median ? "Median" : "Savitzky-Golay";
    char number[32];
    std::snprintf(number, sizeof number, "Datensatz %d: ", set + 1);
    const std::string caption = std::string(number) + name + " Filter-Parameter";

    SmoothingParams& p = memory_.smoothing;
    if (mode == SM_Mean) {
        SmoothingParams asked = p;
        if (!host_.AskMeanFilter(caption.c_str(), asked, n, grid))
            return;
        p = asked;
    } else {
        int32_t h = p.halfWidth;
        if (!host_.AskCount(caption.c_str(), "Filter über je\n  Werte links und rechts bilden", h, 1, n,
                            kSmoothingHelp))
            return;
        p.halfWidth = h;
        if (grid) {
            int32_t m = p.medianMean;
            if (!host_.AskCount(caption.c_str(), "Zusätzlich das Mittel aus je\n  Median-Werten links und rechts bilden",
                                m, 0, h - 1, kSmoothingHelp))
                return;
            p.medianMean = m;
        } else {
            int32_t order = p.order;
            const char* prompt = mode == SM_Median ? "Ordnung des Basislinien-Polynoms" : "Ordnung des Polynoms";
            if (!host_.AskCount(caption.c_str(), prompt, order, 0, h, kSmoothingHelp))
                return;
            p.order = order;
        }
    }

    const int32_t w = 2 * p.halfWidth + 1;
    const bool done = GuardBusy([&] {
        Arry result;
        if (grid) {
            Arry z;
            z.InitCopy(target, ArryElemType::Double, 0);
            if (mode == SM_Median) {
                RunMedianFilter filter;
                filter.Init(static_cast<uint32_t>(w), static_cast<uint32_t>(w), z, 0);
                filter.Run(0, 0);
                if (p.medianMean > 0)
                    RunSquareMean(z, static_cast<uint32_t>(2 * p.medianMean + 1));
                result.Swap(z);
            } else if (p.weighting == 0) {
                RunSquareMean(z, static_cast<uint32_t>(w));
                result.Swap(z);
            } else {
                result.InitCopy(z, ArryElemType::Double, 0);
                ApplyWeights(z, result, 2, w, p.weighting);
            }
        } else if (mode == SM_Mean && p.weighting != 0) {
            result.InitCopy(target, ArryElemType::Double, 0);
            ApplyWeights(target, result, 1, w, p.weighting);
        } else {
            // The baseline follows the set's X on a curve, evenly spaced
            // positions otherwise.
            const bool useX = p.order > 0 && (shape & DSS_XYPairs) && !(shape & DSS_Points);
            const int extra = mode == SM_Mean ? p.overWidth : 0;
            RunningFilterArray(target, result, mode, w, p.order, extra, useX ? &s->X : nullptr);
        }
        host_.AnnounceSetChange(set);
        target.CopyValues(result);
    });
    if (done)
        store_.ShowSet(set, true);
}
