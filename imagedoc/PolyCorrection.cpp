// The synthetic master of the surface correction (see PolyCorrection.h):
// the surface of the fit written through the area that was analysed (or
// extrapolated over the whole image), scaled to a flat or clamped to a dark,
// with the stripe values of rows and columns folded in.
#include "imagedoc/PolyCorrection.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "base/RadialPolynomial.h"
#include "base/TileGrid.h"
#include "calib/PackedBits.h"
#include "calib/PackedGrid.h"
#include "calib/PolySurface.h"
#include "calib/StripeTable.h"
#include "calib/TiledPolySurface.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// Turns a set of options and a computed image into a synthetic flat or dark. The options are
// checked and the colour planes chosen first; the builder then fits a surface to the analysed
// area, writes it into a master of the whole image's size, measures row and column stripes against
// that surface, folds them in and describes the result as text. The master under construction is
// shared by these steps, so their order matters: stripes can only be gathered once the surface of
// their planes is in it. Pixels are packed 64-bit values held in arrays of doubles, and the
// helpers change single colour fields inside them.
uint16_t PolyCorrOptions::Limit16() const
{
    // Clamping comes before the cast because a double outside the 16-bit range has no defined
    // conversion. The default limit 256.0 gives 65536 and ends as 65535; 0.5 gives 128.
    return uint16_t(std::floor(std::clamp(limit * 256.0, 0.0, 65535.0)));
}

// Both section bits are set or cleared together and the all-planes bit follows the plane count;
// the other bits of the mask pass through unchanged.
uint32_t PolyCorrEnableMask(uint32_t mask, bool hasSection, int analysisPlanes)
{
    const uint32_t section = PolyCorrFlags::kKeepWhole | PolyCorrFlags::kExtend;
    mask = hasSection ? (mask | section) : (mask & ~section);
    return analysisPlanes < 3 ? (mask | PolyCorrFlags::kAllPlanes) : (mask & ~PolyCorrFlags::kAllPlanes);
}

// Mode 0 fits each plane by itself, 1 fits the planes together and -1 fits their minimum. Analysed
// and corrected planes start out equal and differ only when combining with all planes.
ChannelSelection PolyChannelSelection(uint32_t viewFlags, uint32_t checkBits)
{
    ChannelSelection sel;
    for (int c = 0; c < 3; ++c)
        sel.analysis[c] = sel.corrected[c] = (viewFlags & (0x04u << c)) ? 1 : 0;
    const bool combine = checkBits & PolyCorrFlags::kCombine;
    const bool all = checkBits & PolyCorrFlags::kAllPlanes;
    if (combine && all)
        sel.corrected[0] = sel.corrected[1] = sel.corrected[2] = 1;
    sel.mode = 0;
    // Combining a single plane with itself changes nothing, so that case stays in mode 0 unless
    // its surface must also go to the other planes.
    if (combine && (sel.AnalysisCount() != 1 || all))
        sel.mode = (checkBits & PolyCorrFlags::kWhiteShare) ? -1 : 1;
    return sel;
}

namespace {

// Derives margin and step from the tile size with integer division: a tile of 64 gets a margin of
// 8 and an advance of 40, so neighbours overlap by 24. Both axes are then fitted to their own
// extent.
void FitTileAxes(TileGrid& grid, uint32_t tile, uint32_t e0, uint32_t e1)
{
    for (TileAxis* ax : {&grid.x, &grid.y}) {
        ax->nominal = tile;
        ax->margin = tile / 8;
        ax->advance = tile - 3 * (tile / 8);
    }
    grid.x.Fit(e0);
    grid.y.Fit(e1);
}

} // namespace

