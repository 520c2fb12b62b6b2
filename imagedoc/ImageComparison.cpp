// Moves and searches of the manual alignment's comparison windows.
//
// A window's current position is the place of its section's top left
// corner in the frame preview; the frame offset is the difference of the
// frame's and the master's centres, so that master start + frame offset is
// the place an unshifted frame gives. The entry's shift is
// current - master start - frame offset.
#include "imagedoc/ImageComparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/LSqLinear2DFit.h"
#include "image/FrameQuality.h"
#include "stack/ImageListEntry.h"
#include "stack/ImageListEntryTrans.h"

namespace {

// C++ division truncates towards zero, so a quotient with a remainder and unlike signs is lowered
// by one: -300 / 256 gives -1 and becomes -2.
int32_t FloorDiv(int32_t a, int32_t b)
{
    int32_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Limits v to the range -limit to limit; limit must not be negative, because std::clamp needs its
// lower bound to be no greater than its upper one.
int32_t Clamp(int32_t v, int32_t limit)
{
    return std::clamp(v, -limit, limit);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, so positive and negative shifts are
// treated alike.
int32_t RoundToInt(double v)
{
    return static_cast<int32_t>(std::lround(v));
}

} // namespace

// --- AlignWindow. ---

void AlignWindow::Init(const SubFieldRange* section, int32_t masterWidth, int32_t masterHeight)
{
    const int32_t size[2] = {masterWidth, masterHeight};
    int32_t extent[2];
    for (int k = 0; k < 2; ++k) {
        // A start beyond the edge is pulled back to it, otherwise the unsigned subtraction for
        // room would wrap to a huge count.
        const uint32_t start = section ? std::min<uint32_t>(section[k].start, static_cast<uint32_t>(size[k])) : 0u;
        const uint32_t step = section ? std::max<uint32_t>(section[k].step, 1u) : 1u;
        const uint32_t count = section ? section[k].count : 0xFFFFFFFFu;
        const uint32_t room = (static_cast<uint32_t>(size[k]) - start) / step;
        extent[k] = static_cast<int32_t>(std::min(count, room));
        // Positions are held in 1/256 pixel, so the whole-pixel start is multiplied by 256.
        masterStart[k] = static_cast<int32_t>(start) * 256;
        // Section centre minus master centre in 1/256 pixel; the factor 128 takes in the halving
        // of both lengths. With size 1000, start 100 and extent 200 it is (200 + 200 - 1000) * 128
        // = -76800, or 300 pixels left of the centre.
        centreOffset[k] = count == 0xFFFFFFFFu ? 0
                                              : (2 * static_cast<int32_t>(start) + extent[k] - size[k]) * 128;
        current[k] = previous[k] = stored[k] = masterStart[k];
    }
    width = extent[0];
    height = extent[1];
    wholeView = false;
}

// A zoom above 1 magnifies, a negative one reduces by its absolute value, and 0 or 1 leaves the
// length as it is.
int32_t AlignWindow::ToScreen(int32_t length) const
{
    return zoom > 1 ? length * zoom : zoom < 0 ? length / -zoom : length;
}

// Inverse of ToScreen except for the remainder lost in integer division: at zoom 3 a screen length
// of 1000 gives 333, which ToScreen turns back into 999.
int32_t AlignWindow::FromScreen(int32_t length) const
{
    return zoom > 1 ? length / zoom : zoom < 0 ? length * -zoom : length;
}

// Mode 0 switches the whole view off, 1 switches it on and 2 toggles it; other modes merely report
// the present state.
bool AlignWindow::SetWholeView(int mode)
{
    if (mode == 0 || mode == 1)
        wholeView = mode == 1;
    else if (mode == 2)
        wholeView = !wholeView;
    return wholeView;
}

// --- The search cache: 20 x 20 values around a centre, -1 not computed. ---

struct ImageComparison::SearchCache {
    static constexpr int kSide = 20;
    int32_t step = 256;
    int32_t origin[2] = {0, 0};   // position of cell (0, 0)
    // Stored as rows of kSide cells, y * kSide + x. The mark -1 works because Evaluate takes a
    // cell as filled from 0.0 upwards; a negative result would be computed again on each request.
    double values[kSide * kSide];

    SearchCache(const int32_t centre[2], int32_t h) : step(h)
    {
        // Puts the centre into cell (10, 10), so the grid reaches 10 steps to the lower side and 9
        // to the upper one.
        for (int k = 0; k < 2; ++k)
            origin[k] = centre[k] - (kSide / 2) * h;
        std::fill(values, values + kSide * kSide, -1.0);
    }
    // The cell of a position on the grid, moving the window when it falls
    // outside; positions off the grid get none.
    double* Cell(int32_t x, int32_t y)
    {
        const int32_t p[2] = {x, y};
        int32_t c[2];
        for (int k = 0; k < 2; ++k) {
            if ((p[k] - origin[k]) % step != 0)
                return nullptr;
            c[k] = FloorDiv(p[k] - origin[k], step);
        }
        if (c[0] < 0 || c[0] >= kSide || c[1] < 0 || c[1] >= kSide) {
            // Recentre on the position; the cells that stay keep their values.
            const int32_t shift[2] = {c[0] - kSide / 2, c[1] - kSide / 2};
            double moved[kSide * kSide];
            std::fill(moved, moved + kSide * kSide, -1.0);
            for (int j = 0; j < kSide; ++j)
                for (int i = 0; i < kSide; ++i) {
                    const int si = i + shift[0], sj = j + shift[1];
                    if (si >= 0 && si < kSide && sj >= 0 && sj < kSide)
                        moved[j * kSide + i] = values[sj * kSide + si];
                }
            std::copy(moved, moved + kSide * kSide, values);
            for (int k = 0; k < 2; ++k) {
                // Origin and cell index change by opposite amounts, so origin + c * step still
                // names the requested position.
                origin[k] += shift[k] * step;
                c[k] -= shift[k];
            }
        }
        return &values[c[1] * kSide + c[0]];
    }
};

// --- ImageComparison. ---

ImageComparison::ImageComparison(ManualAlignSettings& settings) : settings_(settings) {}

// The section ranges are copied, but the master is kept by address in Reinit and has to outlive
// its use here. Whether there are two windows depends on section2 alone.
void ImageComparison::Setup(const Arry& master, const SubFieldRange* section1, const SubFieldRange* section2,
                            double masterGain, BayerPhase phase)
{
    phase_ = phase;
    // The smallest whole move in 1/256 pixel. With a Bayer pattern it is two pixels, so that the
    // frame's colour cells stay over the master's cells of the same colour.
    pixel_ = phase.HasPattern() ? 512 : 256;
    hasSection_[0] = section1 != nullptr;
    hasSection_[1] = section2 != nullptr;
    for (int k = 0; k < 2; ++k) {
        sections_[0][k] = section1 ? section1[k] : SubFieldRange{};
        sections_[1][k] = section2 ? section2[k] : SubFieldRange{};
    }
    // Clearing before resizing makes fresh windows, whereas Reinit keeps the existing ones and
    // resets just what Init sets.
    windows_.clear();
    windows_.resize(section2 ? 2 : 1);
    Reinit(master, masterGain);
}

void ImageComparison::Reinit(const Arry& master, double masterGain)
{
    masterImage_ = &master;
    masterGain_ = masterGain;
    int32_t ext[8] = {0};
    const int rank = master.GetExtents(ext);
    // The last two extents are width and height. A master of lower rank gets size 0, and its
    // windows then have no extent.
    masterSize_[0] = rank >= 2 ? ext[rank - 2] : 0;
    masterSize_[1] = rank >= 2 ? ext[rank - 1] : 0;
    for (size_t a = 0; a < windows_.size(); ++a) {
        AlignWindow& w = windows_[a];
        w.Init(hasSection_[a] ? sections_[a] : nullptr, masterSize_[0], masterSize_[1]);
        // A picture is at least 1 x 1, even for a window without extent.
        for (auto& picture : w.pictures)
            picture = Dib::Create(std::max(1, w.width), std::max(1, w.height), 24);
        if (!w.pictures[0] || !w.pictures[1] || !w.pictures[2])
            throw std::bad_alloc();
    }
    UpdateMasterPreview();
}

// Has to run again when levels, backgrounds or master gain change, because the master previews and
// the values taken from them are built with these. The windows' comparison values are not renewed
// here.
void ImageComparison::UpdateMasterPreview()
{
    if (!masterImage_)
        return;
    const PreviewMapping mapping(settings_.levels, settings_.backgrounds, masterGain_);
    for (AlignWindow& w : windows_) {
        BuildPreview(*masterImage_, w.masterStart[0] / 256, w.masterStart[1] / 256, w.width, w.height, mapping,
                     pixel_ > 256 ? phase_ : BayerPhase{BayerPhase::kNone, 0}, w.master);
        PreviewToDib(w.master, *w.pictures[0]);
        SectionCentroid(settings_.method, w.master, nullptr, 0, 0, w.masterCentroid);
        // The quality is taken from the picture just drawn, so PreviewToDib must come before it.
        // It is kept at 0.01 or more for its use in DisplayCompare.
        w.quality = std::max(0.01, FrameQuality(*w.pictures[0]));
    }
    picturesChanged = true;
}

// Takes over the preview's contents. The offset is half the size difference in 1/256 pixel: a
// frame 1100 wide over a master of 1000 gives 100 * 128 = 12800, or 50 pixels. It depends on
// masterSize_, so Reinit has to come first; window positions are not touched.
void ImageComparison::SetFrame(AlignPreview&& frame)
{
    frame_ = std::move(frame);
    frameOffset_[0] = (frame_.width - masterSize_[0]) * 128;
    frameOffset_[1] = (frame_.height - masterSize_[1]) * 128;
}

void ImageComparison::ClearFrame()
{
    frame_ = AlignPreview{};
}

// The value the searches minimise, so smaller means a better match. It changes no window state,
// which lets the searches try places freely.
double ImageComparison::CompareAt(int a, int32_t x, int32_t y) const
{
    // A channel whose level is zero is left out of the comparison; bit c stands for channel c.
    unsigned mask = 0;
    for (int c = 0; c < 3; ++c)
        if (settings_.levels[c] != 0)
            mask |= 1u << c;
    return SearchValue(settings_.method, CompareSections(Window(a).master, frame_, x, y, mask, settings_.method == 3));
}

double ImageComparison::CompareWindow(int a) const
{
    return CompareAt(a, Window(a).current[0], Window(a).current[1]);
}

// Besides the value this renews the window's second and third pictures for the current position.
// TotalComparison adds up the values stored here, so they have to be renewed after a move.
double ImageComparison::DisplayCompare(int a)
{
    AlignWindow& w = Window(a);
    w.value = DisplayValue(settings_.method, w.master, frame_, w.current[0], w.current[1], w.quality,
                           w.pictures[1].get(), w.pictures[2].get());
    return w.value;
}

double ImageComparison::TotalComparison() const
{
    double t = 0.0;
    for (const AlignWindow& w : windows_)
        t += w.value;
    return t;
}

// Gives whole pixels, not 1/256 units, and the sign is master minus frame: an object at 10 in the
// master and 12 in the frame gives -2, and MoveTo subtracts that to move the window forward by 2.
void ImageComparison::CentroidStep(int a, int32_t step[2]) const
{
    const AlignWindow& w = Window(a);
    double frame[2];
    SectionCentroid(settings_.method, w.master, &frame_, w.current[0], w.current[1], frame);
    for (int k = 0; k < 2; ++k) {
        const double diff = w.masterCentroid[k] - frame[k];
        // With a Bayer pattern the step is made even: a difference of 3.2 gives 2 * round(1.6) = 4
        // instead of 3.
        step[k] = pixel_ > 256 ? 2 * RoundToInt(diff / 2.0) : RoundToInt(diff);
    }
}

int32_t ImageComparison::RoundToResolution(int32_t v) const
{
    return RoundToSubpixel(v, std::min<int>(settings_.resolution, 3));
}

// Brings flags, value and pictures up to date with the current position, so it has to follow each
// change of it.
void ImageComparison::Redisplay(int a, bool redraw)
{
    AlignWindow& w = Window(a);
    w.rangeFlags = 0;
    // At least one pixel_ must overlap the frame. A window 200 wide with pixel_ 256 may go down to
    // -199 * 256 = -50944; below that bit 1 is set. Bits 1 and 2 stand for the two sides in x, 4
    // and 8 for those in y.
    if (w.current[0] < pixel_ - w.width * 256)
        w.rangeFlags |= 1;
    if (w.current[0] > frame_.width * 256 - pixel_)
        w.rangeFlags |= 2;
    if (w.current[1] < pixel_ - w.height * 256)
        w.rangeFlags |= 4;
    if (w.current[1] > frame_.height * 256 - pixel_)
        w.rangeFlags |= 8;
    DisplayCompare(a);
    if (redraw)
        picturesChanged = true;
}

// Gives the second window the same shift from its master place as the first, which is what a pure
// translation without rotation or scaling demands.
void ImageComparison::FollowShift(int from, int to)
{
    const AlignWindow& f = Window(from);
    AlignWindow& t = Window(to);
    for (int k = 0; k < 2; ++k)
        t.current[k] = t.masterStart[k] + f.current[k] - f.masterStart[k];
}

// Places window a at (x, y) and searches from there if count is not 0: a positive count allows
// that many centroid steps before the search, a negative one goes straight to it. A negative a
// just redisplays. Errors are reported through onError and give false, but the position may
// already have changed by then.
bool ImageComparison::MoveTo(int a, int32_t x, int32_t y, int count, bool redraw, bool coupled)
{
    try {
        if (a < 0) {
            for (int i = 0; i < WindowCount(); ++i)
                Redisplay(i, redraw);
            return true;
        }
        AlignWindow& w = Window(a);
        const int32_t target[2] = {x, y};
        const int32_t size[2] = {w.width, w.height};
        const int32_t frameSize[2] = {frame_.width, frame_.height};
        uint8_t flags = 0;
        for (int k = 0; k < 2; ++k) {
            if (target[k] < pixel_ - size[k] * 256)
                flags |= static_cast<uint8_t>(1 << (2 * k));
            if (target[k] > frameSize[k] * 256 - pixel_)
                flags |= static_cast<uint8_t>(2 << (2 * k));
        }
        // A target outside the range is still taken as the position; it just gets no search, since
        // there is too little overlap to compare.
        const bool inRange = flags == 0 && HasFrame();
        // Stored before the search moves anything, so that SwapPositions can go back. Plain moves
        // with count 0 leave the stored place alone.
        if (count != 0)
            std::copy(w.current, w.current + 2, w.stored);
        for (int k = 0; k < 2; ++k) {
            // Rounding is done without the frame offset, which may hold half a pixel, so that the
            // entry's shift and not the raw position falls on the chosen steps.
            int32_t t = target[k] - frameOffset_[k];
            t = inRange && count > 0 ? RoundToSubpixel(t, 0) : RoundToResolution(t);
            // Cuts the distance from the master start to a multiple of two pixels, towards zero:
            // 700 becomes 512 and -700 becomes -512.
            if (pixel_ > 256)
                t -= (t - w.masterStart[k]) % pixel_;
            w.current[k] = t + frameOffset_[k];
        }
        if (inRange) {
            for (int i = 0; i < count; ++i) {
                int32_t step[2];
                CentroidStep(a, step);
                if (step[0] == 0 && step[1] == 0)
                    break;
                // A step is held to a quarter of the window, so one misleading centroid cannot
                // throw it far off: at width 200 a step of 80 becomes 50 pixels.
                w.current[0] -= Clamp(step[0], w.width / 4) * 256;
                w.current[1] -= Clamp(step[1], w.height / 4) * 256;
            }
            if (count != 0) {
                // The surface fit is used when the step differs from a whole pixel_ and an
                // interpolation radius is set; otherwise the pattern search runs with the step
                // itself.
                if (Step() != pixel_ && settings_.interpRadius != 0)
                    SubPixelSearch(a);
                else
                    PatternSearch(a, Step());
            }
        }
        Redisplay(a, redraw);
        if (WindowCount() == 2) {
            // Without rotation both windows share one shift, so the other is carried along. With
            // rotation it stays, unless the scale is to snap; a coupled call omits that because
            // its caller deals with the other window.
            if (!settings_.Has(ManualAlignSettings::kRotation)) {
                FollowShift(a, 1 - a);
                Redisplay(1 - a, redraw);
            } else if (!coupled && settings_.Has(ManualAlignSettings::kSnapScale)) {
                SnapScale(a);
            }
        }
        for (AlignWindow& each : windows_)
            each.wholeView = false;
        moved = true;
        return true;
    } catch (const AnyError& e) {
        if (onError)
            onError(e.What());
        return false;
    } catch (const std::bad_alloc&) {
        if (onError)
            onError("Nicht genügend Speicher!");
        return false;
    }
}

// Without a cache, or for a position off its grid, the value is computed each time.
double ImageComparison::Evaluate(int a, int32_t x, int32_t y, SearchCache* cache) const
{
    double* cell = cache ? cache->Cell(x, y) : nullptr;
    if (cell && *cell >= 0.0)
        return *cell;
    const double v = CompareAt(a, x, y);
    if (cell)
        *cell = v;
    return v;
}

// Descends from pos to a lower value and leaves the place found in pos. The value never rises on
// the way, and the walks need a strict decrease, so equal neighbours cannot keep them going.
void ImageComparison::PatternSearchAt(int a, int32_t h, int32_t pos[2], SearchCache* cache) const
{
    double best = Evaluate(a, pos[0], pos[1], cache);
    // Walks from pos along dir while the value decreases strictly.
    auto walk = [&](int axis, int32_t dir) {
        for (;;) {
            int32_t next[2] = {pos[0], pos[1]};
            next[axis] += dir;
            const double v = Evaluate(a, next[0], next[1], cache);
            if (!(v < best))
                return;
            pos[axis] = next[axis];
            best = v;
        }
    };
    // x is searched again after y, since a move in y can shift the best place in x.
    static constexpr int kAxes[3] = {0, 1, 0};
    // Steps shrink from coarse to fine: radius 3 with h = 256 tries 768, 512 and 256. The coarse
    // ones can step over small local minima; a radius below 1 still gives one round.
    for (int n = std::max<int>(settings_.searchRadius, 1); n >= 1; --n) {
        const int32_t step = n * h;
        for (int axis : kAxes) {
            int32_t plus[2] = {pos[0], pos[1]};
            plus[axis] += step;
            const double vp = Evaluate(a, plus[0], plus[1], cache);
            // The plus side is worse, so the minus side is the one left to try, and walk itself
            // checks whether it is better.
            if (vp > best) {
                walk(axis, -step);
                continue;
            }
            int32_t minus[2] = {pos[0], pos[1]};
            minus[axis] -= step;
            const double vm = Evaluate(a, minus[0], minus[1], cache);
            // Both sides are compared when plus is no worse than the present place; the better one
            // is taken, on a tie minus, and followed further.
            if (vm <= vp) {
                pos[axis] = minus[axis];
                best = vm;
                walk(axis, -step);
            } else {
                pos[axis] = plus[axis];
                best = vp;
                walk(axis, step);
            }
        }
    }
}

// Moves w.current directly, so a comparison that throws leaves the window at the best place
// reached so far.
void ImageComparison::PatternSearch(int a, int32_t step)
{
    AlignWindow& w = Window(a);
    PatternSearchAt(a, step, w.current, nullptr);
}

// Finds the best whole place first, then refines it with a fitted surface. The window is changed
// at the very end, so an error during the comparisons leaves it where it was.
void ImageComparison::SubPixelSearch(int a)
{
    AlignWindow& w = Window(a);
    int32_t pos[2];
    for (int k = 0; k < 2; ++k)
        pos[k] = RoundToSubpixel(w.current[k] - frameOffset_[k], 0) + frameOffset_[k];
    // Start, search step and fit grid share the spacing pixel_, so the positions all lie on the
    // cache's grid and the fit can reuse values from the search.
    SearchCache cache(pos, pixel_);
    PatternSearchAt(a, pixel_, pos, &cache);

    // z = k0 + k1 x + k2 x² + k3 y + k4 xy + k5 y² over the grid around the
    // best place; its vertex is where both derivatives vanish.
    const int r = settings_.interpRadius;
    // The surface has 6 coefficients; radius 1 already gives 9 points for them.
    const int32_t side = 2 * r + 1;
    Arry gx, gy, gz;
    gx.Init1D(ArryElemType::Double, static_cast<uint32_t>(side));
    gy.Init1D(ArryElemType::Double, static_cast<uint32_t>(side));
    const int32_t ext[2] = {side, side};
    gz.InitN(ArryElemType::Double, 2, ext);
    double* xs = reinterpret_cast<double*>(gx.Data());
    double* ys = reinterpret_cast<double*>(gy.Data());
    double* zs = reinterpret_cast<double*>(gz.Data());
    for (int i = 0; i < side; ++i)
        xs[i] = ys[i] = i - r;
    // The grid is x-major with y contiguous: element (i, j) at i·side + j.
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            zs[i * side + j] = Evaluate(a, pos[0] + (i - r) * pixel_, pos[1] + (j - r) * pixel_, &cache);
    double k[6] = {0, 0, 0, 0, 0, 0};
    int32_t d[2] = {0, 0};
    try {
        LSqLinear2DFit fit(k, 6, nullptr, nullptr);
        fit.SetData(&gx, &gy, &gz, nullptr);
        fit.Solve();
        // Solves k1 + 2 k2 x + k4 y = 0 and k3 + k4 x + 2 k5 y = 0. For z = (x - 0.25)² + y², k1
        // is -0.5 and k2 and k5 are 1, so det = 4 and vx = 1 / 4 = 0.25, in units of pixel_. A det
        // of zero is sorted out by the test that follows.
        const double det = 4.0 * k[2] * k[5] - k[4] * k[4];
        const double vx = (k[3] * k[4] - 2.0 * k[5] * k[1]) / det;
        const double vy = (k[1] * k[4] - 2.0 * k[2] * k[3]) / det;
        // Only a minimum of the surface gives a place to go to.
        if (det > 0.0 && k[2] > 0.0 && std::isfinite(vx) && std::isfinite(vy)) {
            // The first clamp keeps the product small enough for the integer conversion, the
            // second holds the result within half a pixel_ of the best place found. With pixel_
            // 256, 0.25 gives 64 before rounding to the resolution.
            d[0] = Clamp(RoundToResolution(RoundToInt(std::clamp(vx, -1.0, 1.0) * pixel_)), pixel_ / 2);
            d[1] = Clamp(RoundToResolution(RoundToInt(std::clamp(vy, -1.0, 1.0) * pixel_)), pixel_ / 2);
        }
    } catch (const AnyError&) {
        // A singular grid leaves the whole-pixel place.
    }
    w.current[0] = pos[0] + d[0];
    w.current[1] = pos[1] + d[1];
}

// Bit 0 of flags selects window 1, bit 3 moves window 0 alone, and negative flags move both
// windows together. The distances are subtracted, so a positive dx lowers the position.
bool ImageComparison::MoveBy(int flags, int32_t dx, int32_t dy, int count, bool redraw)
{
    const int a = flags >= 0 && (flags & 1) ? 1 : 0;
    const bool alone = a == 1 || (flags >= 0 && (flags & 8));
    const bool two = WindowCount() == 2;
    const bool rotation = RotationMode();
    // Tells MoveTo that window 1 will be moved below, so that the scale is not snapped between the
    // two moves.
    const bool coupled = rotation && !alone &&
                         (flags < 0 || settings_.Has(ManualAlignSettings::kCoupled) ||
                          (count != 0 && settings_.Has(ManualAlignSettings::kSearchBoth)));
    AlignWindow& w = Window(a);
    const int32_t before[2] = {w.current[0], w.current[1]};
    if (!MoveTo(a, w.current[0] - dx, w.current[1] - dy, count, redraw, coupled))
        return false;
    if (!two || alone)
        return true;
    if (rotation) {
        AlignWindow& o = Window(1);
        if (count != 0) {
            // After a search the other window gets the distance really covered, including rounding
            // and search, and not the requested dx and dy.
            const int32_t moveX = w.current[0] - before[0], moveY = w.current[1] - before[1];
            if (settings_.Has(ManualAlignSettings::kSearchBoth) || flags < 0)
                return MoveTo(1, o.current[0] + moveX, o.current[1] + moveY, 0, redraw, true);
            if (settings_.Has(ManualAlignSettings::kCoupled))
                return MoveTo(1, o.current[0] + moveX, o.current[1] + moveY, -1, redraw, true);
            return true;
        }
        if (settings_.Has(ManualAlignSettings::kCoupled) || flags < 0)
            return MoveTo(1, o.current[0] - dx, o.current[1] - dy, 0, redraw, true);
        return true;
    }
    if (count != 0 && settings_.Has(ManualAlignSettings::kSearchBoth)) {
        // Both values are from window 0's search with window 1 carried along. Window 1 then
        // searches for itself and carries window 0 along, so window 0's place is saved first.
        const double before1 = Window(0).value, before2 = Window(1).value;
        const int32_t own[2] = {Window(0).current[0], Window(0).current[1]};
        AlignWindow& o = Window(1);
        if (!MoveTo(1, o.current[0], o.current[1], count, redraw, false))
            return false;
        // The second result stays if it is no worse in total: with 8.0 before, 8.5 sends both
        // windows back to window 0's place.
        if (TotalComparison() > before1 + before2)
            return MoveTo(0, own[0], own[1], 0, redraw, false);
    }
    return true;
}

// Compares the vector between the two section centres in the master, u, with the same vector in
// the frame, v. The frame offset cancels out because only the difference of the shifts enters.
void ImageComparison::Geometry(double& rotation, double& scale) const
{
    rotation = 0.0;
    scale = 1.0;
    if (!RotationMode())
        return;
    const AlignWindow& w1 = Window(0);
    const AlignWindow& w2 = Window(1);
    double u[2], v[2];
    for (int k = 0; k < 2; ++k) {
        u[k] = static_cast<double>(w1.centreOffset[k]) - w2.centreOffset[k];
        const double s1 = static_cast<double>(w1.current[k]) - w1.masterStart[k];
        const double s2 = static_cast<double>(w2.current[k]) - w2.masterStart[k];
        v[k] = u[k] + (s1 - s2);
    }
    rotation = std::atan2(v[1], v[0]) - std::atan2(u[1], u[0]);
    // The difference of two atan2 results lies within ±2π, so one correction is enough to bring it
    // into the range above -π up to π.
    if (rotation > M_PI)
        rotation -= 2.0 * M_PI;
    else if (rotation <= -M_PI)
        rotation += 2.0 * M_PI;
    const double lv = std::hypot(v[0], v[1]);
    // The scale is what the frame must be enlarged by: u = (300, 0) and v = (0, 150) give a
    // quarter turn and scale 2. Coinciding centres in the frame give 1 instead of a division by
    // zero.
    scale = lv == 0.0 ? 1.0 : std::hypot(u[0], u[1]) / lv;
}

// Moves the window other than a so that a scale close to a whole number becomes that number, while
// the rotation is kept.
void ImageComparison::SnapScale(int a)
{
    double rotation, r;
    Geometry(rotation, r);
    const double m = std::round(r);
    // 2.05 is snapped, as 1 - 2 / 2.05 is 0.024; 2.07 with 0.034 is not. Without rotation mode, or
    // with v of length zero, Geometry gives exactly 1 and the method ends here, before window 1 is
    // used or v's length divides.
    if (r == m || m <= 0.0 || std::fabs(1.0 - m / r) > 0.03)
        return;
    const int b = 1 - a;
    AlignWindow& w1 = Window(0);
    AlignWindow& w2 = Window(1);
    double u[2], v[2], s[2][2];
    for (int k = 0; k < 2; ++k) {
        u[k] = static_cast<double>(w1.centreOffset[k]) - w2.centreOffset[k];
        s[0][k] = static_cast<double>(w1.current[k]) - w1.masterStart[k];
        s[1][k] = static_cast<double>(w2.current[k]) - w2.masterStart[k];
        v[k] = u[k] + s[0][k] - s[1][k];
    }
    // v keeps its direction and gets the length |u| / m.
    const double f = std::hypot(u[0], u[1]) / m / std::hypot(v[0], v[1]);
    AlignWindow& o = Window(b);
    for (int k = 0; k < 2; ++k) {
        const double vk = v[k] * f;
        // v = u + s0 - s1 solved for the shift of the window that moves: s1 for window 1, s0 for
        // window 0.
        const double shift = b == 1 ? s[0][k] + u[k] - vk : vk - u[k] + s[1][k];
        o.current[k] = o.masterStart[k] + RoundToInt(shift);
    }
    Redisplay(b, true);
}

// The shift is taken from window 0; window 1 contributes through rotation and scale. LoadEntry
// does the reverse.
void ImageComparison::StoreEntry(ImageListEntry& entry) const
{
    const AlignWindow& w = Window(0);
    double x = static_cast<double>(w.current[0]) - w.masterStart[0] - frameOffset_[0];
    double y = static_cast<double>(w.current[1]) - w.masterStart[1] - frameOffset_[1];
    double rotation = 0.0, scale = 1.0;
    if (RotationMode()) {
        Geometry(rotation, scale);
        // Rounding noise would otherwise mark an unturned, unscaled frame as transformed;
        // LoadEntry tests for exactly 0 and 1.
        if (std::fabs(rotation) < 1e-12)
            rotation = 0.0;
        if (std::fabs(scale - 1.0) < 1e-7)
            scale = 1.0;
        // The shift about the frame centre, not about the section.
        const double s = SnapToUnit(std::sin(rotation)), c = SnapToUnit(std::cos(rotation));
        const double mx = w.centreOffset[0], my = w.centreOffset[1];
        // Removes the part of the section's shift that comes from turning and scaling about the
        // centre. At scale 2 without rotation, a section at mx = -76800 comes to -38400, so 38400
        // is taken off x.
        x -= (mx * c - my * s) / scale - mx;
        y -= (my * c + mx * s) / scale - my;
    }
    entry.X = static_cast<float>(x);
    entry.Y = static_cast<float>(y);
    entry.SetRotation(rotation);
    entry.SetScale(scale);
    entry.UpdateTrans();
}

// Fills the stored positions and not the current ones; SwapPositions then brings them into use.
// SetFrame must have run, since the frame offset enters.
void ImageComparison::LoadEntry(const ImageListEntry& entry)
{
    const bool turned = RotationMode() && (entry.Angle != 0.0f || entry.Scaling != 1.0f);
    const double s = entry.SinAngle(), c = entry.CosAngle();
    // A scaling of 0 is read as 1, which keeps the division below defined.
    const double scale = entry.Scaling != 0.0f ? entry.Scaling : 1.0;
    for (AlignWindow& w : windows_) {
        double shift[2] = {entry.X, entry.Y};
        if (turned) {
            // Adds what StoreEntry takes off, separately for each window, because sections at
            // different distances from the centre are displaced differently.
            const double mx = w.centreOffset[0], my = w.centreOffset[1];
            shift[0] += (mx * c - my * s) / scale - mx;
            shift[1] += (my * c + mx * s) / scale - my;
        }
        for (int k = 0; k < 2; ++k)
            w.stored[k] = w.masterStart[k] + frameOffset_[k] + RoundToInt(shift[k]);
    }
}

// Exchanges current and stored places, so a second call leads back. MoveTo is called with count 0,
// which keeps the stored place from being overwritten.
void ImageComparison::SwapPositions(bool redraw)
{
    AlignWindow& w = Window(0);
    std::swap(w.current[0], w.stored[0]);
    std::swap(w.current[1], w.stored[1]);
    // In rotation mode window 1 swaps too, except when scale snapping is set without coupling or
    // searching both. Without rotation MoveTo carries it along by itself.
    const bool follow =
        RotationMode() && !(!settings_.Has(ManualAlignSettings::kCoupled) &&
                            !settings_.Has(ManualAlignSettings::kSearchBoth) &&
                            settings_.Has(ManualAlignSettings::kSnapScale));
    if (follow) {
        AlignWindow& o = Window(1);
        std::swap(o.current[0], o.stored[0]);
        std::swap(o.current[1], o.stored[1]);
    }
    MoveTo(0, w.current[0], w.current[1], 0, redraw, true);
    if (follow)
        MoveTo(1, Window(1).current[0], Window(1).current[1], 0, redraw, true);
}

// Bits 0 to 3 of code hold the action, bits 4 to 7 the picture, bit 8 the window, and 0x1000 makes
// window 0 move alone. The displacement is an accumulator that the caller keeps between calls.
void ImageComparison::OnPictureMouse(int code, int32_t* displacement)
{
    const int a = (code >> 8) & 1;
    if (a >= WindowCount())
        return;
    const int picture = (code >> 4) & 15;
    AlignWindow& w = Window(a);
    if ((code & 15) == 2) {
        if (picture == 2) {
            w.SetWholeView(2);
            picturesChanged = true;
        }
        return;
    }
    if (!displacement)
        return;
    // Screen pixels x 256 to frame units; only whole steps are applied and
    // the rest stays in the accumulator.
    const int32_t s = Step();
    int32_t applied[2];
    for (int k = 0; k < 2; ++k) {
        // At zoom 4 with a step of 256, a displacement of 3000 gives 750 frame units, of which 512
        // are applied. That is 2048 on the screen, and 952 remain for the next call.
        const int32_t frameUnits = w.FromScreen(displacement[k]);
        applied[k] = frameUnits / s * s;
    }
    if (applied[0] == 0 && applied[1] == 0)
        return;
    const bool ctrl = (code & 0x1000) != 0;
    const int flags = (a == 1 ? 1 : 0) | (ctrl ? 8 : 0);
    MoveBy(flags, applied[0], applied[1], 0, true);
    for (int k = 0; k < 2; ++k)
        displacement[k] -= w.ToScreen(applied[k]);
}

// x and y are the wanted window centre in frame pixels. For x = 500 and width 200 the left edge
// goes to 400 * 256 = 102400; it is turned into a distance because MoveBy takes one.
void ImageComparison::PlaceCentre(int a, double x, double y, bool alone)
{
    AlignWindow& w = Window(a);
    const int32_t tx = RoundToInt((x - w.width / 2.0) * 256.0), ty = RoundToInt((y - w.height / 2.0) * 256.0);
    const int32_t dx = w.current[0] - tx, dy = w.current[1] - ty;
    MoveBy(a == 1 ? 1 : (alone ? 8 : 0), dx, dy, 0, true);
    // When coupled, MoveBy has already moved window 1, and a second move would double the
    // distance.
    if (RotationMode() && a == 0 && !alone && !settings_.Has(ManualAlignSettings::kCoupled))
        MoveTo(1, Window(1).current[0] - dx, Window(1).current[1] - dy, 0, true, true);
}

// Shows the shift with its sign reversed, in 1/256 pixel: an entry shift of 512 reads -512. Window
// 1's text also carries rotation and scale, or the comparison value.
std::string ImageComparison::DisplacementText(int a) const
{
    const AlignWindow& w = Window(a);
    char text[128];
    std::snprintf(text, sizeof text, "%d %d", frameOffset_[0] - (w.current[0] - w.masterStart[0]),
                  frameOffset_[1] - (w.current[1] - w.masterStart[1]));
    std::string out = text;
    if (a == 1) {
        if (RotationMode()) {
            double rotation, scale;
            Geometry(rotation, scale);
            std::snprintf(text, sizeof text, "\n%.4g\xC2\xB0\n%.5fx", rotation * 180.0 / M_PI, scale);
        } else if (Step() != pixel_ && settings_.interpRadius != 0) {
            std::snprintf(text, sizeof text, "\n  %.4g", w.value);
        } else {
            // Brackets mark a value when the surface fit is not in use.
            std::snprintf(text, sizeof text, "\n (%.4g)", w.value);
        }
        out += text;
    }
    return out;
}

// Shows the sum as of the last display of each window, so the text has to be fetched again after a
// move.
std::string ImageComparison::AutoLimitText() const
{
    char text[64];
    std::snprintf(text, sizeof text, "&Auto-Limit %.4g", TotalComparison());
    return text;
}
