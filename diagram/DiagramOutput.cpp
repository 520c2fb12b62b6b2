// The layout of the diagram's axes, and the geometry of the box and of the
// last drawing.
#include "diagram/Diagram.h"

// Turns the diagram's settings and projection into positions for its axes, and converts between
// box fractions and page coordinates. The projection comes first because PlaceAxes reads its
// lengths and angles, and the slots are updated before the axes are placed. The free functions
// only read the stored projection, so their results are as current as the last ComputeProjection.
void Diagram::LayoutAxes()
{
    nominalSpaceAngle_ = ComputeProjection();
    SyncLinkedAxes();
    UpdateAxisSlots();
    PlaceAxes();
}

void Diagram::PlaceAxes()
{
    const int dirs = ValidDirections();
    const int vertical = s.type == DT_2D ? 1 : 2;
    const int groups = groups_.Count();
    for (int g = 0; g < groups; ++g) {
        for (int d = 0; d < dirs; ++d) {
            Axis* a = GetAxisAt(d, g);
            if (!a)
                continue;
            // Three numbers are reserved per group even when fewer directions are in use, so group
            // 1 starts at 3.
            const uint32_t index = static_cast<uint32_t>(g * 3 + d);
            if (d == 0)
                a->SetGeometry(index, s.type, s.boxWidth, 0, 0);
            else if (d == vertical)
                a->SetGeometry(index, s.type, proj_.verticalLength, kContourAngle, kContourAngle);
            else
                a->SetGeometry(index, s.type, proj_.spaceLength, nominalSpaceAngle_, proj_.angle);
        }
    }
    for (int g = 0; g < groups; ++g) {
        for (int d = 0; d < dirs; ++d) {
            Axis* a = GetAxisAt(d, g);
            if (!a)
                continue;
            for (int side = 0; side < dirs - 1; ++side) {
                const int other = (d + 1 + side) % dirs;
                // Its own group first, then the lower ones, the highest after 0.
                const Axis* crossing = nullptr;
                // With four groups and g = 2 the search order is 2, 1, 0, 3; adding groups keeps
                // the remainder from going negative. If none has such an axis, SetCrossing gets
                // null.
                for (int k = 0; k < groups && !crossing; ++k)
                    crossing = GetAxisAt(other, ((g - k) % groups + groups) % groups);
                a->SetCrossing(crossing, side);
            }
        }
    }
}

void GetBoxRect(const Diagram& d, DiagRect& out)
{
    const DiagSettings& s = d.s;
    const DiagProjection& proj = d.Projection();
    out = {s.boxX, s.boxY, s.boxX + s.boxWidth, s.boxY + proj.height};
    // A negative depth moves the left or lower edge instead, so x0 <= x1 and y0 <= y1 survive any
    // space angle.
    if (s.type == DT_3D) {
        (proj.depthX > 0 ? out.x1 : out.x0) += proj.depthX;
        (proj.depthY > 0 ? out.y1 : out.y0) += proj.depthY;
    }
}

bool GetExtent(Diagram& d, DiagRect& out)
{
    // The last drawing's extent is stale here, so the caller gets the bare box and false.
    if (d.LayoutDirty()) {
        d.ComputeProjection();
        d.LayoutAxes();
        GetBoxRect(d, out);
        return false;
    }
    out = d.LastDrawing().extent;
    return true;
}

void Diagram::ResetLayoutState()
{
    layoutDirty_ = true;
    undo_.reset();
    ClearCurves();
    template_.reset();
    metrics.characterHeight = 0;
    drawn_.extent = DiagRect();
}

void RelativeToPage(const Diagram& d, double u, double v, double w, double& x, double& y)
{
    const DiagSettings& s = d.s;
    const DiagProjection& proj = d.Projection();
    x = s.boxX + u * s.boxWidth;
    if (s.type == DT_3D) {
        x += v * proj.depthX;
        y = s.boxY + w * proj.height + v * proj.depthY;
    } else {
        y = s.boxY + v * proj.height;
    }
}

void PageToRelative(const Diagram& d, double x, double y, double& u, double& v)
{
    // Inverts the flat branch of RelativeToPage; no depth is subtracted.
    u = (x - d.s.boxX) / d.s.boxWidth;
    v = (y - d.s.boxY) / d.Projection().height;
}
