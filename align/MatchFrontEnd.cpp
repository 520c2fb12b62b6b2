// The matcher front end: star lists from the detected stars, triangle
// matching with growing star counts, the trust judgement, pairing and refit,
// and the window-by-window search for a master that covers only a part of
// the image.
#include "align/MatchFrontEnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "align/MatchMessage.h"
#include "align/StarList.h"
#include "align/StarPairing.h"
#include "align/TransFit.h"
#include "align/TriangleMatch.h"
#include "base/ArryDim.h"

namespace {

const char kNoMatch[] = "Keine Übereinstimmungen gefunden.";

constexpr double kMaxWindowsPerAxis = 32.0;

// Serial number of the matcher runs; it only labels a run's transform.
int32_t g_runSerial = 0;

// The state of one reset_A_coords call.
struct MatchRun {
    const StarList& master;
    StarList& image;
    MatchSettings& settings;
    std::string& message;
    MatchParams params;
    TRANS trans;
    std::vector<MatchStar> listA;      // master stars, mapped once a transform is known
    std::vector<MatchStar> listB;      // image stars
    std::vector<MatchStar> masterCopy; // the master stars unmapped, same ids
};

// Image stars mapped into master coordinates by the start transform, kept
// when they fall inside the master's extent widened by sqrt(matchRadius).
std::vector<MatchStar> MappedImageStars(const StarList& master, const StarList& image,
                                        const TRANS& start, double matchRadius)
{
    double x0 = master.minX, x1 = master.maxX, y0 = master.minY, y1 = master.maxY;
    if (master.sectionCount >= 0) {
        x0 = static_cast<double>(master.axisX.start) - master.axisX.offset;
        x1 = static_cast<double>(master.axisX.end) - master.axisX.offset;
        y0 = static_cast<double>(master.axisY.start) - master.axisY.offset;
        y1 = static_cast<double>(master.axisY.end) - master.axisY.offset;
    }
    const double widen = std::sqrt(matchRadius);
    std::vector<MatchStar> stars;
    for (MatchStar s : MatchStarsFromStarList(image)) {
        start.MapPoint(s.x, s.y, start.order);
        if (s.x >= x0 - widen && s.x <= x1 + widen && s.y >= y0 - widen && s.y <= y1 + widen)
            stars.push_back(s);
    }
    return stars;
}

// Maps the master stars of listA by the run's transform; false with the
// message when the order cannot be evaluated.
bool MapMasterStars(MatchRun& run, const TRANS& by)
{
    run.listA = run.masterCopy;
    return calc_trans_coords(by, run.listA, run.message);
}

// A window bound in pixels as a section field; star positions far outside
// any image must not make the conversion undefined.
uint32_t PixelCount(double v)
{
    return static_cast<uint32_t>(std::clamp(v, 0.0, 4294967294.0));
}

// A candidate of the window search replaces the best one so far.
bool BetterCandidate(const TRANS& best, const TRANS& cand)
{
    if (cand.nr >= 3 && best.nr <= 2)
        return true;
    const double sigRatio = std::min(std::max(best.sig / cand.sig, 0.5), 2.0);
    return sigRatio > static_cast<double>(best.nr / cand.nr);
}

// The axis scales of a window candidate agree as the scaling mode asks.
bool PlausibleScale(const TRANS& t, int scalingMode)
{
    if (scalingMode == 3)
        return true;
    const double s1 = t.B * t.B + t.C * t.C, s2 = t.J * t.J + t.K * t.K;
    if (!(std::fabs(s1 / s2 - 1.0) <= 0.03))
        return false;
    return scalingMode != 0 || std::fabs(s1 - 1.0) <= 0.03;
}

// Per axis the windows of the search: start 0 (the image's first star),
// width 1.25 w (all of W when fewer than one further window fits), then
// steps of w with width min(1.5 w, W - start) until the image is covered.
std::vector<std::pair<double, double>> Windows(double origin, double w, double W, int L)
{
    std::vector<std::pair<double, double>> windows;
    double start = 0.0, width = L < 1 ? W : 1.25 * w;
    while (true) {
        windows.emplace_back(origin + start, width);
        if (start + width >= W)
            break;
        start += w;
        width = std::min(1.5 * w, W - start);
    }
    return windows;
}

// Evaluates the image stars inside the present section filter of the image.
void EvaluateWindow(MatchRun& run, const MatchParams& params, TRANS& best)
{
    const std::vector<MatchStar> inside = MatchStarsFromStarList(run.image);
    TRANS cand;
    cand.order = 1;
    std::string unused;
    if (FindTransRounds(run.masterCopy, inside, params, 2, cand, unused) >= 2)
        return;
    if (cand.nr < 2 || !PlausibleScale(cand, run.settings.scalingMode))
        return;
    if (BetterCandidate(best, cand))
        best = cand;
}

// The window search; true with run.trans and listA mapped when a transform
// was found.
bool SearchWindows(MatchRun& run)
{
    const StarList& master = run.master;
    StarList& image = run.image;
    double wx = master.maxX - master.minX, wy = master.maxY - master.minY;
    if (master.sectionCount >= 0) {
        wx = static_cast<double>(master.axisX.end) - master.axisX.start;
        wy = static_cast<double>(master.axisY.end) - master.axisY.start;
    }
    const double Wx = image.maxX - image.minX, Wy = image.maxY - image.minY;
    // Without an extent on either list (no stars) there is nothing to search.
    if (!(wx > 0.0 && wy > 0.0 && Wx > 0.0 && Wy > 0.0) || !std::isfinite(Wx / wx) ||
        !std::isfinite(Wy / wy))
        return false;
    const double lx = std::floor(Wx / wx - 0.5), ly = std::floor(Wy / wy - 0.5);
    if (!(lx > 0.0 || ly > 0.0))
        return false;
    // A master that spans only a sliver of the image (two close stars) would
    // ask for millions of windows; beyond 32 per axis the search is skipped.
    if (lx > kMaxWindowsPerAxis || ly > kMaxWindowsPerAxis)
        return false;
    const int Lx = static_cast<int>(lx), Ly = static_cast<int>(ly);

    MatchParams params = run.params;
    params.order = 1;
    params.minPairs = 3;
    params.minMatches = std::max(3, run.settings.minStars);
    params.mode &= ~MatchModeFixedLinear;
    TRANS best;
    best.nr = 0;
    best.sig = 1.0;

    SubFieldRange masterSection[2];
    if (run.settings.imagesDone > 0 && master.GetSectionFilter(masterSection)) {
        // Where the previous image found the master's section.
        const double shift[2] = {std::floor(run.settings.result.linear.xShift / 256.0),
                                 std::floor(run.settings.result.linear.yShift / 256.0)};
        SubFieldRange shifted[2] = {masterSection[0], masterSection[1]};
        for (int axis = 0; axis < 2; ++axis)
            if (std::isfinite(shift[axis]))
                shifted[axis].start = PixelCount(shifted[axis].start + shift[axis]);
        image.SetSectionFilter(shifted);
        EvaluateWindow(run, params, best);
    }
    if (best.nr < 3) {
        // Windows in the pixel coordinates of the section filter, from the
        // image's first star on.
        const double originX = std::max(0.0, std::floor(image.minX + image.axisX.offset));
        const double originY = std::max(0.0, std::floor(image.minY + image.axisY.offset));
        for (const auto& [xs, xw] : Windows(originX, wx, Wx, Lx))
            for (const auto& [ys, yw] : Windows(originY, wy, Wy, Ly)) {
                SubFieldRange window[2] = {{PixelCount(xs), PixelCount(xw), 1},
                                           {PixelCount(ys), PixelCount(yw), 1}};
                image.SetSectionFilter(window);
                EvaluateWindow(run, params, best);
            }
    }
    image.SetSectionFilter(nullptr);
    if (best.nr <= 0)
        return false;
    run.listB = MatchStarsFromStarList(image);
    const int32_t serial = run.trans.id;
    run.trans = best;
    run.trans.id = serial;
    run.trans.order = run.params.order;
    return MapMasterStars(run, best);
}

// The refit weighs each pair by the inverse of its two centres' variance as
// the stars' profile fits tell it (the misfit over the squared amplitude):
// the sky's noise sets it for a faint star, its own light's for a bright
// one, and a blended neighbour's light, which no single profile fits, for a
// blend however bright. No centre counts as surer than kCentreFloor
// (pixels, per axis), which the fits' own limits set, so that a handful of
// bright pairs cannot carry the fit alone. Without a fit for every star all
// pairs weigh alike.
void WeighPairs(StarPairs& pairs)
{
    constexpr double kCentreFloor = 0.003;
    const auto fitted = [](const std::vector<MatchStar>& stars) {
        return std::all_of(stars.begin(), stars.end(), [](const MatchStar& s) { return s.centreVariance > 0.0; });
    };
    if (!fitted(pairs.a) || !fitted(pairs.b))
        return;
    for (std::vector<MatchStar>* stars : {&pairs.a, &pairs.b})
        for (MatchStar& s : *stars)
            s.spread = s.centreVariance + kCentreFloor * kCentreFloor;
}

// Steps 6 and 7: pairing under the present transform, scatter, refit.
bool PairAndRefit(MatchRun& run)
{
    const StarPairs pairs = PairStarsWithinRadius(run.listA, run.listB, run.params.matchRadius);
    run.trans.nm = static_cast<int32_t>(pairs.a.size());
    if (pairs.a.empty()) {
        SetMatchMessage(run.message, "reset_A_coords: handed empty list, will do nothing");
        return false;
    }
    const PairScatter scatter = atCalcRMS(pairs.a, pairs.b);
    run.trans.sx = scatter.sx;
    run.trans.sy = scatter.sy;
    // The refit works on the master stars as they were detected.
    std::vector<MatchStar> masters = pairs.a;
    for (MatchStar& m : masters) {
        const auto it = std::find_if(run.masterCopy.begin(), run.masterCopy.end(),
                                     [&](const MatchStar& c) { return c.id == m.id; });
        if (it == run.masterCopy.end()) {
            std::printf("reset_A_coords: no match for post_star %d?\n", m.id);
            SetMatchMessage(run.message, "prepare_to_recalc: reset_A_coords returns with error");
            return false;
        }
        m.x = it->x;
        m.y = it->y;
    }
    StarPairs fit{std::move(masters), pairs.b};
    WeighPairs(fit);
    if (atRecalcTrans(fit.a, fit.b, run.params, run.trans, run.message) != 0)
        return false;
    run.settings.result.StoreTrans(run.trans);
    return true;
}

} // namespace

