// The defaults of the curve layout records and their small operations.
#include "data/CurveLayout.h"

#include "base/TextEncoding.h"

// Supplies the shared defaults of the layout records and the small changes made to them. Whether
// labels show lies in the sign of the interval, so an interval of 5 switched off becomes -5 and
// returns to 5 when switched on.
void DataLabelParams::Show(bool on)
{
    if ((interval > 0) != on)
        interval = -interval;
}

void DataLabelParams::SetFormat(const std::string& text)
{
    format = FitStoredText(text, kFormatSize - 1);
}

const LineStyle& GetDefaultLineStyle()
{
    // Built once at the first call; the reference stays valid until the program ends.
    static const LineStyle s;
    return s;
}

const Bars& GetDefaultBars()
{
    static const Bars s;
    return s;
}

const CurveColors& GetDefaultColors()
{
    static const CurveColors s;
    return s;
}

const CurveColorRef& GetDefaultColorRef()
{
    static const CurveColorRef s;
    return s;
}

const DataLabelParams& GetDefaultDataLabelParams()
{
    static const DataLabelParams s;
    return s;
}

uint16_t StoredScaleUse(uint16_t plain)
{
    // The two tables are inverses and the higher bits pass through: plain 5 is stored as 7, and
    // PlainScaleUse turns 7 back into 5.
    static constexpr uint16_t kMap[4] = {0, 3, 1, 2};
    return static_cast<uint16_t>(kMap[plain & 3] | (plain & ~3u));
}

uint16_t PlainScaleUse(uint16_t stored)
{
    static constexpr uint16_t kMap[4] = {0, 2, 3, 1};
    return static_cast<uint16_t>(kMap[stored & 3] | (stored & ~3u));
}

void ShowDataLabelBlock(std::unique_ptr<DataLabelParams>& block, bool on)
{
    if (!block) {
        // A missing block already counts as hidden, so none is made just to switch it off.
        if (!on)
            return;
        block = std::make_unique<DataLabelParams>(GetDefaultDataLabelParams());
    }
    block->Show(on);
}

void SetDataLabelBlock(std::unique_ptr<DataLabelParams>& block, const DataLabelParams& params)
{
    if (!block)
        block = std::make_unique<DataLabelParams>(params);
    else
        *block = params;
}
