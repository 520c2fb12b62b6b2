// Drawing a whole diagram: the measuring run of framed diagrams, the data
// area, the axes behind the curves, the curves from the last to the first,
// the axes in front with title and caption, the frame with its shadow and
// the legend; numbered place-holders; one curve with its text context.
#include "diagram/DiagramPainter.h"
#include "diagram/CurvePainter.h"
#include "diagram/SurfacePainter.h"
#include "diagram/ColorRefPainter.h"
#include "diagram/DiagramLegend.h"

#include <algorithm>
#include <cstdio>

#include "base/Arry.h"
#include "base/Errors.h"
#include "diagram/PageMapping.h"
#include "diagram/RichText.h"
#include "diagram/TextPlacement.h"

namespace {

// Grows r to the smallest rectangle around both; corners must be in order, x0 <= x1 and y0 <= y1.
void IncludeRect(DiagRect& r, const DiagRect& o)
{
    r.x0 = std::min(r.x0, o.x0), r.y0 = std::min(r.y0, o.y0);
    r.x1 = std::max(r.x1, o.x1), r.y1 = std::max(r.y1, o.y1);
}

}  // namespace

// A positive number gives a numbered place-holder, -1 the diagram without its curves, and 0 the
// full drawing. A framed diagram is measured with output off first, because the frame's background
// has to be painted before the content it encloses. Errors of severity 3 end the drawing; lesser
// ones let it go on.
DiagError DiagramPainter::Draw(int number, bool markCurves)
{
    DiagError& error = error_;
    const DiagSettings& s = d_.s;
    const DiagProjection& proj = d_.Projection();
    DiagramDrawing& drawn = drawn_;
    if (error.Severity() >= 3)
        return error;
    try {
        SetFont(s.textSize, s.minTextHeight);
    } catch (const AnyError& e) {
        error.Set(51520, 3, DA_PrepareOutput, 0, e.What(), 0);
        return error;
    }
    // Needed before the frame is sized, as ExtendByParts takes in the legend rectangle.
    DiagramLegend(*this).MeasureLegend();
    const bool framed = s.backgroundColor != kDiagNoColor || s.frameDrawn != 0;
    bool placeHolder = false;
    // An extent with some width remains from an earlier drawing, so the place-holder can outline
    // it without measuring again.
    if (!framed && number > 0 && drawn.extent.x1 - drawn.extent.x0 > 0) {
        SetOutputEnabled(true);
        boxRect = drawn.extent;
        SetDrawColorIndex(1);
        DrawRectOutline(drawn.extent);
        placeHolder = true;
    } else if (!framed && number <= 0) {
        SetOutputEnabled(true);
    } else {
        // The measuring run finds what the frame encloses.
        GetBoxRect(d_, boxRect);
        // The axis parts start from the bare box, so nothing of an earlier drawing enlarges the
        // frame.
        drawn.extentA = drawn.extentB = boxRect;
        SetOutputEnabled(false);
        DrawAxes(0);
        if (error.Severity() >= 3) {
            // Output has to be switched on again on this early exit too, or later drawing would
            // stay invisible.
            SetOutputEnabled(true);
            return error;
        }
        if (s.frameParts & 0x04)
            ColorRefPainter(*this).LayoutColorRefs();
        SetOutputEnabled(true);
        DrawFrame(false);
        // Kept now because boxRect is set back to the bare box before the real drawing.
        drawn.extent = boxRect;
        placeHolder = number > 0;
    }
    if (placeHolder) {
        TextPlacement p;
        p.InitFor(d_);
        p.color = -1;
        p.SetRelative(0, 1);
        p.ToPage(d_);
        // Moves the text down by one line height from the point just converted to page units.
        p.y -= Metrics().lineHeight;
        char text[40];
        std::snprintf(text, sizeof text, " Diagramm %d", number);
        DrawRichText(text, p, false, nullptr);
        return error;
    }
    // Undoes the growth from measuring and framing; the axes extend boxRect afresh.
    GetBoxRect(d_, boxRect);
    drawn.extentA = drawn.extentB = boxRect;
    if (s.dataAreaColor != kDiagNoColor) {
        SetFillColor(s.dataAreaColor);
        if (s.type == DT_3D) {
            BoxGeometry g;
            // The centre lies midway between front and back face. With boxX 2, width 10 and depthX
            // 4 the faces are centred at 7 and 11, so cx is 9.
            g.cx = s.boxX + s.boxWidth / 2 + proj.depthX / 2;
            g.y1 = s.boxY + proj.depthY / 2;
            g.hw = s.boxWidth / 2;
            g.dy = proj.depthY / 2;
            g.dx = proj.depthX / 2;
            g.y2 = g.y1 + proj.height;
            DrawCuboid(g, kDiagNoColor, true);
        } else {
            FillRect({s.boxX, s.boxY, s.boxX + s.boxWidth, s.boxY + proj.height});
        }
    }
    if (DrawAxes(-1).Severity() >= 3)
        return error;
    if (number != -1) {
        // Runs backwards so that curve 0 is painted last and lies over the others.
        for (int i = d_.CurveCount() - 1; i >= 0; --i) {
            if (DrawCurve(i, markCurves).Severity() >= 3)
                return error;
        }
    }
    if (DrawAxes(1).Severity() >= 3)
        return error;
    if (framed) {
        // The frame already encloses the parts named in frameParts, so only the remaining ones are
        // added. Unframed diagrams add all of them.
        ExtendByParts(d_, drawn, drawn.extent, ~s.frameParts);
    } else {
        ExtendByParts(d_, drawn, boxRect, -1);
        drawn.extent = boxRect;
    }
    DiagramLegend(*this).DrawLegend();
    return error;
}

