// Curve layouts filled from curves.
#include "diagram/CurveLayoutOps.h"

#include <algorithm>
#include <iterator>

#include "diagram/Curve.h"

// Copies a curve's layout over an existing one while the target keeps its own mark and reserved
// values: these are saved in locals first, because the whole-struct assignment overwrites them,
// and written back afterwards. InitLayoutFromCurve runs the same copy and then adds the label
// block.
void LayoutFromCurve(CurveLayout& layout, const Curve& curve)
{
    const uint16_t mark = layout.mark;
    uint8_t reserved[sizeof layout.reserved];
    std::copy(std::begin(layout.reserved), std::end(layout.reserved), reserved);
    uint8_t colorsReserved[sizeof layout.colors.reserved];
    std::copy(std::begin(layout.colors.reserved), std::end(layout.colors.reserved), colorsReserved);
    const int32_t barsReserved = layout.bars.reserved;
    const int32_t refFlags = layout.colorRef.flags;

    static_cast<CurveLayout&>(layout) = curve.GetLayout();
    // The high 16 bits stay the target's and the low 16 come from the curve: 0x00050001 here and
    // 0x00070002 there give 0x00050002.
    layout.colorRef.flags = static_cast<int32_t>((static_cast<uint32_t>(refFlags) & 0xFFFF0000u) |
                                                 (static_cast<uint32_t>(layout.colorRef.flags) & 0xFFFFu));

    layout.mark = mark;
    std::copy(std::begin(reserved), std::end(reserved), layout.reserved);
    std::copy(std::begin(colorsReserved), std::end(colorsReserved), layout.colors.reserved);
    layout.bars.reserved = barsReserved;
}

void InitLayoutFromCurve(CurveLayoutX& layout, const Curve& curve)
{
    LayoutFromCurve(layout, curve);
    if (const DataLabelParams* p = curve.GetDataLabelParams())
        layout.SetDataLabelParams(p);
}
