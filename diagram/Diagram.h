// One diagram: its settings block, axis groups, curves and template curve,
// its undo copy and error record. It never draws by itself: a DiagramPainter
// draws it on the page of its owner window (which receives its change
// notices), with CurvePainter, SurfacePainter, DiagramLegend and
// ColorRefPainter for the curves, legend and colour references; the objects
// under the mouse are found and edited by DiagramHitTest and DiagramObjEdit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagram/AxisGroup.h"
#include "diagram/Curve.h"
#include "diagram/DiagChange.h"
#include "diagram/DiagError.h"
#include "diagram/DiagObjRef.h"
#include "diagram/DiagRect.h"
#include "diagram/DiagramDrawing.h"
#include "diagram/DiagSettings.h"

class ColorScale;
struct ContourGrid;
struct GridWindow;
struct DataLabelParams;
class ExtraGeometry;
class PageMapping;
struct BoxGeometry;
struct SurfacePointSet;
namespace RichText {
struct ExprContext;
}
class d2DSet;

// What a curve hit test found: the data index of the point or bar, and the
// second index of a grid point (-1 otherwise).
struct CurveHitPoint {
    int32_t i = -1, j = -1;
};

// The results of the space-axis projection.
struct DiagProjection {
    double angle = 0;         // effective space-axis angle (radians)
    double tanA = 0, sinA = 0, cosA = 1;
    double depthX = 0, depthY = 0;
    double verticalLength = 0;
    double spaceLength = 0;   // effective space-axis length
    double height = 0;        // effective height
};

// The number characters of the page the diagram is shown on (its window
// sets them): the decimal character and the multiplication sign of powers
// of ten (x, or the middle dot).
struct DiagPageChars {
    char decimal = '.';
    bool middleDot = false;
};

// Where the first free texts of new curves go (page fractions).
struct CurveTextLayout {
    double firstX = 0.05, firstY = 0.95;
    double columnStep = 0.3;
    double rowStep = -0.1;   // negative: rows go down
};

class Diagram {
public:
    static constexpr double kContourAngle = 1.570796326794;

    explicit Diagram(int type);
    // An empty diagram (no axes, curves or settings) for a reader to fill.
    Diagram();
    // other's settings and axes, then copies of its curves.
    Diagram(const Diagram& other, bool shareData);
    Diagram(const Diagram&) = delete;
    Diagram& operator=(const Diagram&) = delete;
    ~Diagram();

    void InitEmpty();
    void SetDefaults(int type);
    void Clear();
    void CopySettings(const Diagram& other);
    void CopyCurvesFrom(const Diagram& other, bool shareData);

    // ---- undo copy
    bool SaveUndoCopy();
    void RenewUndoCopy();
    void KeepUndoCopy(bool on);
    std::unique_ptr<Diagram> TakeUndoCopy();
    void DropUndoCopy();
    bool UndoDisabled() const { return undoDisabled_; }
    const Diagram* UndoCopy() const { return undo_.get(); }

    // ---- moving content
    static void MergeFrom(Diagram& source, Diagram& target, uint32_t flags);
    // Null, or the refusal message.
    const char* MoveContentTo(Diagram& target, uint32_t flags, int index);

    // ---- geometry and settings
    int Type() const { return s.type; }
    void SetPosition(double x, double y);
    void Shift(double dx, double dy);
    void SetSize(double width, double height, double depth);
    void ScaleSize(double fw, double fh, double fd);
    double SetSpaceAxisAngle(double degrees);
    void SetType(int type, bool rescale);
    void ChangeType(int type);
    void ExchangeXY();
    void SetTextFactors(double size, double sub, double raise);
    bool SetTextColor(int64_t color);
    void SetAreaColors(int64_t background, int64_t dataArea);
    void SetAxisColors(int64_t axis, int64_t label, int64_t grid, int64_t caption);
    void ResetLights();
    bool ShowLegend(int n);
    void SetLegendPos(double x, double y, uint16_t anchor);
    void SetLegendOptions(int symbolWidth, int frame, int textInCurveColor, int transparent, uint32_t background);
    void GetLegend(DiagLegend& out) const;
    void SetLegend(const DiagLegend& in);
    void SetTitle(const std::string& t);
    void SetCaption(const std::string& t);
    double ComputeProjection();
    const DiagProjection& Projection() const { return proj_; }