// Each mask bit takes in one kind of part: 0x20 and 0x08 the two axis extents, 0x02 the legend,
// 0x04 the colour references, 0x01 the contour planes outside a 3D box.
void ExtendByParts(const Diagram& d, const DiagramDrawing& drawn, DiagRect& rect, int mask)
{
    const DiagSettings& s = d.s;
    const DiagProjection& proj = d.Projection();
    if (mask & 0x20)
        IncludeRect(rect, drawn.extentA);
    if (mask & 0x08)
        IncludeRect(rect, drawn.extentB);
    // Without a valid measurement the rectangle could still be that of an earlier drawing.
    if ((mask & 0x02) && s.legendShown > 0 && drawn.legendValid)
        IncludeRect(rect, drawn.legendRect);
    if (mask & 0x04) {
        DiagRect r;
        for (const Curve* c = d.FirstCurve(); c; c = c->next)
            if (ColorRefPainter::GetColorRefRect(d, *c, r))
                IncludeRect(rect, r);
    }
    if ((mask & 0x01) && s.type == DT_3D) {
        for (const Curve* c = d.FirstCurve(); c; c = c->next) {
            const ContourParams* p = c->GetContourParams();
            if (!p || c->form.dimension != 3)
                continue;
            for (const auto& [bit, h] : {std::pair{0x20, p->plane1Height}, std::pair{0x400, p->plane2Height}}) {
                if (!(p->placeFlags & bit))
                    continue;
                // Plane heights are fractions of the box height, so those from 0 to 1 lie inside
                // and need no room. With boxY 0, height 10 and depthY 3, a plane at 1.2 gives y =
                // 12 and raises the top to 15.
                const double y = s.boxY + h * proj.height;
                if (h > 1)
                    rect.y1 = std::max(rect.y1, y + (proj.depthY > 0 ? proj.depthY : 0));
                else if (h < 0)
                    rect.y0 = std::min(rect.y0, y + (proj.depthY < 0 ? proj.depthY : 0));
            }
        }
    }
}

// Leaves boxRect enlarged by parts, margin and shadow, which Draw then stores as the extent. With
// always set, the outline is drawn even if the settings have no frame, but then without a shadow.
void DiagramPainter::DrawFrame(bool always)
{
    const DiagSettings& s = d_.s;
    ExtendByParts(d_, drawn_, boxRect, s.frameParts);
    const bool framed = s.backgroundColor != kDiagNoColor || s.frameDrawn != 0;
    const double aspect = PageAspect();
    if (framed) {
        // The margin is a percentage of the line height: 50 at a line height of 2 gives 1.
        // Dividing by the page aspect converts it for the x direction.
        const double m = s.frameMargin * Metrics().lineHeight / 100;
        boxRect.x0 -= m / aspect, boxRect.x1 += m / aspect;
        boxRect.y0 -= m, boxRect.y1 += m;
        if (s.backgroundColor != kDiagNoColor) {
            SetFillColor(s.backgroundColor);
            FillRect(boxRect);
        }
    }
    if (!s.frameDrawn && !always)
        return;
    SelectAxisPen();
    // Comes after the background fill, which would otherwise cover the inner part of the line.
    DrawRectOutline(boxRect);
    if (!s.frameDrawn || s.shadowWidth <= 0)
        return;
    static const double kHalf[3] = {0.5, 0.5, 0.5};
    SetFillColorScaled(kDiagNoColor, kHalf);
    const double sy = Metrics().lineHeight * 0.0033 * s.shadowWidth, sx = sy / aspect;
    // The strips below are placed against the frame itself, while boxRect already grows to include
    // the shadow.
    const DiagRect old = boxRect;
    boxRect.y0 -= sy;
    boxRect.x1 += sx;
    // Two strips, right and below, form the shadow. For a frame from 0,0 to 10,5 and an offset of
    // 1 they are 10,-1 to 11,4 and 1,-1 to 11,0. The max and min keep them off the frame when the
    // offset exceeds its size.
    FillRect({std::max(old.x0 + sx, old.x1), old.y0 - sy, old.x1 + sx, old.y1 - sy});
    FillRect({old.x0 + sx, old.y0 - sy, old.x1 + sx, std::min(old.y0, old.y1 - sy)});
}

