// The benchmark's frames (see PipelineFrames.h): one seeded catalogue seen
// through a random shift and rotation per frame, rendered with Poisson and
// read noise (on a rising sky but for the plain kind) by the tests'
// star-field generator, written as plain 16-bit
// FITS (BZERO 32768), as a camera writes them: one plane, or three planes
// of stars with colours.
#include "bench/pipeline/PipelineFrames.h"

#include <fitsio.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "stack/ImageList.h"
#include "stack/ImageListEntry.h"
#include "stack/ImageListFile.h"
#include "stack/StackOptions.h"
#include "tests/align/StarField.h"

namespace {

// Stars come into view by the shift and the turn of the corners (radius
// 2500 px by 1 degree: 44 px), so the catalogue reaches beyond the frame.
constexpr double kMargin = 100.0;

// Writes planes of width x height samples (row 0 first) as a plain
// unsigned 16-bit image; the file appears under its name only once whole.
std::string WriteFits16(const std::string& path, int32_t width, int32_t height,
                        const std::vector<const uint16_t*>& planes)
{
    // Written under a temporary name first. A leftover of an earlier run is removed, because
    // CFITSIO does not create a file over an existing one.
    const std::string temp = path + ".part";
    std::remove(temp.c_str());
    fitsfile* f = nullptr;
    // CFITSIO calls do nothing once status is non-zero, so the calls below can follow each other
    // and one test at the end finds the first failure.
    int status = 0;
    long axes[3] = {width, height, long(planes.size())};
    const LONGLONG n = LONGLONG(axes[0]) * axes[1];
    // The disk-file call takes the name as it is (no extended syntax).
    fits_create_diskfile(&f, temp.c_str(), &status);
    fits_create_img(f, USHORT_IMG, planes.size() > 1 ? 3 : 2, axes, &status);
    for (size_t p = 0; p < planes.size(); ++p) {
        // The library's call takes a pointer to non-const data, so each plane is copied before it
        // is handed over.
        std::vector<uint16_t> copy(planes[p], planes[p] + n);
        // FITS elements are counted from 1. With 4000 x 3000 samples the second plane starts at
        // element 12000001.
        fits_write_img(f, TUSHORT, 1 + LONGLONG(p) * n, n, copy.data(), &status);
    }
    // Closing has a status of its own, so it runs after an earlier error too and does not hide
    // which one came first.
    int closeStatus = 0;
    if (f)
        fits_close_file(f, &closeStatus);
    // The rename is tried only when writing and closing both succeeded. On failure the temporary
    // file is removed and a message with the path is returned; an empty string means success.
    if (status || closeStatus || std::rename(temp.c_str(), path.c_str()) != 0) {
        char text[FLEN_STATUS] = "";
        fits_get_errstatus(status ? status : closeStatus, text);
        std::remove(temp.c_str());
        return path + ": " + (status || closeStatus ? text : "rename failed");
    }
    return {};
}

std::string FileName(int f)
{
    // Frame 7 becomes frame_007.fits. The files, the truth lines and the trails all take their
    // names from here and so agree.
    char name[32];
    std::snprintf(name, sizeof name, "frame_%03d.fits", f);
    return name;
}

} // namespace

std::string PipelineFrames::ListPath(const std::string& dir)
{
    return dir + "/frames.txt";
}

std::string PipelineFrames::TruthPath(const std::string& listPath)
{
    // Only a dot after the last slash counts as the start of an extension: /a/frames.txt gives
    // /a/frames.truth, while /a.b/frames keeps its folder and gives /a.b/frames.truth.
    const size_t slash = listPath.find_last_of('/');
    const size_t dot = listPath.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? listPath.substr(0, dot)
                                 : listPath;
    return stem + ".truth";
}