    // ---- layout and the geometry of the last drawing (DiagramOutput.cpp);
    // DiagramPainter draws.
    void LayoutAxes();
    // Marks the layout out of date and clears what a plot-file reader must
    // not inherit (undo copy, curves, character height, drawn extent).
    void ResetLayoutState();
    // ---- what the curve painters share (Curve2D.cpp, CurveGeometry.cpp)
    // The curve's points without NaN, thinned, relative to the box (a
    // missing axis reported to error, as with the polynomial's); the
    // data index of each point into indices when given. gaps (when given)
    // gets 1 for each point that a NaN in Y separates from the one before.
    // The point count.
    int PrepareCurvePoints(DiagError& error, const Curve& c, std::vector<double>* xy, std::vector<int32_t>* indices,
                           std::vector<uint8_t>* gaps = nullptr) const;
    // ---- polynomials (PolynomialPoints.cpp)
    // The points the curve's polynomial is drawn through, relative to the
    // box: in a 2D view count points (<= 0: the polynomial point density
    // across the box) in xyz[0] and xyz[1]; in 3D and contour views the
    // grid xyz[0] x xyz[1] with the heights xyz[2] (scattered data: one
    // height per pair). The number of X values, 0 for nothing to draw.
    int PreparePolynomialPoints(DiagError& error, const Curve& c, std::vector<double>* xyz, int count) const;
    // Data values v of view direction dir cut to where the polynomial is
    // drawn and the axis shows; the count left.
    uint32_t RestrictToPolynomialRange(DiagError& error, std::vector<double>& v, int dir, const Curve& c, GridWindow& window,
                                       bool noInterpolation) const;
    // The two point buffers the curve code reuses (drawing, hit tests,
    // markings), so a large curve is not allocated anew at every click; a
    // scratch store, not part of what the diagram shows.
    std::vector<double>* PointBuffer() const { return pointBuffer_; }

    // What the last drawing covered (the hit tests find the parts there).
    const DiagramDrawing& LastDrawing() const { return drawn_; }
    DiagramDrawing& LastDrawing() { return drawn_; }

    bool LayoutDirty() const { return layoutDirty_; }
    void MarkLayoutDirty() { layoutDirty_ = true; }
    void ClearLayoutDirty() { layoutDirty_ = false; }

    // ---- axes
    int ValidDirections() const { return s.type == DT_2D ? 2 : 3; }
    AxisGroupList& Groups() { return groups_; }
    const AxisGroupList& Groups() const { return groups_; }
    Axis* GetAxis(int index) const;
    Axis* GetAxisAt(int direction, int group) const;
    Axis* GetAxisSlot(int index) const;
    Axis* GetAxisSlotAt(int direction, int group) const;
    int CountAxes(bool includeAll) const;
    // Null when the group is 15 or above (the axis is then deleted).
    Axis* PutAxis(int direction, int group, std::unique_ptr<Axis> axis);
    Axis* AddAxis(const AxisSpec& axisDef);
    Axis* AddAxisFromTemplate(const AxisSpec& axisDef);
    Axis* NewAxis(int direction, int group, const std::string& name, double position);
    const char* PlaceAxis(std::unique_ptr<Axis> axis, int group);
    // False (the group is deleted) when the diagram already holds 15 groups.
    bool AddAxisGroup(std::unique_ptr<AxisGroup> group);
    void DeleteAxis(int index);
    void DeleteAxisGroup(int g);
    void RelinkAxes(int from, int to);
    void SetAxisLink(int index, int target);
    Axis* ResolveAxisLink(int index, bool sameDirection, bool acceptCycle) const;
    void SyncLinkedAxes();
    // ---- fitting the axes to the curves' data (DiagramFit.cpp); each
    // returns the error text, empty when none.
    std::string FitAxis(int index, bool round, bool includeExtra);
    std::string FitUnlinkedAxis(int index, bool round);
    std::string FitAxisGroup(int group, bool round);
    std::string FitAxesFrom(int index, bool round);
    std::string FitAllAxes(bool round);
    Axis* FindAxis(int direction, int group, uint32_t flags) const;
    Axis* FindAxisForCurve(int index, const Curve* curve) const;
    Axis* ReferenceAxis(int index, const Curve* curve);
    bool ReferenceLimits(int index, const Curve* curve, double out[2]);
    // Gives every axis its index and the diagram's type (the placement
    // fields the model knows).
    void UpdateAxisSlots();

