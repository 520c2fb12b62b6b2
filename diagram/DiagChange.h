// Change notices the window showing a diagram receives: the low byte says what
// changed, the flags ask for a dialog refresh or report user-set limits.
#pragma once

#include <cstdint>

enum DiagChangeKind : uint32_t {
    DC_ExtraData = 1,
    DC_CurveTexts = 2,
    DC_ColorRef = 5,
    DC_CurveStyles = 6,
    DC_CurvesAdded = 7,
    DC_Polynomial = 8,
    DC_AxisSettings = 9,
    DC_CurveGroups = 10,
    DC_AxesCreated = 11,
    DC_Legend = 12,
    DC_Labels = 13,
    DC_Layout = 14,
    DC_PageLayout = 15,
    DC_RefreshDialog = 0x100,
    DC_UserLimits = 0x200,
};

struct DiagChange {
    uint32_t word = 0;
    uint32_t Kind() const { return word & 0xFF; }
};
