// Error bars and vectors of a curve: the length of each slot at a point by
// its kind (constant, proportional, per point; on logarithmic axes through
// the logarithm of the shifted value), shortened at the data-area border.
#include "diagram/ExtraGeometry.h"

#include <algorithm>
#include <cmath>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"

// Works out how far error bars, vectors and legend arms reach from a point, in coordinates
// relative to the box. Prepare must run first: it turns the curve's settings into slots, doing
// once whatever is the same at all points, and sets the present bits that the other methods test.
// BarEnd and LegendArm then work on the slot the caller has put in the public field slot, while
// VectorEnd joins the plus slots of X and Y. They leave their result in end, which ArrowHead
// reads, so it must follow VectorEnd or SetVector.
int ClipOffsetToBoxN(const double* at, double* offset, int n)
{
    int shortened = 0;
    for (int k = 0; k < n; ++k) {
        const double e = at[k] + offset[k];
        const double limit = e < -1e-6 ? -1e-6 : e > 1.000001 ? 1.000001 : e;
        // A zero offset is passed over even when the point itself lies outside, which also keeps
        // the division below from dividing by zero.
        if (limit == e || offset[k] == 0)
            continue;
        // From 0.8 an offset of 0.4 ends at 1.2, so f is about 0.5. Scaling all components keeps
        // the direction, and later components are tested with the shortened values.
        const double f = (limit - at[k]) / offset[k];
        for (int j = 0; j < n; ++j)
            offset[j] *= f;
        ++shortened;
    }
    return shortened;
}

int ClipOffsetToBox1D(double x, double& ox)
{
    return ClipOffsetToBoxN(&x, &ox, 1);
}

int ClipOffsetToBox2D(double x, double y, double& ox, double& oy)
{
    const double at[2] = {x, y};
    double o[2] = {ox, oy};
    const int n = ClipOffsetToBoxN(at, o, 2);
    ox = o[0], oy = o[1];
    return n;
}

int ClipOffsetToBox3D(double x, double y, double z, double& ox, double& oy, double& oz)
{
    const double at[3] = {x, y, z};
    double o[3] = {ox, oy, oz};
    const int n = ClipOffsetToBoxN(at, o, 3);
    ox = o[0], oy = o[1], oz = o[2];
    return n;
}

int ExtraGeometry::Prepare(const Curve& c, const Diagram& d, uint32_t logMask, const std::vector<double>* data,
                           double aspect)
{
    return Prepare(c, d, logMask, data, d.metrics.digitWidth, aspect);
}