    // ---- curves
    int32_t CurveCount() const { return curveCount_; }
    Curve* FirstCurve() const { return first_; }
    Curve* GetCurve(int i) const;
    Curve* GetValidCurve(int i);
    int IndexOfCurve(const Curve* c) const;
    Curve* FindCurveOfSet(const void* set) const;
    void AppendCurve(Curve* c) { InsertCurve(c, -1); }
    void InsertCurve(Curve* c, int i);
    Curve* DetachCurve(int i);
    void DeleteCurve(int i);
    Curve* AddCurve(Arry* x, Arry* y, Arry* z, int mask, bool adopt, bool style);
    Curve* AddDataSetCurve(d2DSet& set, int mask, bool share, bool style);
    Curve* AddCurveCopy(d2DSet& set, int mask, bool style);
    Curve* AppendCopyOf(const Curve& c, bool share);
    Curve* AddPrepared(Curve* c, int mask, bool style);
    Curve* TemplateCurve() const { return template_.get(); }
    void SetTemplateCurve(std::unique_ptr<Curve> c);
    bool MakeTemplateFrom(int i);
    bool ApplyTemplateTo(Curve& c, int i);
    uint32_t LogMaskFor(const Curve* c, int d) const;
    // Places the first free text of curve index (-1: the last) after those
    // of the earlier curves: 0 continued their row or column, 1 first
    // text, 2 beside them without a step, 3 new row, 4 back at the top;
    // -1 without such a curve.
    int PlaceCurveText(int index, const CurveTextLayout& layout);

    // ---- the objects' names (DiagramObjects.cpp); finding and editing them
    // under the mouse is DiagramHitTest's and DiagramObjEdit's
    // maxLength < 0: 30; number < 0: no diagram number; page: the one the
    // diagram is shown on (free texts in curve colour show only there).
    bool GetObjectName(const DiagObjRef& ref, std::string& out, int maxLength, int number,
                       const PageMapping* page) const;

    DiagSettings s;
    DiagError error;
    DiagTextMetrics metrics;
    DiagPageChars pageChars;

private:
    void ClearCurves();
    void ClearOwnedPart();
    // Lengths, angles and crossings of every axis (the layout's last step).
    void PlaceAxes();
    void RemapCurveMasks(int g);
    // FitUnlinkedAxis for count indices from first on, then the links.
    std::string FitAxesStepping(int first, int stride, int count, bool round);
    template <class F>
    void ForEachAxis(F f) const;

    Curve* first_ = nullptr;
    int32_t curveCount_ = 0;
    std::unique_ptr<Curve> template_;
    AxisGroupList groups_;
    std::unique_ptr<Diagram> undo_;
    bool undoDisabled_ = false;
    bool layoutDirty_ = true;
    DiagramDrawing drawn_;
    // The points of the curve being drawn; kept for the next one.
    mutable std::vector<double> pointBuffer_[2];
    DiagProjection proj_;
    double nominalSpaceAngle_ = 0;
};

