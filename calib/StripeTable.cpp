// Row and column stripe values (see StripeTable.h). The dark sums are 64-bit,
// so rows of any length add up without overflow.
#include "calib/StripeTable.h"

#include "base/Arry.h"
#include "calib/FitSamples.h"
#include "calib/PackedBits.h"
#include "calib/PackedGrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Stripe values pass through three steps on one table of entries: Gather adds up ratios or
// differences with their counts, Normalise or NormaliseDark turns the sums into factors or means
// in place, and Apply changes the master with them. The order matters, because the steps share the
// same ratio and diff fields, whose meaning changes from sum to final value. Counts are kept per
// entry and colour plane, and a count of 0 marks a plane without data, which the later steps pass
// over. The flat or dark kind is fixed here and decides which of the two fields is used.
StripeTable::StripeTable(uint32_t n, bool flat) : flat_(flat), entries_(n) {}

void StripeTable::Gather(const Arry& z, const Arry& master, const StripeArea& area, bool rows, const bool planes[3],
                         uint16_t limit, uint16_t weightLimit)
{
    const PackedGrid zg(z), mg(master);
    if (!zg.base || !mg.base)
        return;
    // The loops cover the overlap of z and the area, while the master is read at area.x0 + x and
    // area.y0 + y, so the area has to lie inside the master. Entries are indexed without a check:
    // the table needs at least h of them for rows and w for columns.
    const uint32_t w = std::min(zg.width, area.w), h = std::min(zg.height, area.h);
    const bool flat = flat_;
    // One column of pixels into the entries (the column's own, or one per row).
    auto column = [&](uint32_t x, Entry* byRow, Entry* own) {
        for (uint32_t y = 0; y < h; ++y) {
            const uint64_t zb = LoadBits(zg.At(x, y));
            if (Field(zb, 3) < weightLimit)
                continue;
            const uint64_t mb = LoadBits(mg.At(area.x0 + x, area.y0 + y));
            Entry& e = own ? *own : byRow[y];
            for (int c = 0; c < 3; ++c) {
                if (!planes[c])
                    continue;
                const uint32_t v = Field(zb, c);
                if (v > limit)
                    continue;
                // A master value of 0 counts as 1, which avoids a division by zero: 500 over 0
                // adds 500. The dark difference is signed, so 90 against 100 adds -10.
                if (flat)
                    e.ratio[c] += float(v) / float(std::max<uint32_t>(1, Field(mb, c)));
                else
                    e.diff[c] += int64_t(v) - int64_t(Field(mb, c));
                ++e.count[c];
            }
        }
    };
    const bool big = uint64_t(w) * h >= 200000;
    if (!rows) {
        // Every column its own entry: the columns spread over the cores.
#pragma omp parallel for schedule(static) if (big)
        for (int64_t x = 0; x < int64_t(w); ++x)
            column(uint32_t(x), nullptr, &entries_[size_t(x)]);
    } else if (flat || !big) {
        // The ratios of a row are added in column order.
        for (uint32_t x = 0; x < w; ++x)
            column(x, entries_.data(), nullptr);
    } else {
        // Integer sums do not depend on their order: one table per thread.
#pragma omp parallel
        {
            // Different columns add to the same row entry, so each thread sums into a private
            // table and the critical block merges these one at a time.
            std::vector<Entry> part(entries_.size());
#pragma omp for schedule(static)
            for (int64_t x = 0; x < int64_t(w); ++x)
                column(uint32_t(x), part.data(), nullptr);
#pragma omp critical
            for (size_t i = 0; i < part.size(); ++i)
                for (int c = 0; c < 3; ++c) {
                    entries_[i].diff[c] += part[i].diff[c];
                    entries_[i].count[c] += part[i].count[c];
                }
        }
    }
}

// Takes ratio as a mean, so the division by the counts has to come first. An entry weighs the same
// however many pixels it holds, and mean stays untouched when the result is false.
bool StripeTable::MeanFactor(const ChannelSelection& sel, int plane, double& mean) const
{
    double sum = 0.0;
    uint64_t n = 0;
    for (const Entry& e : entries_)
        for (int c = 0; c < 3; ++c) {
            const bool inGroup = sel.mode == 0 ? c == plane : sel.analysis[c] != 0;
            if (inGroup && e.count[c] > 0) {
                sum += e.ratio[c];
                ++n;
            }
        }
    if (n == 0)
        return false;
    mean = sum / double(n);
    return true;
}