// Decides everything random about the sky and the sensor apart from the frames' noise; the writing
// methods are const and only read it, which lets WriteFrame run in several threads. The generators
// have fixed seeds, so the same arguments give the same frames. One more draw from rng would
// change everything drawn after it, which is why later additions use generators of their own.
PipelineFrames::PipelineFrames(std::string dir, int frames, bool rgb, Kind kind)
    : dir_(std::move(dir)), frames_(frames), rgb_(rgb), kind_(kind), width_(kind == Kind::Sparse ? 1024 : 4000),
      height_(kind == Kind::Sparse ? 768 : 3000), gradient_(kind == Kind::Plain ? 0.0 : kGradient)
{
    // Zero switches an effect off: WriteFrame skips the vignetting and the glow then.
    vignetting_ = kind == Kind::Vignetted ? 0.7 : kind == Kind::VignettedMild ? 0.2 : 0.0;
    glow_ = kind == Kind::Glow ? 1500.0 : kind == Kind::GlowStrong ? 6000.0 : 0.0;
    std::mt19937_64 rng(20261213);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Peak SNR log-uniform from 5 to 500 over the sky's noise, over the
    // frame and its margin.
    const double noise = std::sqrt(kSky + kReadNoise * kReadNoise);
    const double halfW = width_ / 2, halfH = height_ / 2;
    const double area = (width_ + 2 * kMargin) * (height_ + 2 * kMargin);
    const int stars = kind_ == Kind::Sparse ? kSparseStars : kind_ == Kind::Crowded ? 5000 : kStars;
    // The star count is meant for the frame itself and is raised for the margin, to keep the
    // density. For 4000 x 3000 the area is 4200 x 3200, a factor of 1.12, so 5000 crowded stars
    // become 5600.
    const size_t count = size_t(std::lround(stars * area / (double(width_) * height_)));
    if (kind_ == Kind::Plain) {
        // At least 16 px apart.
        while (catalogue_.size() < count) {
            const double x = (unit(rng) * 2.0 - 1.0) * (halfW + kMargin);
            const double y = (unit(rng) * 2.0 - 1.0) * (halfH + kMargin);
            bool clear = true;
            for (const Star& s : catalogue_)
                clear = clear && std::hypot(s.x - x, s.y - y) >= 16.0;
            // A place too near another star is thrown away and drawn again. The peak is 5 x 100^u
            // times the noise with u from 0 to 1, hence 5 to 500.
            if (clear)
                catalogue_.push_back({x, y, noise * 5.0 * std::pow(100.0, unit(rng)), {1.0, 1.0, 1.0}});
        }
    } else {
        // Anywhere, a sixth with a companion.
        for (const FieldStar& s :
             RealisticCatalogue(uint32_t(rng()), count, halfW + kMargin, halfH + kMargin, noise, 5.0, 500.0, 1.0 / 6))
            catalogue_.push_back({s.x, s.y, s.amplitude, {1.0, 1.0, 1.0}});
    }
    // The skies with one thing more, from a generator of their own (the
    // catalogue above stays the real kind's).
    std::mt19937_64 more(20261217);
    // The forty brightest stars get spikes. The sort works on indices and leaves the catalogue in
    // its order, since spiked_ names stars by their index and WriteFrame looks them up that way.
    if (kind_ == Kind::Spikes) {
        std::vector<size_t> order(catalogue_.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return catalogue_[a].amplitude > catalogue_[b].amplitude; });
        order.resize(std::min<size_t>(order.size(), 40));
        for (size_t k : order) {
            // Made four times brighter, but held so far below 60000 that the star together with
            // 1.2 times the sky stays under it.
            catalogue_[k].amplitude = std::min(4.0 * catalogue_[k].amplitude, 60000.0 - 1.2 * kSky);
            spiked_.push_back(k);
        }
    }
    if (kind_ == Kind::Trails) {
        // Falls across the whole width of the master, in a 4000 x 3000 frame from row 2100 at the
        // left to row 1050 at the right.
        masterTrail_ = {FileName(0), 0.0, 0.7 * height_, width_ - 1.0, 0.35 * height_};
        const double dx = masterTrail_.x1 - masterTrail_.x0, dy = masterTrail_.y1 - masterTrail_.y0;
        const double len = std::hypot(dx, dy);
        for (double t = 40.0; t < len - 40.0; t += 60.0) {
            const double d = (2.0 * unit(more) - 1.0) * 8.0;
            // t runs along the trail in pixels and d across it: (-dy, dx) / len is the unit vector
            // at right angles. These stars lie up to 8 px to either side, one every 60 px.
            const double x = masterTrail_.x0 + dx * t / len - dy / len * d;
            const double y = masterTrail_.y0 + dy * t / len + dx / len * d;
            // Matched-filter SNR 50 to 400 (2.5 times the peak's for these stars).
            const double snr = 50.0 * std::pow(8.0, unit(more));
            // The catalogue counts from the frame's centre, so half the size is taken off. The
            // master is not moved, so the stars stand beside the trail there.
            catalogue_.push_back({x - halfW, y - halfH, snr * noise / 2.5, {1.0, 1.0, 1.0}});
        }
        // And on it, between those beside it: SNR 200 to 800.
        for (double t = 70.0; t < len - 40.0; t += 120.0) {
            // At most 1 px from the trail's line. Starting at 70 in steps of 120 puts these 30 px
            // from the stars beside it, which start at 40 in steps of 60.
            const double d = 2.0 * unit(more) - 1.0;
            const double x = masterTrail_.x0 + dx * t / len - dy / len * d;
            const double y = masterTrail_.y0 + dy * t / len + dx / len * d;
            const double snr = 200.0 * std::pow(4.0, unit(more));
            catalogue_.push_back({x - halfW, y - halfH, snr * noise / 2.5, {1.0, 1.0, 1.0}});
        }
    }
    // Colours from red to blue stars (a generator of their own, so the
    // frames' placements do not depend on the colour): the green plane
    // keeps the amplitude.
    std::mt19937_64 tint(20261214);
    if (rgb_)
        for (Star& s : catalogue_) {
            // At t = 0 red is 0.6 and blue 1.4, at t = 1 it is the other way round, and at t = 0.5
            // all three planes are equal.
            const double t = unit(tint);
            s.colour[0] = 0.6 + 0.8 * t;
            s.colour[2] = 1.4 - 0.8 * t;
        }
    // Hot pixels sit on the sensor: the same places in every frame.
    const int hotPixels = kind_ == Kind::Sparse ? kHotPixels / 10 : kHotPixels;
    for (int k = 0; k < hotPixels; ++k) {
        hot_.push_back({int32_t(rng() % uint64_t(width_)), int32_t(rng() % uint64_t(height_))});
        // From 2000 up to 40000, spread evenly in the logarithm.
        hotValue_.push_back(2000.0 * std::pow(20.0, unit(rng)));
    }
    for (int f = 0; f < frames_; ++f) {
        TRANS t;
        // Drawn for the master too, although it does not use them, so rng moves on by the same
        // number of draws for every frame.
        const double dx = (unit(rng) * 2.0 - 1.0) * kMaxShift, dy = (unit(rng) * 2.0 - 1.0) * kMaxShift;
        const double turn = (unit(rng) * 2.0 - 1.0) * kMaxTurn * M_PI / 180.0;
        if (f == 0)
            t.SetRotScale(0.0, 0.0, 0.0, 1.0); // the master
        else
            t.SetRotScale(dx, dy, turn, 1.0);
        truths_.push_back(t);
    }
    // A frame in the middle gets a trail: the fourth (index 3) of seven. With two or more frames
    // the index is at least 1, so it is never the master; a single frame gets none.
    trailFrame_ = frames_ > 1 ? frames_ / 2 : -1;
    if (trailFrame_ >= 0)
        trail_ = {FileName(trailFrame_), 0.0, 0.2 * height_, width_ - 1.0, 0.75 * height_};
    if (kind_ == Kind::Plain)
        return;
    // Beside bright stars: the master's brightest, and in every frame some
    // of the brightest thirty where that frame shows them.
    const size_t beside = kind_ == Kind::Sparse ? 1 : 3;
    std::vector<std::pair<int32_t, int32_t>> near;
    for (int f = 0; f < frames_; ++f) {
        std::vector<FieldStar> seen;
        for (const Star& s : catalogue_) {
            FieldStar star;
            star.x = s.x, star.y = s.y, star.amplitude = s.amplitude;
            // The star is moved to where this frame shows it, and counts only when it lies at
            // least 8 px inside the edge.
            TransApply(truths_[size_t(f)], star.x, star.y, 1);
            if (std::fabs(star.x) < halfW - 8 && std::fabs(star.y) < halfH - 8)
                seen.push_back(star);
        }
        std::sort(seen.begin(), seen.end(),
                  [](const FieldStar& a, const FieldStar& b) { return a.amplitude > b.amplitude; });
        // The master takes its 12 brightest stars (4 for the sparse kind). Every other frame takes
        // 3 (or 1) by chance out of its 30 brightest.
        if (f == 0) {
            seen.resize(std::min(seen.size(), 4 * beside));
        } else {
            seen.resize(std::min<size_t>(seen.size(), 30));
            std::shuffle(seen.begin(), seen.end(), rng);
            seen.resize(std::min(seen.size(), beside));
        }
        // Gathered for all frames before being added, because hot pixels belong to the sensor: one
        // chosen beside a star in one frame appears at the same place in the others.
        for (const auto& p : HotPixelsBeside(seen, seen.size(), halfW, halfH, uint32_t(rng())))
            near.push_back(p);
    }
    // Places outside the sensor are dropped here, before a value is drawn for them.
    for (const auto& p : near)
        if (p.first >= 0 && p.second >= 0 && p.first < width_ && p.second < height_) {
            hot_.push_back(p);
            hotValue_.push_back(2000.0 * std::pow(20.0, unit(rng)));
        }
    // Hot pixels 1.4 to 5 px (within 2 FWHM) beside master stars above SNR
    // 20 of every brightness, clear of other stars and of the frame's edge,
    // from a generator of their own (the frames above stay as they were).
    std::mt19937_64 besideRng(20261215);
    // Pointers into the catalogue, so no star may be added to it or moved in it from here on.
    std::vector<const Star*> chosen;
    for (const Star& s : catalogue_) {
        // Left out are stars within about 12 px of the edge, those whose peak and sky together
        // pass 60000, and those with an SNR below 20.
        const double x = s.x + halfW, y = s.y + halfH;
        if (x < 12 || y < 12 || x > width_ - 13 || y > height_ - 13 || s.amplitude + SkyAt(x, y) > 60000.0 ||
            Signal(x, y, s.amplitude, SkyAt(x, y)).snr < 20.0)
            continue;
        bool clear = true;
        // Any other star within 10 px rules this one out. The comparison of addresses keeps a star
        // from ruling out itself.
        for (const Star& o : catalogue_)
            clear = clear && (&o == &s || std::hypot(o.x - s.x, o.y - s.y) >= 10.0);
        if (clear)
            chosen.push_back(&s);
    }
    std::shuffle(chosen.begin(), chosen.end(), besideRng);
    // The smaller of the two sizes is taken, so the list is only cut and never filled up with null
    // pointers.
    chosen.resize(std::min<size_t>(chosen.size(), kind_ == Kind::Sparse ? kHotBesideStars / 10 : kHotBesideStars));
    for (const Star* s : chosen) {
        const double x = s->x + halfW, y = s->y + halfH;
        for (;;) {
            const double d = 1.4 + 3.6 * unit(besideRng), a = 2.0 * M_PI * unit(besideRng);
            const int32_t hx = int32_t(std::lround(x + d * std::cos(a))), hy = int32_t(std::lround(y + d * std::sin(a)));
            // Rounding to a whole pixel changes the distance, so it is measured again and the draw
            // repeated if it fell out of range. A star at (100, 100) with d = 1.4 and a = 0 gives
            // pixel (101, 100), only 1 px away. At most 5 px from a star 12 px inside the edge,
            // the pixel is always in the frame.
            const double r = std::hypot(hx - x, hy - y);
            if (r < 1.4 || r > 5.0)
                continue;
            hot_.push_back({hx, hy});
            hotValue_.push_back(2000.0 * std::pow(20.0, unit(besideRng)));
            break;
        }
    }
}

