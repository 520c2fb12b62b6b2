// Drawing the axes of a diagram for one pass (behind the curves, alone, or
// in front of them): each axis once in full, then the lines again on top of
// the grids; the box grows to take in the axes drawn.
#include <algorithm>

#include "diagram/Axis.h"
#include "diagram/DiagramPainter.h"

void DiagramPainter::DrawAxisLines(int pass)
{
    const DiagSettings& s = d_.s;
    const DiagProjection& proj = d_.Projection();
    const int dirs = d_.ValidDirections();
    const int groups = d_.Groups().Count();
    for (int line = 0; line < 2; ++line) {
        for (int g = 0; g < groups; ++g) {
            for (int d = 0; d < dirs; ++d) {
                Axis* a = d_.GetAxisAt(d, g);
                if (!a || (s.type == DT_Contour && d == 2))
                    continue;
                drawingAxis_ = g * 3 + d;
                if (!a->Draw(*this, pass, line == 1) || line == 1)
                    continue;
                const double ox = a->placement.originX, oy = a->placement.originY;
                if (s.type == DT_3D && d == 1) {
                    const double fx = ox + proj.depthX, fy = oy + proj.depthY;
                    boxRect.x0 = std::min({boxRect.x0, ox, fx}), boxRect.x1 = std::max({boxRect.x1, ox, fx});
                    boxRect.y0 = std::min({boxRect.y0, oy, fy}), boxRect.y1 = std::max({boxRect.y1, oy, fy});
                } else if (d == 0) {
                    boxRect.y0 = std::min(boxRect.y0, oy), boxRect.y1 = std::max(boxRect.y1, oy);
                } else {
                    boxRect.x0 = std::min(boxRect.x0, ox), boxRect.x1 = std::max(boxRect.x1, ox);
                }
            }
        }
    }
}