PolyCorrCheck CheckPolyCorrOptions(const PolyCorrOptions& o, const uint32_t* extents)
{
    PolyCorrCheck c;
    // Radial fits of order 1 and up are settled here and skip the tile checks, since they cannot
    // be combined with tiles. A radial box with order 0 falls through and is treated as an
    // ordinary polynomial.
    if (o.Has(PolyCorrFlags::kRadial) && o.order >= 1) {
        if (o.order == 1)
            c.text = "Radial-symmetrische Polynome müssen von mindestens zweiter Ordnung sein!";
        else if (o.tile > 0)
            c.text = "Radial-symmetrische Polynome können nicht abschittsweise berechnet werden!";
        return c;
    }
    if (o.order < 0 && !o.Stripes()) {
        c.text = "Es wurde keine der Korrekturfunktionen ausgewählt!";
        return c;
    }
    if (o.tile > 0 && o.order >= 0 && extents) {
        TileGrid grid;
        FitTileAxes(grid, uint32_t(o.tile), extents[0], extents[1]);
        // The part of a tile inside its margins must be wider than the order. With nominal 16 and
        // margin 2 the inner width is 12, so order 11 passes and order 12 is refused.
        for (const TileAxis* ax : {&grid.x, &grid.y})
            if (int64_t(ax->nominal) - 2 * int64_t(ax->margin) <= o.order) {
                c.text = "Die innere Kachelgröße muss die Polynomordnung übertreffen!";
                return c;
            }
        // Estimates the tile count from the step of five eighths; the lower bound of 1 avoids a
        // division by zero for a tile of 1. For 4000 x 4000 pixels and tile 64 the step is 40,
        // giving exactly 10000 tiles and no question yet.
        const uint64_t n = std::max<uint32_t>(1, uint32_t(5 * o.tile) / 8);
        if ((extents[0] / n) * (extents[1] / n) > 10000) {
            c.text = "Achtung: Große Kachelzahlen führen zu sehr langen Berechnungsdauern!\nTrotzdem fortsetzen?";
            c.question = true;
        }
    }
    return c;
}

namespace {

void AppendF(std::string& s, const char* fmt, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    s += buf;
}

// The value is narrowed to int because the formats use %d, which would not match a 64-bit
// argument.
void AppendI(std::string& s, const char* fmt, int64_t v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, int(v));
    s += buf;
}

void FillGrey(const PackedGrid& m, uint32_t v)
{
    const dRGB16Pixel p(static_cast<uint16_t>(v), static_cast<uint16_t>(v), static_cast<uint16_t>(v));
    const uint64_t bits = p.Bits();
#pragma omp parallel for schedule(static) if (uint64_t(m.width) * m.height >= 200000)
    // Each column is written by one thread only, so the parallel loop needs no locking.
    for (int64_t x = 0; x < int64_t(m.width); ++x)
        for (uint32_t y = 0; y < m.height; ++y)
            StoreBits(m.At(uint32_t(x), y), bits);
}

// The surface values at the pixels of the area of the master written to,
// column after column.
struct Surface {
    std::vector<double> v;
    uint32_t h = 0;
    // The index is computed in 64 bits so that large images do not overflow it. With h = 100,
    // pixel (2, 5) is element 205.
    double At(uint32_t x, uint32_t y) const { return v[uint64_t(x) * h + y]; }
};

Surface Evaluate(const Arry& x, const Arry& y, const Arry& coeffs, double fill, bool radial)
{
    Surface s;
    s.h = y.GetDimSize(0);
    EvalSurfaceColumns(x, y, coeffs, fill, radial, s.v);
    return s;
}

// Writes value(x, y) (already clamped) into the planes of the area.
template <class F>
void WritePlanes(const PackedGrid& m, const StripeArea& a, const bool planes[3], F value)
{
#pragma omp parallel for schedule(static) if (uint64_t(a.w) * a.h >= 200000)
    // Columns are shared out among threads, so value is called concurrently and must only read
    // what it captures.
    for (int64_t xi = 0; xi < int64_t(a.w); ++xi)
        for (uint32_t y = 0; y < a.h; ++y) {
            const uint32_t x = uint32_t(xi);
            uint8_t* p = m.At(a.x0 + x, a.y0 + y);
            // The pixel is read, changed and stored back so that planes not selected keep what an
            // earlier pass wrote.
            uint64_t bits = LoadBits(p);
            const uint32_t v = value(x, y);
            for (int c = 0; c < 3; ++c)
                if (planes[c])
                    bits = WithField(bits, c, v);
            StoreBits(p, bits);
        }
}

