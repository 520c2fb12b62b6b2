// One correction value per image row or column, measured against a smooth
// master: the mean ratio image / master of a flat (a relative sensitivity)
// or the mean difference image - master of a dark (an excess), gathered per
// colour plane, normalised, and applied to the master.
#pragma once

#include <cstdint>
#include <vector>

class Arry;
struct ChannelSelection;

// A rectangle of a packed image: columns x0 .. x0 + w - 1, rows y0 ..
// y0 + h - 1.
struct StripeArea {
    uint32_t x0 = 0, y0 = 0, w = 0, h = 0;
};

class StripeTable {
public:
    // n entries (rows or columns of the analysed image) of a flat or a dark.
    StripeTable(uint32_t n, bool flat);

    uint32_t Size() const { return uint32_t(entries_.size()); }
    bool IsFlat() const { return flat_; }

    // Adds the pixels of z (the analysed image) whose weight is at least
    // weightLimit and, per plane of planes, whose value is at most limit:
    // z / m as a ratio (flat) or z - m (dark), m read at the same position of
    // the master area. rows: the entry is the row, else the column.
    void Gather(const Arry& z, const Arry& master, const StripeArea& area, bool rows, const bool planes[3],
                uint16_t limit, uint16_t weightLimit);

    // Flat: the means, each plane group divided by its mean factor (in
    // mode 0 every analysis plane alone, else all analysis planes at once).
    void Normalise(const ChannelSelection& sel);
    // The mean of the entries' means over the planes of the group (the
    // analysis plane `plane` in mode 0, all analysis planes else); false when
    // no entry has data.
    bool MeanFactor(const ChannelSelection& sel, int plane, double& mean) const;
    // Dark: the means, truncated towards zero; offset is lowered to the
    // smallest mean of the analysis planes when that is below it.
    void NormaliseDark(const ChannelSelection& sel, int32_t& offset);

    // Applies the values of planes to the master over `along` (the extent of
    // the stripes: columns of a row table, rows of a column table) and the
    // stripes from `first` on: flat trunc(min(65535, m x factor)) in single
    // precision, dark clamp(m + mean, 0, 65535). Entries without data leave
    // their stripe.
    void Apply(Arry& master, bool rows, uint32_t first, uint32_t alongStart, uint32_t alongCount,
               const bool planes[3]) const;

    bool HasData(uint32_t i, int c) const { return entries_[i].count[c] > 0; }
    double Value(uint32_t i, int c) const;

private:
    struct Entry {
        float ratio[3] = {0, 0, 0};    // flat: sum of ratios, then the factor
        int64_t diff[3] = {0, 0, 0};   // dark: sum of differences, then the mean
        uint32_t count[3] = {0, 0, 0};
    };
    bool flat_;
    std::vector<Entry> entries_;
};