// The distance at right angles to the endless line through both ends. along, if wanted, is 0 at
// the start and 1 at the end, and outside that range beyond them. For a trail from (0, 0) to (10,
// 0) the point (5, 3) has distance 3 and along 0.5. The two ends must differ, as the length is a
// divisor.
double PipelineFrames::Trail::Distance(double x, double y, double* along) const
{
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    if (along)
        *along = ((x - x0) * dx + (y - y0) * dy) / len2;
    return std::fabs((x - x0) * dy - (y - y0) * dx) / std::sqrt(len2);
}

// Sums over the 21 x 21 pixels around the star what each adds to a matched filter's SNR and to the
// Fisher information of x and y. One over the root of the information is the smallest position
// error an unbiased fit can reach.
PipelineFrames::StarSignal PipelineFrames::Signal(double x, double y, double peak, double sky)
{
    const double noise2 = sky + kReadNoise * kReadNoise;
    const double w2 = kStarWidth * kStarWidth;
    StarSignal out;
    double snr2 = 0.0;
    const int x0 = int(std::lround(x)), y0 = int(std::lround(y));
    for (int j = y0 - 10; j <= y0 + 10; ++j)
        for (int i = x0 - 10; i <= x0 + 10; ++i) {
            const double dx = i - x, dy = j - y;
            const double v = peak * std::exp(-(dx * dx + dy * dy) / w2);
            // The star's own light adds its Poisson variance to that of the sky and the readout,
            // so the SNR of bright stars grows more slowly than their peak.
            const double var = noise2 + v;
            snr2 += v * v / var;
            // v * 2 * dx / w2 is the slope of the profile in x, for a Gaussian written as exp(-r^2
            // / w^2) without a 2 in the divisor.
            out.fisherX += std::pow(v * 2 * dx / w2, 2) / var;
            out.fisherY += std::pow(v * 2 * dy / w2, 2) / var;
        }
    out.snr = std::sqrt(snr2);
    return out;
}

