// One axis of a diagram: its stored 548-byte record (type, range, ticks,
// labels, grid, sides, texts, link), the owner and the placement state the
// layout computes, and the description (AxisSpec) new axes are made from.
// The axis index of a slot is group x 3 + direction (0 X, 1 Y, 2 Z); links
// store index + 1, 0 meaning none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/RecordIO.h"
#include "diagram/DiagRect.h"

class Arry;

class Diagram;
class DiagramPainter;
class LabelSet;
class TickList;

enum AxisType : int16_t {
    AT_Undivided = 1,
    AT_Linear = 2,
    AT_Log = 3,        // labels as powers of ten
    AT_LogPlain = 4,   // labels as plain numbers
};

enum AxisLineFlags : uint16_t {
    ALF_NoLine = 1,
    ALF_TicksBeforeLower = 2,
    ALF_TicksBeyondUpper = 4,
    ALF_BreakMark = 8,
};

// The description of a new axis (also the unit of the profile's axis keys).
struct AxisSpec {
    double position1 = 0;
    int32_t type = AT_Linear;   // 0: hidden
    std::string name;           // at most 15 bytes stored
    double grid1 = 0;
    int32_t link = 0;
    uint32_t index = 0;
    // The placed variant.
    double position2 = 0;
    double grid2 = 0;

    // "%c%d-Achse", linear, unlinked, side-1 position by the group.
    void Init(int direction, int group);
    // Init, then the names of groups 0 and 1; group 1 undivided and linked
    // to the group-0 axis of its direction.
    void InitDefault(int direction, int group);
    // Init, then both positions from the placement table, both grids 0.
    void InitPlaced(int direction, int group);
    void InitPlacedIndex(uint32_t axisIndex) { InitPlaced(axisIndex % 3, axisIndex / 3); }
    void SetPositions(double p1, double p2) { position1 = p1, position2 = p2; }
    void SetGrids(double g1, double g2) { grid1 = g1, grid2 = g2; }
};

// The default name of an axis slot.
std::string DefaultAxisName(int direction, int group);

// What the layout computes for an axis and drawing uses. Angles are in
// radians on the page (the space axis's drawn angle already bent by the
// page aspect), so a vector of length l at angle a is (l cos a, l sin a).
struct AxisPlacement {
    double length = 0;
    double nominalAngle = 0, drawnAngle = 0;
    double originX = 0, originY = 0;
    // The current frame of offsets (Axis::SetDirection).
    double angle = 0, dirX = 1, dirY = 0;
    // Per side: the length and drawn angle of the axis crossing there.
    double crossLength[2] = {0.5, 0.5};
    double crossAngle[2] = {0, 0};
    double sideSign = 1;
    double lineHeight = 0;   // of the last layout
    double digitWidth = 0;
    int32_t axisIndex = 0;
    int16_t diagType = 2;
};

// The scale of an axis in axis units (decades on log types): limits, ticks,
// the display factor and offset, and how data values are taken. The scale
// page of the axis dialog edits it; a linked axis copies most of it.
struct AxisScale {
    double lower = 0, upper = 1;
    int16_t reversed = 0;
    double endDistance = 0;
    double startDistance = 0;
    double step = 0.2;
    int16_t unlabelled = 0;
    int16_t intermediate = 1;
    int16_t logSubdivision = -1;
    double factor = 1, offset = 0;
    int16_t dataScaled = 1;
    int16_t labelIntermediate = 0;
};

// How ticks and labels are drawn and written (the labels page).
struct AxisLabelStyle {
    double outerTick = 0;
    int16_t minDigits = 4;
    double tickLabelDistance = 0.33;
    double labelTextDistance = 1.0;
    int16_t roundingError = 4;
    int16_t freeFormatOn = 0;
    std::string labelFormat;
    // Per pair of bits (side 1, side 2): ticks, no grid at intermediate
    // ticks, labels, further pairs; bit 15: sides still to be chosen.
    uint16_t sideFlags = 0x8033;
};

// One side of an axis: the grid drawn towards it (0 none, 1 solid, v in
// (0, 1) dashed, v < 0 dotted) and where the axis crosses it.
struct AxisSide {
    double grid = 0;
    double position = 0;
};

// The reserved bytes and words of the stored record, carried unchanged.
struct AxisReserved {
    uint8_t head[4] = {};
    int16_t a = 0;
    double b = 0, c = 0;
    int16_t d = 0, e = 0;
    uint8_t tail[12] = {};
};

