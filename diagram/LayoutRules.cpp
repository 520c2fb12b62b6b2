// The fit of a diagram box into its page, the paper-size choice and the
// width rule of the layout dialogs.
#include "diagram/LayoutRules.h"

#include <algorithm>
#include <cmath>

#include "diagram/Diagram.h"

// Does the arithmetic for the layout dialogs on plain numbers: the limit on box widths, the match
// of a page to A4, and the fit of a diagram into its page. For a fit, PageFitInputFor gathers box,
// extent and projection from the diagram, and ComputePageFit turns them into a new box without
// touching the diagram. Storing the result is left to the caller.
double BoxWidthShown(double stored)
{
    return stored <= 1e-8 ? 0.0 : stored;
}

double BoxWidthStored(double typed)
{
    return typed <= 1e-8 ? 1e-8 : typed;
}

bool NearlyEqualSize(double a, double b)
{
    // The tolerance grows with the sizes: against 210, a width of 210.02 passes (0.02 < 0.021) and
    // 210.03 does not. Two zeros are not nearly equal, since the comparison is strict.
    return std::fabs(a - b) < 0.00005 * std::fabs(a + b);
}

PaperChoice ChoosePaper(double width, double height)
{
    if (NearlyEqualSize(width, 210) && NearlyEqualSize(height, 297))
        return PC_A4Portrait;
    if (NearlyEqualSize(width, 297) && NearlyEqualSize(height, 210))
        return PC_A4Landscape;
    return PC_Free;
}

bool PaperSizeOf(PaperChoice choice, double& width, double& height)
{
    switch (choice) {
    case PC_A4Portrait:
        width = 210, height = 297;
        return true;
    case PC_A4Landscape:
        width = 297, height = 210;
        return true;
    default:
        return false;
    }
}

const char* PageFitTitle(int mode)
{
    return mode == 0 ? "Diagramm in den Plotbereich einpassen" : "Diagramm in den bedruckbaren Bereich einpassen";
}

double PageFitMarginMaximum(double paperWidth, double paperHeight, double mx, double my)
{
    // At this maximum, 2 mm of the tighter direction remain. A 210 x 297 page with 5 mm
    // unprintable on each side gives min(200, 287) / 2 - 1 = 99.
    return std::min(paperWidth - 2 * mx, paperHeight - 2 * my) / 2 - 1;
}

PageFitResult ComputePageFit(const PageFitInput& in)
{
    PageFitResult r;
    const double rx = (in.margin + in.mx) / in.paperWidth;
    const double ry = (in.margin + in.my) / in.paperHeight;
    const DiagRect& R = in.extent;
    // The free space left, right, below and above the drawn extent.
    double sl = R.x0 - rx;
    // sx and sy are the total free space of both sides, while sl and sb are the left and lower
    // parts. Moving the box by -sl and widening it by sx brings both edges to the margin; negative
    // values shrink it.
    double sx = (1 - rx - R.x1) + sl;
    double sb = R.y0 - ry - in.descent;
    double sy = (1 - ry - R.y1) + sb;
    r.sl = sl, r.sx = sx, r.sb = sb, r.sy = sy;
    const double w = in.width, h = in.height, L = in.spaceLength, c = in.cosA, s = in.sinA;
    r.height = h;
    r.spaceLength = L;
    if (in.layout == DT_3D) {
        // The space axis takes its share of the free space: horizontally in
        // the proportion of the box width to its projected depth, vertically
        // by its projected height.
        double g = 0;
        // Below this limit the axis has almost no horizontal depth, and dividing by c would blow
        // up. Example: w = 0.6, L = 0.4, c = 0.5 and sx = 0.2 give f = 0.75, g = 0.1 and sx =
        // 0.15; the axis takes the other 0.05.
        if (std::fabs(L * c) > 1e-6) {
            const double f = w / (w + std::fabs(L * c));
            g = (1 - f) * sx / std::fabs(c);
            sx = sx * f;
            sy = sy - std::fabs(s) * g;
            // Keeps the new height positive: the box shrinks to half its height at most here.
            if (h + sy < 0)
                sy = -h / 2;
        } else {
            const double depth = std::fabs(L * s) + h;
            g = depth != 0 ? (1 - h / depth) * sy : 0;
            sy = sy - g;
        }
        r.spaceLength = L + g;
        r.lengthChanged = true;
        // An axis pointing left grows to the left by |c| * g, so the box itself must move left by
        // that much less; the same holds downwards for s < 0.
        if (c < 0)
            sl = sl + c * g;
        if (s < 0)
            sb = sb + s * g;
    }
    if (in.layout == DT_Contour) {
        // A contour diagram is 2 * spaceLength high, so half of the free height goes into the
        // length and the box height stays.
        r.spaceLength = sy / 2 + L;
        r.lengthChanged = true;
    } else {
        r.height = h + sy;
        r.heightChanged = true;
    }
    r.width = w + sx;
    r.x = in.x - sl;
    r.y = in.y - sb;
    return r;
}

PageFitInput PageFitInputFor(Diagram& d, int layout, double paperWidth, double paperHeight, double mx, double my,
                             double margin)
{
    PageFitInput in;
    in.paperWidth = paperWidth, in.paperHeight = paperHeight;
    in.mx = mx, in.my = my;
    in.margin = margin;
    GetExtent(d, in.extent);
    in.descent = d.metrics.descent;
    in.layout = layout;
    in.x = d.s.boxX, in.y = d.s.boxY, in.width = d.s.boxWidth, in.height = d.s.boxHeight;
    d.ComputeProjection();
    const DiagProjection& p = d.Projection();
    in.spaceLength = d.s.spaceLength;
    in.cosA = p.cosA, in.sinA = p.sinA;
    return in;
}