// The names go into the truth file's sky line and KindNamed reads them back, so changing one makes
// files already written unreadable in this point.
const char* PipelineFrames::KindName(Kind kind)
{
    switch (kind) {
    case Kind::Plain: return "plain";
    case Kind::Sparse: return "sparse";
    case Kind::Vignetted: return "vignetted";
    case Kind::VignettedMild: return "vignetted-mild";
    case Kind::Glow: return "glow";
    case Kind::GlowStrong: return "glow-strong";
    case Kind::Spikes: return "spikes";
    case Kind::Trails: return "trails";
    case Kind::Binned: return "binned";
    case Kind::Crowded: return "crowded";
    case Kind::Real: break;
    }
    return "real";
}

// Searches the kinds listed here by their KindName. A new kind has to be put into this list as
// well, or its name is not found. On a miss kind keeps its value.
bool PipelineFrames::KindNamed(const std::string& name, Kind& kind)
{
    for (const Kind k : {Kind::Real, Kind::Plain, Kind::Sparse, Kind::Vignetted, Kind::VignettedMild, Kind::Glow,
                         Kind::GlowStrong, Kind::Spikes, Kind::Trails, Kind::Binned, Kind::Crowded})
        if (name == KindName(k)) {
            kind = k;
            return true;
        }
    return false;
}