// To be called once after gathering, since a second call would divide by the counts again. Means
// of 1.8 and 2.2 give mu = 2 and become 0.9 and 1.1, so the factors of a group average 1.
void StripeTable::Normalise(const ChannelSelection& sel)
{
    for (Entry& e : entries_)
        for (int c = 0; c < 3; ++c)
            if (e.count[c] > 1)
                e.ratio[c] /= float(e.count[c]);
    for (int plane = 0; plane < 3; ++plane) {
        if (sel.mode == 0 && !sel.analysis[plane])
            continue;
        double mu = 0.0;
        // A group without data or with mean 0 cannot be scaled and keeps its plain means.
        if (!MeanFactor(sel, plane, mu) || mu == 0.0) {
            if (sel.mode == 0)
                continue;
            return;
        }
        for (Entry& e : entries_)
            for (int c = 0; c < 3; ++c) {
                const bool inGroup = sel.mode == 0 ? c == plane : sel.analysis[c] != 0;
                if (inGroup && e.count[c] > 0)
                    e.ratio[c] = float(e.ratio[c] / mu);
            }
        if (sel.mode != 0)
            return;
    }
}

void StripeTable::NormaliseDark(const ChannelSelection& sel, int32_t& offset)
{
    for (Entry& e : entries_)
        for (int c = 0; c < 3; ++c) {
            // Integer division drops the fraction: a sum of -7 over 2 pixels gives -3. The
            // comparison with offset needs this mean, not the sum.
            if (e.count[c] > 1)
                e.diff[c] /= int64_t(e.count[c]);
            if (e.count[c] > 0 && sel.analysis[c] && e.diff[c] < offset)
                offset = int32_t(std::max<int64_t>(e.diff[c], -65535));
        }
}

double StripeTable::Value(uint32_t i, int c) const
{
    return flat_ ? double(entries_[i].ratio[c]) : double(entries_[i].diff[c]);
}

void StripeTable::Apply(Arry& master, bool rows, uint32_t first, uint32_t alongStart, uint32_t alongCount,
                        const bool planes[3]) const
{
    const PackedGrid mg(master);
    if (!mg.base)
        return;
    const uint32_t across = rows ? mg.height : mg.width, along = rows ? mg.width : mg.height;
    // Formed in 64 bits so that a large first cannot wrap; stripes beyond the master's edge are
    // cut off.
    const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(first) + entries_.size(), across));
    const uint32_t a1 = uint32_t(std::min<uint64_t>(uint64_t(alongStart) + alongCount, along));
    // Also keeps the unsigned differences x1 - x0 and y1 - y0 below from wrapping.
    if (first >= end || alongStart >= a1)
        return;
    // Columns outer and rows inner, the order of the pixels in memory.
    const uint32_t x0 = rows ? alongStart : first, x1 = rows ? a1 : end;
    const uint32_t y0 = rows ? first : alongStart, y1 = rows ? end : a1;
#pragma omp parallel for schedule(static) if (uint64_t(x1 - x0) * (y1 - y0) >= 200000)
    for (int64_t xi = x0; xi < int64_t(x1); ++xi) {
        const uint32_t x = uint32_t(xi);
        for (uint32_t y = y0; y < y1; ++y) {
            const Entry& e = entries_[(rows ? y : x) - first];
            uint8_t* p = mg.At(x, y);
            uint64_t bits = LoadBits(p);
            for (int c = 0; c < 3; ++c) {
                if (!planes[c] || e.count[c] == 0)
                    continue;
                // The flat product is capped before its conversion, so it fits the integer; 1001 x
                // 0.5 gives 500. The dark sum may be negative and is therefore clamped as a signed
                // 64-bit value.
                const uint32_t m = Field(bits, c);
                uint32_t v;
                if (flat_)
                    v = uint32_t(std::trunc(std::min(65535.0f, float(m) * e.ratio[c])));
                else
                    v = uint32_t(std::clamp<int64_t>(int64_t(m) + e.diff[c], 0, 65535));
                bits = WithField(bits, c, v);
            }
            StoreBits(p, bits);
        }
    }
}