int ExtraGeometry::Prepare(const Curve& c, const Diagram& d, uint32_t logMask, const std::vector<double>* data,
                           double digitWidth, double aspect)
{
    // Only pointers are kept, so curve, diagram and data must stay alive and in place while
    // lengths are asked for.
    c_ = &c, d_ = &d, data_ = data, logMask_ = logMask;
    slotCount = d.Type() == DT_3D ? 6 : 4;
    present = 0;
    step = c.extraData.mode < 0 ? 0 : c.extraData.mode == 0 ? 1 : 2;
    const int dims = d.ValidDirections();
    int last = -1;
    // Error bars visit every slot, vectors only the odd plus slots. last records the slot visited,
    // even if it turns out to have nothing.
    for (int s = step - 1; step > 0 && s < slotCount; s += step) {
        last = s;
        // Settings may come from another slot eff, but the result is stored under s and takes its
        // side from s.
        const int eff = step == 1 ? c.ResolveSymmetric(s, dims) : s;
        int kind = c.GetExtraKind(eff, dims);
        const int dir = s / 2;
        Slot& slot = slots_[s];
        // Cleared first, so that each continue below leaves a slot of kind 0 without its present
        // bit.
        slot = Slot();
        if (kind < EK_Absolute || kind > EK_Array)
            continue;
        const bool log = (logMask >> dir) & 1;
        const double value = c.GetExtraValue(eff, dims);
        const bool minus = (s & 1) == 0;
        // Without data just kinds and present bits are set, which is all LegendArm needs besides
        // the cap sizes.
        if (data) {
            const Axis* a = d.FindAxisForCurve(dir, &c);
            if (!a)
                continue;
            if (kind == EK_Absolute && !log) {
                slot.constant = LengthToRelative(d, axisError_, dir, &c, value);
            } else if (kind == EK_Relative && !log) {
                // Length multiplies the distance from zero by this factor: with zero at 0.2, a
                // point at 0.7 and a value of 0.1 the bar is 0.05 long.
                slot.constant = value;
                slot.zero = ValueToRelative(d, axisError_, dir, &c, 0, 0);
            } else if (kind == EK_Relative) {
                // On a log axis a proportion is the same distance everywhere: 0.5 gives log10(0.5)
                // = -0.301 on the minus side and log10(1.5) = 0.176 on the plus side. A minus
                // share of 1 or more has no logarithm, so that slot is left out.
                const double f = minus ? 1 - value : 1 + value;
                if (!(f > 0))
                    continue;
                slot.constant = LengthToRelative(d, axisError_, dir, &c, std::log10(f));
            } else if (kind == EK_Array) {
                Arry values;
                if (!c.GetExtraArrayForView(values, eff, dims))
                    continue;
                slot.values = ArryToVector(values);
                // The array is read by data index, so one of another length than the data is not
                // used.
                if (slot.values.size() != data[dir].size())
                    continue;
                // For arrays the value is a multiplier, and 0 counts as not set.
                slot.scale = value != 0 && value != 1 ? value : 1;
            } else {
                slot.constant = value;   // a constant on a log axis: per point
            }
        }
        // 100 more marks a logarithmic axis, so Length can choose its way by kind alone.
        slot.kind = kind + (log ? 100 : 0);
        present |= 1u << s;
    }
    if (present == 0) {
        step = 0;
    } else if (d.s.capSize != 0) {
        const double h = d.s.capSize * digitWidth * c.style.symbolSize * 1e-4;
        if (step == 1) {
            capX = h / 2;
            // The aspect carries the cap's half length from the x scale to the y scale.
            capY = h / 2 * aspect;
        } else {
            headLength = 3 * h / 4;
            headHalfWidth = h / 3;
            headBack = h / 4;
        }
    }
    return last;
}

bool ExtraGeometry::Length(int s, double rel, int32_t k, double& out) const
{
    const Slot& slot = slots_[s];
    const int dir = s / 2;
    const bool minus = (s & 1) == 0;
    // A missing value becomes NaN, which the finite test turns into "no bar".
    const auto coord = [&]() {
        return data_ && k >= 0 && static_cast<size_t>(k) < data_[dir].size() ? data_[dir][static_cast<size_t>(k)]
                                                                            : std::nan("");
    };
    switch (slot.kind) {
    case EK_Absolute:
    case 100 + EK_Relative:
        out = slot.constant;
        break;
    case EK_Relative:
        out = std::fabs(rel - slot.zero) * slot.constant;
        break;
    case EK_Array:
        if (k < 0 || static_cast<size_t>(k) >= slot.values.size())
            return false;
        out = LengthToRelative(*d_, axisError_, dir, c_, slot.values[static_cast<size_t>(k)] * slot.scale);
        break;
    case 100 + EK_Absolute:
    case 100 + EK_Array: {
        double v = slot.kind == 100 + EK_Absolute ? slot.constant
                   : (k >= 0 && static_cast<size_t>(k) < slot.values.size()) ? slot.values[static_cast<size_t>(k)] * slot.scale
                                                                            : std::nan("");
        // The data value is shifted first and then converted, because equal steps have unequal
        // lengths on a log axis. Subtracting rel leaves a length that already has its sign.
        const double shifted = coord() + (minus ? -v : v);
        out = ValueToRelative(*d_, axisError_, dir, c_, shifted, logMask_) - rel;
        return std::isfinite(out);
    }
    default:
        return false;
    }
    if (!std::isfinite(out))
        return false;
    // Linear kinds get their direction only here; the logarithmic ones carry it already and would
    // be turned round.
    if (minus && slot.kind < 100)
        out = -out;
    return true;
}

