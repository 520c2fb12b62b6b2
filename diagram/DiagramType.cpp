// Changing a diagram's type (2D, 3D, contour), exchanging its X and Y axes,
// and the projection of the space axis onto the page.
#include <cfenv>
#include <cmath>
#include <numbers>
#include <utility>

#include "diagram/Diagram.h"

namespace {

// Rearranges axes when the meaning of the directions changes, and computes how the space axis is
// projected. The upright axis sits in slot 1 in 2D and in slot 2 otherwise, so crossing that
// border swaps the two slots in each group, and links, names and side settings have to follow.
// Both rearranging methods end by marking the layout dirty; the projection is computed when the
// axes are next laid out.
constexpr char kTypeDirLetters[] = "XYZ";

// A link to direction `from` of any group becomes a link to direction `to`
// of that group, and the other way round.
void SwapLinkDirections(Axis& a, int from, int to)
{
    // A link holds group * 3 + direction + 1, and zero or less means none. Swapping 1 and 2 turns
    // link 5 (group 1, direction 1) into 6, and 6 into 5.
    if (a.link <= 0)
        return;
    const int target = a.link - 1;
    const int d = target % 3;
    if (d == from)
        a.link = static_cast<int16_t>(target - from + to + 1);
    else if (d == to)
        a.link = static_cast<int16_t>(target - to + from + 1);
}

void RenameForDirection(Axis& a, int direction)
{
    for (char& ch : a.name) {
        if (ch == 'Y' || ch == 'Z')
            ch = kTypeDirLetters[direction];
    }
}

}  // namespace

void Diagram::ChangeType(int type)
{
    const int old = s.type;
    s.type = static_cast<int16_t>(type);
    // Between 3D and contour the slots keep their meaning, so no axis moves.
    if ((old == DT_2D) == (type == DT_2D)) {
        UpdateAxisSlots();
        layoutDirty_ = true;
        return;
    }
    const bool to2D = type == DT_2D;
    for (int g = 0; g < groups_.Count(); ++g) {
        AxisGroup& group = *groups_.GetGroup(g);
        group.SwapSlots(1, 2);
        for (int d = 0; d < (to2D ? 2 : 3); ++d) {
            if (Axis* a = group.Get(d))
                SwapLinkDirections(*a, 1, 2);
        }
        for (int d = 1; d < 3; ++d) {
            if (Axis* a = group.Get(d))
                RenameForDirection(*a, d);
        }
    }
    UpdateAxisSlots();
    // Leaving 2D may leave direction 1 empty; the axis is added before the loop below so that its
    // sides are adjusted too.
    if (!to2D && !FindAxisForCurve(1, nullptr)) {
        AxisSpec axisDef;
        axisDef.InitPlaced(1, 0);
        if (AddAxisFromTemplate(axisDef))
            FitAxis(1, true, true);
    }
    for (int g = 0; g < groups_.Count(); ++g) {
        AxisGroup& group = *groups_.GetGroup(g);
        if (Axis* x = group.Get(0)) {
            // Exchanges the bits of each neighbouring pair within the low 12 bits: 0x006 becomes
            // 0x009.
            if ((to2D && (x->labelStyle.sideFlags & 0xAAA)) || x->labelStyle.outerTick < 0)
                x->labelStyle.sideFlags = static_cast<uint16_t>(((x->labelStyle.sideFlags >> 1) & 0x555) | ((x->labelStyle.sideFlags & 0x555) << 1));
            std::swap(x->sides[0].position, x->sides[1].position);
        }
        Axis* y = group.Get(1);
        // Folds each pair onto its lower bit, so 0x002 becomes 0x001.
        if (y && to2D)
            y->labelStyle.sideFlags = static_cast<uint16_t>((y->labelStyle.sideFlags | (y->labelStyle.sideFlags >> 1)) & 0x555);
        if (Axis* z = group.Get(2); y && z) {
            std::swap(y->sides[1].grid, z->sides[0].grid);
            std::swap(y->sides[0].grid, z->sides[1].grid);
            std::swap(y->sides[0].position, z->sides[0].position);
        }
    }
    layoutDirty_ = true;
}

void Diagram::ExchangeXY()
{
    for (Curve* c = first_; c; c = c->next)
        c->ExchangeXY(-1);
    for (int g = 0; g < groups_.Count(); ++g) {
        AxisGroup& group = *groups_.GetGroup(g);
        group.SwapSlots(0, 1);
        for (int d = 0; d < 3; ++d) {
            Axis* a = group.Get(d);
            if (!a)
                continue;
            SwapLinkDirections(*a, 0, 1);
            // PlaceAxes numbers an axis's crossings cyclically from the next direction. Exchanging
            // X and Y reverses that cycle, so the two sides trade places on all three axes.
            if (s.type != DT_2D) {
                std::swap(a->sides[0].grid, a->sides[1].grid);
                std::swap(a->sides[0].position, a->sides[1].position);
            }
        }
    }
    UpdateAxisSlots();
    layoutDirty_ = true;
}

double Diagram::ComputeProjection()
{
    proj_.verticalLength = proj_.height = s.boxHeight;
    // Angle and depths keep their old values in 2D, so readers must check the type first.
    if (s.type == DT_2D)
        return 0;
    double returned;
    if (s.type == DT_Contour) {
        proj_.angle = kContourAngle;
        proj_.verticalLength = 1e-8;
        proj_.height = proj_.spaceLength = 2 * s.spaceLength;
        returned = kContourAngle;
    } else {
        const double pi = std::numbers::pi;
        const double a = s.spaceAngle * pi / 180;
        // Clears old flags so that the test below sees only this calculation.
        std::feclearexcept(FE_ALL_EXCEPT);
        double e = std::atan(std::tan(a) * s.pageAspect);
        // atan covers only the right half-plane. At 135 degrees and aspect 0.5 it gives about
        // -26.6, and adding pi yields 153.4.
        if (std::fmod(std::fabs(a) + pi / 2, 2 * pi) > pi)
            e += pi;
        if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) || !std::isfinite(e))
            e = kContourAngle;
        proj_.angle = e;
        proj_.spaceLength = s.spaceLength;
        // The uncorrected angle is returned, while proj_.angle holds the one corrected for the
        // aspect.
        returned = a;
    }
    proj_.tanA = std::tan(proj_.angle);
    proj_.sinA = std::sin(proj_.angle);
    proj_.cosA = std::cos(proj_.angle);
    proj_.depthX = proj_.cosA * proj_.spaceLength;
    proj_.depthY = proj_.sinA * proj_.spaceLength;
    return returned;
}