// Gives the plain kind when the file cannot be read or has no sky line with a known name. The
// prefix is six characters long, so the name starts at the seventh.
PipelineFrames::Kind PipelineFrames::ReadKind(const std::string& truthPath)
{
    std::ifstream in(truthPath);
    std::string line;
    Kind kind = Kind::Plain;
    while (std::getline(in, line))
        if (line.rfind("# sky ", 0) == 0 && KindNamed(line.substr(6), kind))
            break;
    return kind;
}

// Unlike ReadKind, tells a file that names its sky from one that does not, where ReadKind would
// answer plain for both.
bool PipelineFrames::HasStarTruth(const std::string& truthPath)
{
    std::ifstream in(truthPath);
    std::string line;
    Kind kind = Kind::Real;
    while (std::getline(in, line))
        if (line.rfind("# sky ", 0) == 0 && KindNamed(line.substr(6), kind))
            return true;
    return false;
}

double PipelineFrames::TransmissionAt(double x, double y) const
{
    if (vignetting_ == 0.0)
        return 1.0;
    const double cx = 0.5 * (width_ - 1), cy = 0.5 * (height_ - 1);
    // Falls with the square of the distance from the centre: 1 there and 1 - vignetting_ in the
    // corners, so 0.3 for 0.7. In the middle of the left edge of a 4000 x 3000 frame it is about
    // 0.55.
    return 1.0 - vignetting_ * ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (cx * cx + cy * cy);
}