bool ExtraGeometry::BarEnd(double relX, double relY, int32_t k)
{
    if (!(present & (1u << slot)))
        return false;
    double length = 0;
    if (!Length(static_cast<int>(slot), slot / 2 == 0 ? relX : relY, k, length))
        return false;
    end[0] = slot / 2 == 0 ? length : 0;
    end[1] = slot / 2 == 1 ? length : 0;
    end[2] = 0;
    capOffset[0] = capOffset[1] = 0;
    clipped = ClipOffsetToBox2D(relX, relY, end[0], end[1]);
    // A shortened bar gets no cap, as its real end lies outside the box.
    if (clipped)
        return true;
    // The last two slots belong to the upright axis and get a horizontal cap, the ones before a
    // vertical one: 0 and 1 of four, 0 to 3 of six.
    if (slot < static_cast<uint32_t>(slotCount - 2))
        capOffset[1] = capY;
    else
        capOffset[0] = capX;
    return true;
}

bool ExtraGeometry::LegendArm(double length)
{
    if (!(present & (1u << slot)))
        return false;
    const int dir = static_cast<int>(slot / 2);
    const double l = slot % 2 == 0 ? -length : length;
    end[0] = end[1] = end[2] = 0;
    // 0.707 is about 1/√2, so the diagonal arm is as long as the straight ones: 10 gives 7.07 each
    // way.
    if (slotCount == 6 && dir == 1)
        end[0] = l * 0.707, end[1] = l * 0.707;
    else
        end[dir == 0 ? 0 : 1] = l;
    clipped = 0;
    capOffset[0] = capOffset[1] = 0;
    if (slot < static_cast<uint32_t>(slotCount - 2))
        capOffset[1] = capY;
    else
        capOffset[0] = capX;
    return true;
}

bool ExtraGeometry::VectorEnd(double relX, double relY, int32_t k, double fx, double fy)
{
    double comp[2] = {0, 0};
    // A component without a slot counts as 0, but one whose slot has no length at this point drops
    // the whole vector.
    for (int s = 1; s < std::min(slotCount, 4); s += 2) {
        if (!(present & (1u << s)))
            continue;
        double length = 0;
        if (!Length(s, s / 2 == 0 ? relX : relY, k, length))
            return false;
        comp[s / 2] = length;
    }
    end[0] = comp[0], end[1] = comp[1], end[2] = 0;
    clipped = ClipOffsetToBox2D(relX, relY, end[0], end[1]);
    // Scaled after clipping, since the box limits hold for relative coordinates only.
    end[0] *= fx;
    end[1] *= fy;
    return std::isfinite(end[0]) && std::isfinite(end[1]);
}

bool ExtraGeometry::ArrowHead(double x, double y, double aspect, double out[8]) const
{
    const double dx = end[0], dy = end[1];
    // Dividing by aspect brings y to the scale of x: with aspect 2, (0.3, 0.8) has length 0.5 and
    // direction (0.6, 0.8).
    const double t = std::hypot(dx, dy / aspect);
    if (!(t > 0))
        return false;
    const double ux = dx / t, uy = dy / aspect / t;
    // A vector shorter than the head shrinks the head to its own length.
    const double l = std::min(headLength, t);
    const double tipX = x + dx, tipY = y + dy;
    // Steps back from the tip along the shaft and sideways from it, then returns y to its own
    // scale.
    const auto point = [&](double back, double across, double* p) {
        p[0] = tipX - ux * back - uy * across;
        p[1] = tipY + (-uy * back + ux * across) * aspect;
    };
    // The barbs lie headBack further behind the tip than the notch, which gives the head its swept
    // shape.
    point(l + headBack, headHalfWidth, out);
    point(l, 0, out + 2);
    point(l + headBack, -headHalfWidth, out + 4);
    out[6] = tipX, out[7] = tipY;
    return true;
}
