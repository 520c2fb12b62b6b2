// The rows of the lists that pick axis groups, axes and curves of a diagram,
// and the label that names a curve. Each row function answers for one key as
// a keyed list asks for it: 1 a row with that text, 0 the key is left out,
// -1 the list ends.
#pragma once

#include <string>

class Axis;
class Curve;
class Diagram;

// Bits of CurveLabel's form.
enum : int {
    CLF_NUMBERED = 1,        // "%d. Kurve" in place of "Kurve %d"
    CLF_NUMBER_ONLY = 2,     // only the number when there is a text
    CLF_NO_SET = 4,          // no data-set number
    CLF_NO_TEXT = 8,         // no legend text
    CLF_LEADING_COMMA = 0x10,
    CLF_TRAILING_COLON = 0x20,
    CLF_TEMPLATE_ROW = 0x40, // the key after the last curve names the template
};

// The text naming curve n of d by the form; false (out unchanged) when there
// is no such curve, unless the form's template row applies.
bool CurveLabel(std::string& out, const Diagram* d, int n, int form);
// The same for curve c, the n-th of d, that the caller has found already
// (null: the template's row).
bool CurveLabelOf(std::string& out, const Diagram& d, const Curve* c, int n, int form);

// Axis group g: "%d. Achsengruppe". Mode 2 lists complete groups only, 1
// groups with an axis, -1 empty groups, any other mode every group.
int AxisGroupRow(const Diagram& d, int g, int mode, std::string& text);
// Axis index a with its name (Z axes of 2D diagrams included).
int AxisBoxRow(const Diagram& d, int a, std::string& text);
// As AxisBoxRow; the own axis reads "(eigene Skalierung)", and an axis whose
// chain of links is broken, circular or leads to the own axis is left out.
int AxisLinkRow(const Diagram& d, const Axis* own, int a, std::string& text);
// The axis name, or the default name's letter and digits, ": " and the name
// (15 characters at most) when the name does not start like the default.
int AxisListRow(const Diagram& d, int a, std::string& text);
// The axis name and ":  " with the axis text (no Z axes of 2D diagrams).
int AxisIListRow(const Diagram& d, int a, std::string& text);
// A curve by CurveLabel of the form; the key after the last curve is the
// template's row with the form's template bit.
int CurveRow(const Diagram& d, int k, int form, std::string& text);

// Modes of the curve list of the page's commands.
enum : int {
    CLM_ALL = 0,
    CLM_WITH_TEMPLATE = 1,   // the row "Kurvenvorlage" after the curves
    CLM_REFERENCING = 2,     // only curves that refer to a data set
};
int CurveListRow(const Diagram& d, int k, int mode, std::string& text);
