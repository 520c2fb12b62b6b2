// Error values of data labels from the curve's extra-data slots.
#include "diagram/DataLabelFactory.h"

#include <algorithm>
#include <cmath>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"

// Works out the error amounts of data labels and the axis data the labels refer to. Prepare fills
// one LabelSet for each of two directions and stops at the first missing axis, leaving a set
// already made in place. GetErrorValue turns a coordinate and a sign into an extra-data slot of
// the curve, takes the amount by the slot's kind at the current coords and pointIndex, and scales
// it for display.
bool DataLabelAxes::Prepare(const Diagram& d, const Curve& c)
{
    for (int dir = 0; dir < 2; ++dir) {
        const Axis* a = d.FindAxisForCurve(dir, &c);
        if (!a)
            return false;
        sets[dir] = std::make_unique<LabelSet>(*a);
        a->LimitTicks(sets[dir]->ticks);
        a->LabelDigits(*sets[dir], false);
    }
    return true;
}

double DataLabelFactory::GetErrorValue(int i, bool axisUnits, char sign)
{
    if (!curve_ || i < 0 || i > 2)
        return 0;
    const int dims = viewDims;
    // A sign other than '+' selects the lower side.
    const int slot = curve_->ResolveSymmetric(ExtraSlotIndex(i, sign == '+' ? 1 : 0), dims);
    double v = 0;
    switch (curve_->GetExtraKind(slot, dims)) {
    case EK_Absolute:
        v = curve_->GetExtraValue(slot, dims);
        break;
    case EK_Relative: {
        const Axis* a = coords[i].axis;
        const double raw = a ? a->FromDisplay(coords[i].value) : coords[i].value;
        // On a logarithmic axis raw is an exponent: raw 2 with proportion 0.1 gives 0.1 * 100 =
        // 10. The absolute value keeps a negative coordinate from turning the sign.
        v = curve_->GetExtraValue(slot, dims) * std::fabs(a && a->IsLogScaled() ? std::pow(10.0, raw) : raw);
        break;
    }
    case EK_Array: {
        const Arry* values = curve_->GetExtraData(slot);
        if (!values || values->GetElemCount() == 0)
            return 0;
        if (values->Rank() == 2) {
            const uint32_t r = static_cast<uint32_t>(std::clamp<int64_t>(pointIndex[0], 0, values->GetDimSize(0) - 1));
            const uint32_t c = static_cast<uint32_t>(std::clamp<int64_t>(pointIndex[1], 0, values->GetDimSize(1) - 1));
            v = ArryAt2(*values, r, c);
        } else {
            const std::vector<double> all = ArryToVector(*values);
            const size_t k = static_cast<size_t>(std::clamp<int64_t>(pointIndex[0], 0, static_cast<int64_t>(all.size()) - 1));
            v = all[k];
        }
        const double scale = curve_->GetExtraValue(slot, dims);
        // A factor of 0 counts as not set and leaves the element unscaled.
        if (scale != 0 && scale != 1)
            v *= scale;
        break;
    }
    default:
        return 0;
    }
    const Axis* a = coords[i].axis;
    return axisUnits || !a ? v : v * a->scale.factor;
}
