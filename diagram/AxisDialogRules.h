// The rules of the axis dialogs that need no window: the scale snapshot
// that Cancel puts back, the digits of the limit edits, the tick-length and
// grid conversions, which controls a linked or logarithmic axis enables,
// which axes may be deleted and how a new one is made, the column heads of
// the two sides and the start axis of the dialog.
#pragma once

#include <cstdint>
#include <string>

class Axis;
class Diagram;

// The scale of one axis as the dialog found it.
struct AxisScaleSnapshot {
    double lower = 0, upper = 1, step = 0, startDistance = 0, endDistance = 0, factor = 1, offset = 0;
    int16_t type = 0, intermediate = 0, link = 0, logSubdivision = 0, labelIntermediate = 0, reversed = 0,
            dataScaled = 0;

    void Take(const Axis& a);
    // Writes the scale back; the type only when keepType is false.
    void RestoreTo(Axis& a, bool keepType) const;
    bool operator==(const AxisScaleSnapshot&) const = default;
};

// The digits of the limit, factor and offset edits for the limits of an
// axis: m = -(log10(|upper - lower| / (|upper| + |lower|)) toward zero),
// taken when above 8 and above the current digits; never lowered.
int AxisEditDigits(double lower, double upper, int current);

// "&Größe der Marken (%)": the tick length / 0.008 toward zero, held to
// 0 .. 65535; a typed percentage stores percent x 0.008.
int TickLengthPercent(double tickLength);
double TickLengthFromPercent(int percent);

// A grid segment length: negative when dotted.
void GridShown(double stored, double& length, bool& dotted);
double GridStored(double length, bool dotted);

// "Y-Richtung", "Z-Richtung" or "X-Richtung": where side 0 or 1 of the axis
// of this index points.
const char* SideColumnHead(int axisIndex, int side);

// The text of static 1665 for the type shown by the type buttons.
const char* MinDigitsLabel(int type);

// The enabling of the scale page for the axis of index: without an owner
// of its scale (no link, or the link leads nowhere) every control; with one
// the scale controls are off and only the type buttons that fit the
// owner's type stay on ("ungeteilt" always).
struct AxisScaleEnabling {
    bool scale = true;                         // limits, step, distances, buttons, checks
    bool typeButton[4] = {true, true, true, true};
};
AxisScaleEnabling ScaleEnabling(const Diagram& d, int index);

// The type-dependent controls: the log sub-division box for types 3 and 4,
// the intermediate ticks for types 1 and 2; both enabled only with an own
// scale, "Zwischenteilungen beschriften" only with an own logarithmic scale.
struct AxisTypeControls {
    bool subdivisionShown = false, intermediateShown = false;
    bool subdivisionEnabled = false, intermediateEnabled = false, labelIntermediateEnabled = false;
};
AxisTypeControls TypeControls(int type, bool ownScale);

// The limits shown when the dialog switches an axis between a linear type
// and a logarithmic one, whose limits are decades: positive limits become
// their log10, a range that is not positive the decades 0 to 3 (1 to 1000);
// back to linear, decades become the values 10^x. Unchanged between two
// types of the same kind.
struct AxisLimitPair {
    double lower = 0, upper = 0;
};
AxisLimitPair LimitsForType(AxisLimitPair shown, bool wasLog, bool isLog);

// The axis of index may be deleted: its direction is not valid in the
// diagram's type, or another group holds an axis of that direction.
bool AxisDeletable(const Diagram& d, int index);

// The six buttons of the axis management for group g: 0 .. 2 delete the
// X, Y, Z axis, 3 .. 5 create it.
struct AxisManageButtons {
    bool enabled[6] = {};
};
AxisManageButtons ManageButtons(const Diagram& d, int group);

// A new axis of direction dir in group g as the diagram's type makes it:
// plain in a 2D diagram, placed from the template in the others. Null when
// the diagram refuses it.
Axis* AddAxisForType(Diagram& d, int dir, int group);

// "%c-Achse der %d. Gruppe löschen?" for the axis of index.
std::string AxisDeleteQuestion(int index);
constexpr const char* kAxisNotCreated = "Achse kann nicht erzeugt werden!";
constexpr const char* kUpperNotAboveLower = "(Die Obergrenze muß größer als die Untergrenze sein!)";

// The row the axis dialog starts at: a negative index the first axis, an
// index without an axis the next larger one that has one, else the last
// axis; -1 when the diagram has no axis.
int StartAxisIndex(const Diagram& d, int index);
// Every axis index the dialog lists (slots holding an axis), in order.
int AxisSlotCount(const Diagram& d);
