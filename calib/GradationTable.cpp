// Cached gradation table: a free curve is rebuilt on every call (its points
// are not part of the key), a formula table only when gamma, levels, edge
// compression or the gradation type changed.
#include "calib/GradationTable.h"

#include "calib/TransferTables.h"
#include "image/ImageViewParams.h"

void GradationTable::ClearKey()
{
    gamma = 1.0;
    black = 0;
    white = 0;
    edge = 0;
    type = 1;
}

bool GradationTable::Update(const ImageViewParams* params)
{
    return UpdateN(params, 16);
}

bool GradationTable::Update8(const ImageViewParams* params)
{
    return UpdateN(params, 8);
}

bool GradationTable::UpdateN(const ImageViewParams* params, int bits)
{
    const uint32_t n = 1u << bits;
    if (!params || params->IsLinear()) {
        table_.clear();
        table_.shrink_to_fit();
        ClearKey();
        curve_ = false;
        return false;
    }
    if (table_.size() != n) {
        table_.assign(n, 0);
        black = -1;
    }
    if (params->UsesCurve()) {
        BuildCurveTable(table_.data(), bits, params->curve);
        ClearKey();
        curve_ = true;
        return true;
    }
    if (!curve_ && black == int32_t(params->black) && white == int32_t(params->white) &&
        edge == int16_t(params->edgeCompression) && gamma == params->gamma && type == params->gradationType)
        return true;
    BuildGradationTable(table_.data(), n, 1.0 / double(n - 1), *params);
    gamma = params->gamma;
    black = int32_t(params->black);
    white = int32_t(params->white);
    edge = int16_t(params->edgeCompression);
    type = params->gradationType;
    curve_ = false;
    return true;
}
