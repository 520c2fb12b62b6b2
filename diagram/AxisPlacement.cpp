// Where an axis lies on the page: its length and angles from the diagram's
// layout, the axes crossing it at its two sides, its origin and the side on
// which its ticks and labels go.
#include "diagram/Axis.h"

#include <cmath>

#include "diagram/Diagram.h"

namespace {

constexpr double kHalfPi = 1.570796326794;

}  // namespace

void Axis::SetGeometry(uint32_t index, int16_t type, double length, double nominal, double drawn)
{
    placement.axisIndex = static_cast<int32_t>(index);
    placement.diagType = type;
    placement.length = length;
    placement.nominalAngle = nominal;
    placement.drawnAngle = drawn;
    SetDirection(drawn);
    if (labelStyle.sideFlags & 0x8000) {
        SetSidePairs(DefaultSides(), 0x11);   // ticks and labels
        labelStyle.sideFlags &= 0x7FFF;
    }
}

void Axis::SetDirection(double angle)
{
    placement.angle = angle;
    placement.dirX = std::cos(angle);
    placement.dirY = std::sin(angle);
}

double Axis::RelevantPosition() const
{
    const int d = Direction();
    if (placement.diagType == DT_2D || d == 2 || (placement.diagType == DT_Contour && d == 0))
        return sides[0].position;
    return sides[1].position;
}

void Axis::UpdateSideSign()
{
    placement.sideSign = RelevantPosition() > 0.5 ? 1 : -1;
}

void Axis::SetCrossing(const Axis* other, int side)
{
    const int s = side != 0 ? 1 : 0;
    placement.crossLength[s] = other ? other->placement.length : 0.5;
    placement.crossAngle[s] = other ? other->placement.drawnAngle : kHalfPi - placement.drawnAngle;
    const double l = placement.crossLength[s], a = placement.crossAngle[s];
    if (s == 0) {
        placement.originX = owner ? owner->s.boxX : 0;
        placement.originY = owner ? owner->s.boxY : 0;
        placement.originX += sides[0].position * l * std::cos(a);
        placement.originY += sides[0].position * l * std::sin(a);
    } else {
        placement.originX += sides[1].position * l * std::cos(a);
        placement.originY += sides[1].position * l * std::sin(a);
    }
    UpdateSideSign();
}