// ---- the diagram's page units and number characters (Diagram.cpp)
// Line height of the diagram font times the line spacing.
inline double LineAdvance(const Diagram& d)
{
    return d.metrics.lineHeight * d.s.lineSpacing;
}
// The same with the metrics of the page drawn on.
inline double LineAdvance(const Diagram& d, const DiagTextMetrics& metrics)
{
    return metrics.lineHeight * d.s.lineSpacing;
}
// n digit widths of the legend font (legend offsets are given in them).
inline double LegendCharWidth(const Diagram& d, double n)
{
    return n * d.metrics.digitWidth * d.s.legendFontSize / 100;
}
// UTF-8: "\u00D7" or "\u00B7".
inline const char* GetMultiplySign(const Diagram& d)
{
    return d.pageChars.middleDot ? "\u00B7" : "\u00D7";
}
// Every "." becomes the page's decimal character; every multiplication sign
// the page's one.
void ApplyDecimalChar(const Diagram& d, std::string& text);
void ApplyMultiplyChar(const Diagram& d, std::string& text);

// ---- the box and the extent of the last drawing (DiagramOutput.cpp,
// DiagramDraw.cpp)
// False and the box when the layout is out of date (laid out anew), else
// true and the extent of the last draw.
bool GetExtent(Diagram& d, DiagRect& out);
void GetBoxRect(const Diagram& d, DiagRect& out);
void ExtendByParts(const Diagram& d, const DiagramDrawing& drawn, DiagRect& rect, int mask);
inline void ExtendByParts(const Diagram& d, DiagRect& rect, int mask)
{
    ExtendByParts(d, d.LastDrawing(), rect, mask);
}
void RelativeToPage(const Diagram& d, double u, double v, double w, double& x, double& y);
void PageToRelative(const Diagram& d, double x, double y, double& u, double& v);

// The palette number the curve's polynomial is drawn in, 0 for none
// (Curve2D.cpp).
int PolynomialColor(const Curve& c);
// ---- the curve's axes (CurveGeometry.cpp)
// Bit d when the curve's axis of direction d is logarithmic.
uint32_t LogAxisMask(const Diagram& d, const Curve* c);
// Data values and relative positions on the curve's axes (mask -1: ask the
// axis); without an axis "Bezugsachse fehlt" in the diagram's error record
// and the value unchanged.
double ValueToRelative(Diagram& diagram, int d, const Curve* c, double v, int64_t mask);
void ArrayToRelative(Diagram& diagram, int d, const Curve* c, std::vector<double>& v, int64_t mask);
double RelativeToValue(Diagram& diagram, int d, const Curve* c, double r, int64_t mask);
// The same on a diagram only read, the missing axis going to error.
double ValueToRelative(const Diagram& diagram, DiagError& error, int d, const Curve* c, double v, int64_t mask);
void ArrayToRelative(const Diagram& diagram, DiagError& error, int d, const Curve* c, std::vector<double>& v,
                     int64_t mask);
double RelativeToValue(const Diagram& diagram, DiagError& error, int d, const Curve* c, double r, int64_t mask);
double LengthToRelative(const Diagram& diagram, DiagError& error, int d, const Curve* c, double length);
double LengthToRelative(Diagram& diagram, int d, const Curve* c, double length);

// ---- the legend's text (Legend.cpp)
// 0 the title, k > 0 curve k (1-based), -k the polynomial of curve k.
int LegendEntryAtLine(Diagram& d, int line);
// line < 0: the whole legend as plain text, lines joined by CR LF.
bool GetLegendText(Diagram& d, int line, std::string& out);
void MoveLegend(Diagram& d, double dx, double dy, bool pageUnits);

// The curve's free texts are drawn on the page (null: none): their colour
// is not "none" (DiagramObjects.cpp).
bool FreeTextsShown(const Diagram& d, const Curve& c, const PageMapping* page);