// Frames 2 and 5, counted from 0, and only in a set of six or more. WriteFrame and WriteTruth both
// ask here, so the files and their transforms agree.
bool PipelineFrames::Binned(int f) const
{
    return kind_ == Kind::Binned && frames_ >= 6 && (f == 2 || f == 5);
}

// x and y count from the frame's corner, where the glow is strongest; it has dropped to 1/e at
// kGlowReach. The gradient and the glow are dimmed together by the vignetting.
double PipelineFrames::SkyAt(double x, double y) const
{
    const double glow = glow_ > 0.0 ? glow_ * std::exp(-(x * x + y * y) / (kGlowReach * kGlowReach)) : 0.0;
    return (SkyGradient(width_, height_, kSky, gradient_, kGradientAngle).At(x, y) + glow) * TransmissionAt(x, y);
}

std::string PipelineFrames::FramePath(int f) const
{
    return dir_ + "/" + FileName(f);
}

// Renders one star field per colour plane and writes them as one file. Changes no member, so
// frames may be written at the same time.
std::string PipelineFrames::WriteFrame(int f) const
{
    // The grey frames keep the seeds they had before the colour frames came.
    const int planes = rgb_ ? 3 : 1;
    // pixels holds bare pointers to the rendered samples, so the fields are kept until the file
    // has been written.
    std::vector<std::unique_ptr<StarField>> fields;
    std::vector<const uint16_t*> pixels;
    for (int c = 0; c < planes; ++c) {
        // Each plane of each frame has its own noise seed: frame 3 in plane 2 gets 201003.
        fields.push_back(std::make_unique<StarField>(width_, height_, kSky, kReadNoise,
                                                     1000u + uint32_t(f) + 100000u * uint32_t(c)));
        StarField& field = *fields.back();
        if (vignetting_ > 0.0)
            field.Vignette(vignetting_);
        if (gradient_ > 0.0)
            field.AddSkyGradient(gradient_, kGradientAngle);
        if (glow_ > 0.0)
            field.AddCornerGlow(glow_, kGlowReach);
        const double halfW = width_ / 2, halfH = height_ / 2;
        const TRANS& t = truths_[size_t(f)];
        for (const Star& s : catalogue_) {
            FieldStar star;
            star.x = s.x, star.y = s.y;
            // The transform turns about the centre, so it is applied before the coordinates are
            // moved to the corner. Stars up to 12 px outside are still drawn, as their light
            // reaches into the frame.
            TransApply(t, star.x, star.y, 1);
            if (std::fabs(star.x) > halfW + 12 || std::fabs(star.y) > halfH + 12)
                continue;
            star.x += halfW, star.y += halfH;
            star.amplitude = s.amplitude * (rgb_ ? s.colour[c] : 1.0);
            star.width = kStarWidth;
            field.AddStar(star);
            // The arms stand where the telescope's spider puts them, turned
            // with the camera, not with the sky.
            const size_t index = size_t(&s - catalogue_.data());
            // spiked_ holds catalogue indices. The index comes from the star's address, so the
            // loop has to go by reference and not by copy.
            const auto spiked = std::find(spiked_.begin(), spiked_.end(), index);
            if (spiked != spiked_.end()) {
                // Brighter stars have longer arms: an amplitude of 30000 gives 50 px. Four arms
                // stand a quarter turn apart, and every second spiked star passes true as the last
                // argument.
                const double length = 30.0 + 40.0 * star.amplitude / 60000.0;
                for (int a = 0; a < 4; ++a)
                    field.AddSpike(star, 0.35 + a * M_PI / 2, length, 0.02, (spiked - spiked_.begin()) % 2 == 1);
            }
        }
        if (f == 0 && kind_ == Kind::Trails)
            field.AddTrail(masterTrail_.x0, masterTrail_.y0, masterTrail_.x1, masterTrail_.y1, kTrailAmplitude,
                           kTrailWidth);
        // Sensor coordinates: the frame's transform is not applied, and each colour plane gets the
        // same value.
        for (size_t k = 0; k < hot_.size(); ++k)
            field.AddHotPixel(hot_[k].first, hot_[k].second, hotValue_[k]);
        if (f == trailFrame_)
            field.AddTrail(trail_.x0, trail_.y0, trail_.x1, trail_.y1, kTrailAmplitude, kTrailWidth);
        pixels.push_back(field.Render().pixels);
    }
    if (!Binned(f))
        return WriteFits16(FramePath(f), width_, height_, pixels);
    // A camera binned 2 x 2: each pixel the mean of four.
    const int32_t w = width_ / 2, h = height_ / 2;
    // All planes get their full size first, so the pointers collected in halves stay valid.
    std::vector<std::vector<uint16_t>> binned(pixels.size(), std::vector<uint16_t>(size_t(w) * size_t(h)));
    std::vector<const uint16_t*> halves;
    for (size_t c = 0; c < pixels.size(); ++c) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint16_t* p = pixels[c] + size_t(2 * y) * size_t(width_) + size_t(2 * x);
                // Adding 2 before dividing by 4 rounds to the nearest: 10, 10, 10 and 12 have a
                // mean of 10.5 and give 11.
                binned[c][size_t(y) * size_t(w) + size_t(x)] =
                    uint16_t((uint32_t(p[0]) + p[1] + p[width_] + p[width_ + 1] + 2) / 4);
            }
        halves.push_back(binned[c].data());
    }
    return WriteFits16(FramePath(f), w, h, halves);
}