void SetPlanes(bool out[3], const uint8_t in[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = in[c] != 0;
}

} // namespace

// Needs out.master set. On a failure before the master is initialised it is left as it was, so the
// caller must test the returned text before using it.
const char* BuildPolyMaster(const Arry& image, const PolyMasterSetup& setup, PolyMaster& out, ProgressInfo* progress)
{
    const PolyCorrOptions& o = setup.options;
    const ChannelSelection& sel = setup.sel;
    const PackedGrid full(image);
    if (!full.base || !out.master)
        return kRadialFitFailed;

    // Z: the analysed part of the image.
    Arry z;
    // Shares the pixels; narrowing z below only restricts this view to the section and leaves the
    // caller's image whole.
    z.Assign(image, ArryCopyMode::Share);
    StripeArea zArea{0, 0, full.width, full.height};
    const bool kept = setup.keptSection != nullptr;
    if (kept) {
        z.NarrowDims(setup.keptSection);
        const PackedGrid zg(z);
        zArea = StripeArea{std::min(setup.keptSection[0].start, full.width),
                           std::min(setup.keptSection[1].start, full.height), zg.width, zg.height};
    }
    const uint32_t e0 = zArea.w, e1 = zArea.h;
    if (e0 == 0 || e1 == 0)
        return kRadialFitFailed;
    const uint16_t limit = o.Limit16();
    const uint16_t weightLimit = uint16_t(std::clamp(o.weightLimit, 0, 65535));
    const bool tiled = o.Tiled(), radial = o.Radial();
    const bool extend = kept && o.Has(PolyCorrFlags::kExtend);
    // Kept at 1 or more because it serves as a divisor below.
    const int analysed = std::max(1, sel.AnalysisCount());

    // The fit.
    Arry coeffs[3], fitX, fitY, tiles;
    TileFitParams tp;
    TileGrid tileGeometry;
    if (tiled) {
        tp.Set(o.order, uint32_t(o.tile), setup.flat);
        // Recomputed here only for the parameter text; the tiled fit gets its sizes through tp.
        FitTileAxes(tileGeometry, uint32_t(o.tile), e0, e1);
        if (const char* err = FitTiledPolynomial(fitX, fitY, z, tp, tiles, sel, limit, weightLimit, progress))
            return err;
    } else {
        SetFitAxes(fitX, fitY, e0, e1);
        if (o.order >= 0 && radial) {
            const int32_t ext[2] = {int32_t(e0), int32_t(e1)};
            Arry samples;
            samples.InitN(ArryElemType::Double, 2, ext);
            const PackedGrid sg(samples), zg(z);
            for (int plane = 0; plane < 3; ++plane) {
#pragma omp parallel for schedule(static) if (uint64_t(e0) * e1 >= 200000)
                // The samples are filled again for each plane because preparing them replaces the
                // packed pixels with the values to fit.
                for (int64_t x = 0; x < int64_t(e0); ++x)
                    for (uint32_t y = 0; y < e1; ++y)
                        StoreBits(sg.At(uint32_t(x), y), LoadBits(zg.At(uint32_t(x), y)));
                // A plane without usable samples is skipped and its coefficients stay empty, which
                // the parameter text tests later.
                if (PrepareFitSamples(samples, plane, sel, limit, weightLimit) < 0)
                    continue;
                if (const char* err = FitRadialPolynomial(fitX, fitY, samples, coeffs[sel.mode == 0 ? plane : 0],
                                                          o.order, limit, progress))
                    return err;
                // A combined fit yields one surface, stored in slot 0, so the remaining planes are
                // not fitted.
                if (sel.mode != 0)
                    break;
            }
        } else if (o.order >= 0) {
            if (const char* err = FitGlobalPolynomial(fitX, fitY, z, o.order, coeffs, sel, limit, weightLimit))
                return err;
        }
    }

    // The master and the area its surface goes to.
    Arry& m = *out.master;
    const int32_t ext[2] = {int32_t(full.width), int32_t(full.height)};
    m.InitN(ArryElemType::Double, 2, ext);
    const PackedGrid mg(m);
    Arry evalX, evalY;
    evalX.Assign(fitX, ArryCopyMode::Share);
    evalY.Assign(fitY, ArryCopyMode::Share);
    StripeArea area = zArea;
    // The extended axes are deep copies, so fitX and fitY still describe the analysed area, where
    // the flat takes its extremes. Tiles have no values outside that area and are not extended.
    if (extend && !tiled) {
        Arry ex, ey;
        ex.AssignCopy(fitX, 0);
        ey.AssignCopy(fitY, 0);
        ExtendFitAxis(ex, zArea.x0, e0, full.width);
        ExtendFitAxis(ey, zArea.y0, e1, full.height);
        evalX.Assign(ex, ArryCopyMode::Share);
        evalY.Assign(ey, ArryCopyMode::Share);
        area = StripeArea{0, 0, full.width, full.height};
    }
    // One entry per row or column of the analysed area. A null pointer means that direction is
    // switched off, which the loops below test.
    std::unique_ptr<StripeTable> rows, cols;
    if (o.Has(PolyCorrFlags::kRowStripes))
        rows = std::make_unique<StripeTable>(e1, setup.flat);
    if (o.Has(PolyCorrFlags::kColumnStripes))
        cols = std::make_unique<StripeTable>(e0, setup.flat);
    // Compares the analysed pixels with the surface already in m, so it must run after the planes
    // concerned have been written.
    auto gather = [&](const bool planes[3]) {
        for (StripeTable* t : {rows.get(), cols.get()})
            if (t)
                t->Gather(z, m, zArea, t == rows.get(), planes, limit, weightLimit);
    };
    bool analysisPlanes[3], correctedPlanes[3];
    SetPlanes(analysisPlanes, sel.analysis);
    SetPlanes(correctedPlanes, sel.corrected);
    const bool* applyPlanes = sel.mode == 0 ? analysisPlanes : correctedPlanes;
    const PackedGrid sg(tiles);
    auto tileValue = [&](uint32_t x, uint32_t y, int c) { return Field(LoadBits(sg.At(x, y)), c); };

    if (setup.flat) {
        // In mode 1 the scale is shared among the analysed planes: with three planes the highest
        // surface value becomes 21845 instead of 65535.
        double a = 65535.0 / (sel.mode > 0 ? analysed : 1);
        Surface surfaces[3];
        double lo = 0.0, hi = 0.0;
        if (tiled) {
            lo = tp.smallest;
            hi = tp.largest;
        } else {
            // The extremes are taken over all fitted planes together, so one scale serves them and
            // their ratios survive. The flag seeds both from the first value; starting at 0 would
            // keep lo at 0 for a positive surface.
            bool any = false;
            for (int p = 0; p < 3; ++p) {
                if (sel.mode == 0 ? !sel.analysis[p] : p > 0)
                    continue;
                surfaces[p] = Evaluate(fitX, fitY, coeffs[p], 1.0, radial);
                for (double v : surfaces[p].v) {
                    lo = any ? std::min(lo, v) : v;
                    hi = any ? std::max(hi, v) : v;
                    any = true;
                }
            }
        }
        // A surface that is nowhere positive is left unscaled, which avoids dividing by zero or
        // turning its sign.
        if (hi > 0.0)
            a /= hi;
        // A sixteenth leaves headroom for the stripe factors: the peak of a separate fit then lies
        // at 4095 instead of at the 16-bit maximum.
        if (o.Stripes())
            a *= 0.0625;
        // The lower bound of 1 keeps zero out of the surface of a flat, which acts as a divisor.
        auto scaled = [a](double v) { return uint32_t(std::floor(std::min(65535.0, std::max(1.0, v * a)))); };
        // Pixels outside the analysed area and planes not corrected keep this lowest surface
        // value.
        FillGrey(mg, scaled(lo));
        for (int p = 0; p < 3; ++p) {
            if (sel.mode == 0 ? !sel.analysis[p] : p > 0)
                continue;
            bool one[3] = {false, false, false};
            one[p] = true;
            const bool* planes = sel.mode == 0 ? one : correctedPlanes;
            if (tiled) {
                const int c = sel.mode == 0 ? p : 0;
                WritePlanes(mg, zArea, planes, [&](uint32_t x, uint32_t y) { return scaled(tileValue(x, y, c)); });
            } else {
                // Over the fit's own axes the surface of the extremes serves.
                if (extend)
                    surfaces[p] = Evaluate(evalX, evalY, coeffs[p], 1.0, radial);
                // With the correction extended, this surface was evaluated anew over the whole
                // image while the scale still comes from the analysed area, so extrapolated values
                // may reach the clamps.
                const Surface& s = surfaces[p];
                WritePlanes(mg, area, planes, [&](uint32_t x, uint32_t y) { return scaled(s.At(x, y)); });
            }
            gather(sel.mode == 0 ? one : analysisPlanes);
        }
        for (StripeTable* t : {rows.get(), cols.get()})
            if (t)
                t->Normalise(sel);
        // The surface was needed only while gathering, so it is replaced by a uniform level
        // afterwards and just the stripes remain in the master.
        if (o.order >= 0 && o.Has(PolyCorrFlags::kStripesOnly) && o.Stripes())
            FillGrey(mg, 4096);
    } else {
        // Starting from zero means that nothing is subtracted where no surface is written.
        FillGrey(mg, 0);
        if (tiled)
            for (uint32_t x = 0; x < e0; ++x)
                for (uint32_t y = 0; y < e1; ++y)
                    StoreBits(mg.At(zArea.x0 + x, zArea.y0 + y), LoadBits(sg.At(x, y)));
        auto clamped = [](double v) { return v < 0.0 ? 0u : uint32_t(std::floor(std::min(65535.0, v))); };
        for (int p = 0; p < 3; ++p) {
            if (sel.mode == 0 ? !sel.analysis[p] : p > 0)
                continue;
            bool one[3] = {false, false, false};
            one[p] = true;
            if (!tiled && o.order >= 0) {
                // Works on a copy because the undivided coefficients are printed in the parameter
                // text.
                Arry c;
                c.AssignCopy(coeffs[p], 0);
                if (sel.mode > 0 && !c.IsEmpty()) {
                    double* v = reinterpret_cast<double*>(c.Data());
                    // A combined surface stands for the analysed planes together, so each gets its
                    // share: a constant of 300 over three planes becomes 100. The first two radial
                    // values are the centre and must not be divided.
                    for (uint32_t i = radial ? 2 : 0; i < c.GetDimSize(0); ++i)
                        v[i] /= analysed;
                }
                const Surface s = Evaluate(evalX, evalY, c, 0.0, radial);
                WritePlanes(mg, area, sel.mode == 0 ? one : correctedPlanes,
                            [&](uint32_t x, uint32_t y) { return clamped(s.At(x, y)); });
            }
            gather(sel.mode == 0 ? one : correctedPlanes);
        }
        for (StripeTable* t : {rows.get(), cols.get()})
            if (t)
                t->NormaliseDark(sel, out.darkOffset);
        if (o.Stripes()) {
            const bool replace = o.Has(PolyCorrFlags::kStripesOnly) || o.order < 0;
            if (replace || out.darkOffset != 0)
                for (uint32_t x = 0; x < full.width; ++x)
                    for (uint32_t y = 0; y < full.height; ++y) {
                        uint8_t* px = mg.At(x, y);
                        uint64_t bits = LoadBits(px);
                        for (int c = 0; c < 3; ++c)
                            if (correctedPlanes[c]) {
                                // The offset is zero or negative, so subtracting it raises the
                                // level and leaves room for stripes below zero. With offset -256 a
                                // surface value of 1000 becomes 1256, or 256 when the stripes
                                // replace the surface.
                                const int64_t v = (replace ? 0 : int64_t(Field(bits, c))) - out.darkOffset;
                                bits = WithField(bits, c, uint32_t(std::clamp<int64_t>(v, 0, 65535)));
                            }
                        StoreBits(px, bits);
                    }
        }
    }
    // Rows first, then columns; with the correction extended each stripe
    // reaches along the whole master.
    if (rows)
        rows->Apply(m, true, zArea.y0, extend ? 0 : zArea.x0, extend ? full.width : e0, applyPlanes);
    // A column stripe is indexed from x0 and runs along y. Even when extended, columns beside the
    // analysed area get no stripe, since the table has no entries for them.
    if (cols)
        cols->Apply(m, false, zArea.x0, extend ? 0 : zArea.y0, extend ? full.height : e1, applyPlanes);

    // The parameter text.
    std::string& t = out.params;
    t.clear();
    if (o.order >= 0)
        AppendI(t, "Poly(%d)", o.order);
    if (radial)
        t += " radial";
    if (tiled) {
        t += ", Abschnitte(";
        for (const TileAxis* ax : {&tileGeometry.x, &tileGeometry.y}) {
            if (ax == &tileGeometry.y)
                t += ")x(";
            AppendI(t, "%d, ", ax->nominal);
            AppendI(t, "%d, ", ax->margin);
            // The third number is the overlap of neighbouring tiles: nominal 64 and advance 40
            // print 24.
            AppendI(t, "%d)", int64_t(ax->nominal) - int64_t(ax->advance));
        }
    }
    if (o.limit < 254.999)
        AppendF(t, ", Intensitätslimit: <=%.3g", o.limit);
    if (o.weightLimit > 0)
        AppendI(t, ", Gewichtslimit: >=%d", o.weightLimit);
    if (!tiled && o.order >= 0) {
        // The x axis of the fit spans 2.0 and y uses the same unit per pixel. For 1000 x 500
        // pixels the spans are 2.0 and 1.0, so a centre of (1.0, 0.5) prints as (500, 250).
        const double span[2] = {2.0, 2.0 * double(e1) / double(e0)};
        const uint32_t len[2] = {e0, e1};
        for (int p = 0; p < 3; ++p) {
            if (coeffs[p].IsEmpty() || coeffs[p].GetDimSize(0) == 0)
                continue;
            t += "\r\n  P";
            if (sel.mode != 0) {
                t += radial ? "olyR: " : "oly: ";
            } else {
                if (radial)
                    t += "R";
                char head[8];
                std::snprintf(head, sizeof head, "(%c): ", "rgb"[p]);
                t += head;
            }
            const uint32_t n = coeffs[p].GetDimSize(0);
            for (uint32_t i = 0; i < n; ++i) {
                const double v = coeffs[p].GetDouble1D(i);
                if (radial && i < 2) // the centre in whole pixels, rounded
                    AppendI(t, i == 0 ? "@(%d" : ", %d) ", std::llround(v * len[i] / span[i]));
                else
                    AppendF(t, i + 1 < n ? "%.3g, " : "%.3g", v);
            }
        }
    }
    if (o.Stripes()) {
        if (o.order >= 0)
            t += ", ";
        if (o.Has(PolyCorrFlags::kRowStripes))
            t += "Hor. ";
        if (o.Has(PolyCorrFlags::kRowStripes) && o.Has(PolyCorrFlags::kColumnStripes))
            t += "+ ";
        if (o.Has(PolyCorrFlags::kColumnStripes))
            t += "Vert. ";
        t += "Streifenkorrektur";
        // Dividing by 256 gives the offset in 8-bit units, so -512 prints as -2.
        if (!setup.flat && out.darkOffset < 0)
            AppendF(t, " (Offset %.3g)", out.darkOffset / 256.0);
    }
    if (kept)
        t += o.Has(PolyCorrFlags::kExtend) ? "\r\n Ausschnitt-Korrektur auf Gesamtbild ausgedehnt."
                                           : "\r\n Nur Ausschnitt korrigiert.";
    return nullptr;
}
