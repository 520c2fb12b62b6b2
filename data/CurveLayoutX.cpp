// Curve layout of a stored data set: defaults, switches and the owned
// data-label block.
#include "data/CurveLayoutX.h"

// Resets, copies and switches a curve layout together with the label block it owns. The base class
// knows nothing of that block, so Init and Assign treat it in a separate step after the plain
// fields.
void CurveLayoutX::Init()
{
    CurveLayout::Init();
    Release();
}

void CurveLayoutX::Assign(const CurveLayoutX& other)
{
    if (&other == this)
        return;
    static_cast<CurveLayout&>(*this) = other;
    SetDataLabelParams(other.dataLabels_.get());
}

void CurveLayoutX::SetDataLabelParams(const DataLabelParams* params)
{
    if (params) {
        SetDataLabelBlock(dataLabels_, *params);
    } else if (dataLabels_) {
        dataLabels_->Show(false);
    }
}

namespace {

// The sign holds the visibility and the magnitude the setting: density -30 switched on gives 30,
// and symbol 0 switched off gives -4.
int16_t Switched(int16_t v, int16_t whenZero, bool on)
{
    int16_t m = v < 0 ? static_cast<int16_t>(-v) : v;
    if (m == 0)
        m = whenZero;
    return on ? m : static_cast<int16_t>(-m);
}

}  // namespace

void CurveLayoutX::ShowLine(bool on)
{
    line.density = Switched(line.density, 30, on);
}

void CurveLayoutX::ShowSymbols(bool on)
{
    symbol = Switched(symbol, 4, on);
}

void CurveLayoutX::ShowDataLabels(bool on)
{
    ShowDataLabelBlock(dataLabels_, on);
}