class Axis {
public:
    static constexpr size_t kSize = 548;
    static constexpr size_t kTextSize = 256;
    static constexpr size_t kNameSize = 16;
    static constexpr size_t kFormatSize = 80;
    static constexpr uint16_t kVersion = 3;

    explicit Axis(Diagram* owner);
    Axis(Diagram* owner, const AxisSpec& axisDef, bool placed = false);
    Axis(Diagram* owner, double position, const std::string& name);
    Axis(const Axis& other) = default;
    Axis& operator=(const Axis&) = default;

    // Every default but the side-1 position, the name, the angles, the sides
    // mark and the last reserved bytes.
    void Init(Diagram* owner);

    // Type 0 hides the axis; a divided type on an undivided axis clears the
    // no-line bit; for log types a data-scaled argument >= 0 sets the flag.
    int16_t SetType(int type, int dataScaled);
    void SetTypeCode(int code);
    int GetTypeCode() const;
    void SetText(const std::string& t);
    void SetName(const std::string& n);
    // A format switches the free label format on, null switches it off.
    void SetLabelFormat(const char* format);
    void SetSides(int side1, int side2);
    void SetSidePairs(uint16_t value, uint16_t mask);
    void SetDefaultSides(uint16_t mask) { SetSidePairs(DefaultSides(), mask); }
    uint16_t DefaultSides() const;
    uint16_t SideAllowed(int side) const;
    bool HasSideFlag(uint16_t bit, int side) const;
    void SetGridAtIntermediate(int side1, int side2);
    void SetGridMode(int mode1, int mode2);
    void SetUnlabelled(int n);
    void CopyFormat(const Axis& other);
    void CopyScale(const Axis& other);
    bool IsLogScaled() const { return scale.dataScaled != 0 && type > AT_Linear; }
    bool IsDivided() const { return type >= AT_Linear; }
    void ShiftTextDistance(double d);
    int Direction() const { return placement.axisIndex % 3; }
    bool IsLogType() const { return type > AT_Linear; }

    // ---- value spaces (AxisScale.cpp). Axis values are data values, or
    // their decimal logarithms on log-scaled axes; display values are axis
    // values times the factor plus the offset; relative positions run from
    // 0 at the start of the axis to 1 at its end.
    double ToDisplay(double x) const { return x * scale.factor + scale.offset; }
    double FromDisplay(double x) const { return (x - scale.offset) / scale.factor; }
    double ValueAt(double t) const;
    double DisplayValueAt(double t) const { return ToDisplay(ValueAt(t)); }
    double RelativeOf(double x) const;
    double PageLengthOf(double x) const { return RelativeOf(x) * placement.length; }
    // The axis value at a page coordinate along the axis (x for X axes, y
    // for the vertical axis, a distance for the receding one).
    double ValueAtPage(double position) const;
    double SignedRange() const { return scale.reversed ? scale.lower - scale.upper : scale.upper - scale.lower; }
    double Epsilon(bool displayUnits) const;
    void LimitsInData(double out[2]) const;
    double ToData(double x) const;
    // The relative positions of an array become axis values, and back.
    void RelativeToAxisArray(Arry& values) const;
    void AxisToRelativeArray(Arry& values) const;

    // ---- scale setting (AxisScale.cpp)
    // Fits the limits to the axis values min..max, rounded to a step when
    // asked; returns the step.
    double FitRange(double min, double max, bool round);
    // 0 when a = b (limits unchanged), 1 when a < b, -1 when the limits
    // were given swapped. Intervals <= 0 choose the step automatically.
    int SetLimits(double a, double b, int intervals);
    int SetBounds(double a, double b);
    void AutoStep();
    double SetDivision(int intervals, int subdivision, int unlabelledTicks, double start, double end,
                       bool relative);

    // ---- ticks (AxisTicks.cpp)
    // Every tick from the start to the end of the axis (padEnd keeps a
    // margin before the upper limit for an arrow head); at most 1001.
    void MakeTicks(TickList& list, bool padEnd) const;
    void LimitTicks(TickList& list) const;
    // x becomes the page length of the axis value x; false when it lies
    // where the axis may not draw.
    bool TickOffset(double& x) const;

    // ---- label numbers (AxisLabels.cpp)
    void LabelDigits(LabelSet& set, bool labelledOnly) const;
    // The label of the display value x; returns the flags for the next
    // label (2: exponent form from now on).
    int FormatLabel(std::string& out, double x, const LabelSet& set, int flags) const;
    // Checks a free label format with the letters of this axis's direction
    // only; false with the checker's message.
    bool CheckLabelFormat(const char* format, std::string& error) const;

