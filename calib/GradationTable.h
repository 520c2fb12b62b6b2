// The gradation table of an image view with the parameters it was built
// from, so that a redraw rebuilds it only when one of them changed: 65536
// entries for the image, 256 (8-bit input levels) for the settings dialog's
// drawing of the transfer function.
#pragma once

#include <cstdint>
#include <vector>

struct ImageViewParams;

class GradationTable {
public:
    // Brings the 65536-entry table up to date; true when a table exists
    // (false for linear parameters, which need none).
    bool Update(const ImageViewParams* params);
    // The same with 256 entries.
    bool Update8(const ImageViewParams* params);

    bool HasTable() const { return !table_.empty(); }
    const uint16_t* Data() const { return table_.empty() ? nullptr : table_.data(); }
    uint16_t* Data() { return table_.empty() ? nullptr : table_.data(); }
    uint32_t Size() const { return uint32_t(table_.size()); }

    // The key: the parameters the table reflects.
    double gamma = 1.0;
    int32_t black = 0;
    int32_t white = 0;
    int16_t edge = 0;
    uint16_t type = 1;

private:
    bool UpdateN(const ImageViewParams* params, int bits);
    void ClearKey();

    std::vector<uint16_t> table_;
    // The table holds a free curve, whatever the key says.
    bool curve_ = false;
};