int FindTransRounds(std::span<const MatchStar> listA, std::span<const MatchStar> listB,
                    const MatchParams& params, int tries, TRANS& trans, std::string& message)
{
    if (listA.empty() || listB.empty())
        return tries;
    for (int t = 0; t < tries; ++t) {
        const size_t last = static_cast<size_t>(20 * t);
        if (t > 0 && listA.size() <= last && listB.size() <= last)
            return tries;
        if (atFindTrans(listA, listB, 20 * (t + 1), params, trans, message) == 0)
            return t;
    }
    return tries;
}

int reset_A_coords(const StarList& master, StarList& image, MatchSettings& settings,
                   const TRANS* start, std::string& message)
{
    message.clear();
    MatchRun run{master, image, settings, message, MatchParams::FromSettings(settings), TRANS{},
                 {}, {}, {}};
    run.trans.id = ++g_runSerial;
    run.trans.order = run.params.order;
    run.masterCopy = MatchStarsFromStarList(master);
    run.listA = run.masterCopy;
    run.listB = start && image.sectionCount < 0
                    ? MappedImageStars(master, image, *start, run.params.matchRadius)
                    : MatchStarsFromStarList(image);

    const bool tried = !run.listA.empty() && !run.listB.empty();
    bool accepted = false;
    if (tried && FindTransRounds(run.listA, run.listB, run.params, 3, run.trans, message) < 3) {
        const TRANS& t = run.trans;
        accepted = image.sectionCount >= 0 || t.nr > run.params.minPairs ||
                   (t.nr == run.params.minPairs && t.sig >= 1e-12 && t.sig <= 1.0);
    }
    if (accepted) {
        if (!MapMasterStars(run, run.trans))
            return 1;
    } else if (!start) {
        if (image.sectionCount >= 0 || !SearchWindows(run)) {
            SetMatchMessage(message, "%s", kNoMatch);
            return 1;
        }
    } else {
        // The image stars are in master coordinates already.
        const int32_t id = run.trans.id;
        run.trans = TRANS{};
        run.trans.id = id;
        run.trans.order = run.params.order;
        run.listA = run.masterCopy;
    }

    if (PairAndRefit(run))
        return 0;
    if (settings.imagesDone <= 0)
        return 1;
    // Second round: the rotation and scale of the previous image, no shift.
    run.trans.order = 1;
    run.trans.SetRotScale(0.0, 0.0, settings.result.linear.rotation, settings.result.linear.scale);
    if (!MapMasterStars(run, run.trans))
        return 1;
    return PairAndRefit(run) ? 0 : 1;
}