    // ---- drawing (AxisDraw.cpp): pass -1 behind the curves, 0 alone, 1 in
    // front; true when the line belongs to the pass
    bool Draw(DiagramPainter& painter, int pass, bool lineOnly);
    void DrawTicks(DiagramPainter& painter, const LabelSet& list, int side);
    void DrawGrid(DiagramPainter& painter, const LabelSet& list, int side);
    // From the current point along (a, b) in the current frame, in segments
    // of |c| of the length: dots for c < 0, dashes for c > 0.
    void GridLine(DiagramPainter& painter, double a, double b, double c);
    void DrawBreakMark(DiagramPainter& painter);
    // The extent of the labels across the axis.
    double DrawLabels(DiagramPainter& painter, LabelSet& list);
    bool LabelsShown() const;
    double TickLength(const DiagramPainter& painter, int side) const;
    bool IsBehind() const;
    bool GridInFront(int side) const;
    // Snaps a dragged position to the ticks of the crossing axis or to
    // twentieths and sixteenths.
    void MovePosition(int which, double delta, double tolerance);

    // ---- placement (AxisPlacement.cpp), set by the diagram's layout
    void SetGeometry(uint32_t index, int16_t type, double length, double nominal, double drawn);
    // Side s crosses other (null: none); side 0 places the origin at the
    // box corner, side 1 moves it along the second crossing direction.
    void SetCrossing(const Axis* other, int side);
    void UpdateSideSign();
    void SetDirection(double angle);
    // (a, b) in the current frame as a page vector.
    void Rotate(double a, double b, double& x, double& y) const
    {
        x = a * placement.dirX - b * placement.dirY;
        y = a * placement.dirY + b * placement.dirX;
    }
    // The position that decides on which side ticks and labels go.
    double CrossingPosition(int side) const { return side == 0 ? sides[0].position : sides[1].position; }
    double RelevantPosition() const;

    template <class IO>
    void Fields(IO& io);

    AxisScale scale;
    int16_t type = AT_Linear;
    AxisLabelStyle labelStyle;
    AxisSide sides[2];
    double angles[2] = {};
    std::string text;
    std::string name;
    int16_t link = 0;
    uint16_t version = kVersion;
    uint16_t sidesMark = 0;
    uint16_t lineFlags = 0;
    AxisReserved reserved;

    Diagram* owner = nullptr;
    AxisPlacement placement;
    // The pen of the current draw (page coordinates).
    double penX = 0, penY = 0;
    // Repairs non-finite limits and rounds them to s (FitRange's worker).
    void SetRange(double lo, double hi, double s);
};

template <class IO>
void Axis::Fields(IO& io)
{
    io.Raw(reserved.head, sizeof reserved.head);
    io.I16(type);
    io.F64(scale.lower);
    io.F64(scale.upper);
    io.I16(scale.reversed);
    io.F64(scale.endDistance);
    io.F64(scale.startDistance);
    io.F64(scale.step);
    io.I16(scale.unlabelled);
    io.I16(scale.intermediate);
    io.I16(scale.logSubdivision);
    io.F64(labelStyle.outerTick);
    io.F64(scale.factor);
    io.F64(scale.offset);
    io.I16(labelStyle.minDigits);
    io.F64(labelStyle.tickLabelDistance);
    io.F64(labelStyle.labelTextDistance);
    io.F64(sides[0].grid);
    io.F64(sides[0].position);
    io.F64(sides[1].grid);
    io.F64(sides[1].position);
    io.U16(labelStyle.sideFlags);
    io.F64s(angles, 2);
    io.Text(text, kTextSize);
    io.Text(name, kNameSize);
    io.I16(link);
    io.I16(labelStyle.roundingError);
    io.U16(version);
    io.U16(sidesMark);
    io.I16(scale.dataScaled);
    io.I16(scale.labelIntermediate);
    io.U16(lineFlags);
    io.I16(reserved.a);
    io.F64(reserved.b);
    io.F64(reserved.c);
    io.I16(reserved.d);
    io.I16(reserved.e);
    io.I16(labelStyle.freeFormatOn);
    io.Text(labelStyle.labelFormat, kFormatSize);
    io.Raw(reserved.tail, sizeof reserved.tail);
}