// Lists the frames in order with the first as master, the one whose transform leaves the stars in
// place. An empty string means success.
std::string PipelineFrames::WriteList() const
{
    ImageList list;
    for (int f = 0; f < frames_; ++f) {
        list.SetEntry(f, FramePath(f));
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.StackOptions = StackOptSigmaClip;
    list.SigmaKappa = 300;
    list.StackScaling = 0;
    const char* error = ExportImageList(ListPath(dir_), list, ImageListFileSettings{});
    return error ? ListPath(dir_) + ": " + error : std::string();
}

// Lines with # carry the sky and the trails for ReadKind, ReadTrail and ReadMasterTrail, while
// ReadTruth passes over them. 17 digits are enough to read back exactly the same double.
std::string PipelineFrames::WriteTruth() const
{
    const std::string path = TruthPath(ListPath(dir_));
    std::ofstream out(path, std::ios::trunc);
    out << "# frame, then A B C I J K: master to frame in pixels from the centre,\n"
           "# x' = A + B x + C y, y' = I + J x + K y\n"
           "# sky " << KindName(kind_) << "\n";
    char line[256];
    if (trailFrame_ >= 0) {
        std::snprintf(line, sizeof line, "# trail %s %.17g %.17g %.17g %.17g\n", trail_.file.c_str(), trail_.x0,
                      trail_.y0, trail_.x1, trail_.y1);
        out << line;
    }
    if (!masterTrail_.file.empty()) {
        std::snprintf(line, sizeof line, "# master-trail %s %.17g %.17g %.17g %.17g\n", masterTrail_.file.c_str(),
                      masterTrail_.x0, masterTrail_.y0, masterTrail_.x1, masterTrail_.y1);
        out << line;
    }
    for (int f = 0; f < frames_; ++f) {
        // A copy, since the change for binned frames must not reach truths_, which WriteFrame uses
        // at full size.
        TRANS t = truths_[size_t(f)];
        if (Binned(f)) {
            // A binned pixel's centre lies half a pixel into the four it
            // sums: u = (u' - 0.5) / 2 in centred pixels of each.
            t.A = (t.A - 0.5) / 2, t.B /= 2, t.C /= 2;
            // A shift of 10 becomes (10 - 0.5) / 2 = 4.75 and a factor of 1 becomes 0.5.
            t.I = (t.I - 0.5) / 2, t.J /= 2, t.K /= 2;
        }
        std::snprintf(line, sizeof line, "%s %.17g %.17g %.17g %.17g %.17g %.17g\n", FileName(f).c_str(), t.A, t.B,
                      t.C, t.I, t.J, t.K);
        out << line;
    }
    // Closed before the test, so a failure while the last lines are flushed is noticed too.
    out.close();
    return out ? std::string() : path + ": cannot be written";
}

// Makes the folder, then the frames, the list and last the truth. It stops at the first failing
// step, so a list or truth is written only after every frame succeeded. An empty string means
// success.
std::string PipelineFrames::Generate()
{
    // The folder first: rendering the frames takes a while.
    std::error_code made;
    std::filesystem::create_directories(dir_, made);
    if (made)
        return dir_ + ": " + made.message();
    // One slot per frame, so no two threads write the same string and no lock is needed.
    std::vector<std::string> errors(static_cast<size_t>(frames_));
    // Each frame has its own seed, so the files do not depend on the order.
    // A colour frame renders three planes at once: fewer frames at a time.
    const int threads = rgb_ ? std::min(4, omp_get_max_threads()) : omp_get_max_threads();
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (int f = 0; f < frames_; ++f)
        errors[size_t(f)] = WriteFrame(f);
    // The errors are read in the order of the frames, so the same failure is reported whichever
    // thread met it first.
    for (const std::string& e : errors)
        if (!e.empty())
            return e;
    std::string e = WriteList();
    return e.empty() ? WriteTruth() : e;
}

// Adds to out without clearing it. A line that does not parse ends the reading with false and
// leaves the lines before it in out.
bool PipelineFrames::ReadTruth(const std::string& path, std::vector<PipelineTruth>& out)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        PipelineTruth t;
        t.trans.order = 1;
        // Fields are separated by blanks, so a file name must not contain one.
        if (!(fields >> t.file >> t.trans.A >> t.trans.B >> t.trans.C >> t.trans.I >> t.trans.J >> t.trans.K))
            return false;
        out.push_back(t);
    }
    return !out.empty();
}