DiagError DiagramPainter::DrawCurve(int index, bool markCurves)
{
    DiagError& error = error_;
    const DiagSettings& s = d_.s;
    // The curve keeps where its texts went and its section cursor.
    Curve* c = d_.GetCurve(index);
    if (!c || !c->IsValid()) {
        error.Set(410, 3, DA_AccessCurve, index, c ? "Kurvendaten nicht gültig" : "Kurve nicht vorhanden", 0);
        return error;
    }
    // Gives texts drawn with this curve access to its x, y and z arrays. It lives on the stack, so
    // textContext_ must be reset before returning.
    RichText::ExprContext context;
    context.x = c->GetArray(0);
    context.y = c->GetArray(1);
    context.z = c->GetArray(2);
    textContext_ = &context;
    try {
        if (s.type == DT_2D) {
            ColorRefPainter(*this).DrawColorRefBar(*c);
            CurvePainter(*this).DrawCurve2D(*c, markCurves);
        } else {
            // A 3D colour reference far back goes behind the curve.
            const bool behind = s.type == DT_3D && c->colorRef.z > 0.5 && d_.FindAxisForCurve(2, c);
            if (behind)
                ColorRefPainter(*this).DrawColorRefBar(*c);
            // The surface is drawn between two calls for the polynomial surface, one with true
            // before it and one with false after it.
            CurvePainter(*this).DrawPolynomialSurfaceAt(*c, true);
            SurfacePainter(*this).DrawCurve3D(*c);
            CurvePainter(*this).DrawPolynomialSurfaceAt(*c, false);
            if (!behind && error.Severity() < 3)
                ColorRefPainter(*this).DrawColorRefBar(*c);
        }
    } catch (const AnyError& e) {
        error.Set(610, 3, DA_DrawCurve, index, e.What(), 0);
    } catch (...) {
        // Catching everything else as well makes sure the reset of textContext_ below is reached.
        error.Set(610, 3, DA_DrawCurve, index, "Ausnahmefehler", 0);
    }
    textContext_ = nullptr;
    return error;
}

DiagError DiagramPainter::DrawAxes(int pass)
{
    DiagError& error = error_;
    const DiagSettings& s = d_.s;
    DiagramDrawing& drawn = drawn_;
    SetPenWidth(s.axisLineWidth);
    try {
        DrawAxisLines(pass);
        // Title and caption belong to the measuring pass 0 and the front pass 1; pass -1 draws
        // axis lines only.
        if (pass >= 0) {
            TextPlacement p;
            p.InitFor(d_);
            p.color = static_cast<int32_t>(s.captionColor);
            const double midX = s.boxX + s.boxWidth / 2;
            const double top = s.boxY + d_.Projection().height;
            // Cleared first, so that a title or caption since emptied leaves no old rectangle
            // behind.
            drawn.titleRect = drawn.captionRect = DiagRect();
            if (!RichText::IsEmpty(s.title.c_str())) {
                p.flags = TA_Centred;
                const double lines = RichText::CountLines(s.title.c_str(), textContext_);
                // The start is raised by the full text height so that the lines run down towards
                // the box. Two lines at spacing 1.2, distance 0.5 and line height 10 start 29
                // above it.
                p.SetPage(midX, top + (lines * s.lineSpacing + s.titleDistance) * Metrics().lineHeight);
                DrawRichText(s.title.c_str(), p, true, &drawn.titleRect);
            }
            if (!RichText::IsEmpty(s.caption.c_str())) {
                p.flags = s.captionCentred ? TA_Centred : 0;
                p.SetPage(s.captionCentred ? midX : s.boxX, s.boxY - s.captionDistance * Metrics().lineHeight);
                DrawRichText(s.caption.c_str(), p, true, &drawn.captionRect);
            }
        }
    } catch (const AnyError& e) {
        // Severity 2 is below the limit at which Draw stops, so curves and legend still follow.
        error.Set(310, 2, DA_DrawAxis, drawingAxis_, e.What(), 0);
    }
    return error;
}