namespace {

// The key must stand at the very start of a line and includes its closing blank, so the values
// follow directly. The first matching line decides, and false means that it is missing or
// incomplete.
bool ReadTrailLine(const std::string& truthPath, const std::string& key, PipelineFrames::Trail& out)
{
    std::ifstream in(truthPath);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) {
            std::istringstream fields(line.substr(key.size()));
            return bool(fields >> out.file >> out.x0 >> out.y0 >> out.x1 >> out.y1);
        }
    return false;
}

} // namespace

bool PipelineFrames::ReadTrail(const std::string& truthPath, Trail& out)
{
    return ReadTrailLine(truthPath, "# trail ", out);
}

// WriteTruth writes this line only for the trails kind, so false is the normal answer for the
// others.
bool PipelineFrames::ReadMasterTrail(const std::string& truthPath, Trail& out)
{
    return ReadTrailLine(truthPath, "# master-trail ", out);
}

// The catalogue's places hold for the master because its transform changes nothing. The 12 px
// border is the one WriteFrame draws with, so stars just outside are listed too. The coordinates
// count from the corner, and the amplitude is dimmed by the vignetting but not tinted.
std::vector<PipelineFrames::MasterStar> PipelineFrames::MasterStars() const
{
    std::vector<MasterStar> out;
    for (const Star& s : catalogue_)
        if (std::fabs(s.x) <= width_ / 2 + 12 && std::fabs(s.y) <= height_ / 2 + 12)
            out.push_back({s.x + width_ / 2, s.y + height_ / 2,
                           s.amplitude * TransmissionAt(s.x + width_ / 2, s.y + height_ / 2)});
    return out;
}
