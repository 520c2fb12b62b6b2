// Rows of the axis and curve lists and the curve label (see SelectionRows.h).
#include "diagram/SelectionRows.h"

#include <cctype>
#include <cstdio>

#include "base/Utf8Chars.h"
#include "diagram/Axis.h"
#include "diagram/AxisGroup.h"
#include "diagram/Diagram.h"

namespace {

// Answers list queries key by key, turning axis groups, axes and curves of a diagram into row
// texts. An axis index holds both group and direction: a / 3 is the group and a % 3 picks the
// letter from this array, so 4 is the Y axis of the second group. AxisLinkRow and AxisListRow
// build on AxisBoxRow and pass on its 0 or -1, while curves get their label from CurveLabelOf.
// Numbers count from 0 inside and are shown from 1.
constexpr char kRowDirLetters[] = "XYZ";

int DataSetNumberOf(const Curve& c)
{
    const CurveData* data = c.Data();
    return data ? data->dataSetNumber : -1;
}

}  // namespace

bool CurveLabel(std::string& out, const Diagram* d, int n, int form)
{
    return d && CurveLabelOf(out, *d, d->GetCurve(n), n, form);
}

bool CurveLabelOf(std::string& out, const Diagram& diagram, const Curve* c, int n, int form)
{
    const Diagram* d = &diagram;
    char buf[400];
    if (c) {
        const bool withText = !(form & CLF_NO_TEXT) && !c->legend.text.empty();
        const char* format = (form & CLF_NUMBERED) ? "%d. Kurve" : "Kurve %d";
        bool withSet = !(form & CLF_NO_SET) && DataSetNumberOf(*c) >= 0;
        // The bare number needs a text beside it, so a curve without one keeps the long form:
        // curve 2 with the text Last reads "3: Last", without it "Kurve 3".
        if ((form & CLF_NUMBER_ONLY) && withText) {
            format = "%d";
            withSet = false;
        }
        int len = std::snprintf(buf, sizeof buf, "%s", (form & CLF_LEADING_COMMA) ? ", " : "");
        len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), format, n + 1);
        out = buf;
        if (withSet) {
            std::snprintf(buf, sizeof buf, " (DS %d)", DataSetNumberOf(*c) + 1);
            out += buf;
        }
        if (withText)
            out += ": " + c->legend.text;
    } else {
        // Without a curve the only valid key is the one after the last curve, and this returns
        // before out is touched.
        if (!(form & CLF_TEMPLATE_ROW) || n != d->CurveCount() || !d->TemplateCurve())
            return false;
        out = (form & CLF_LEADING_COMMA) ? ", Kurvenvorlage" : "Kurvenvorlage";
    }
    if (form & CLF_TRAILING_COLON)
        out += ": ";
    return true;
}

int AxisGroupRow(const Diagram& d, int g, int mode, std::string& text)
{
    const AxisGroup* group = d.Groups().GetGroup(g);
    if (!group)
        return -1;
    int present = 0;
    const int directions = d.ValidDirections();
    for (int dir = 0; dir < directions; ++dir)
        present += group->Get(dir) != nullptr;
    // With one axis in two directions the group is left out by mode 2, listed by mode 1 and left
    // out by mode -1.
    if ((mode == 2 && present < directions) || (mode == 1 && present == 0) || (mode == -1 && present > 0))
        return 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d. Achsengruppe", g + 1);
    text = buf;
    return 1;
}

int AxisBoxRow(const Diagram& d, int a, std::string& text)
{
    // The sign is tested first because -1 / 3 is 0 in C++ and would pass for the first group.
    if (a < 0 || !d.Groups().HasGroup(a / 3))
        return -1;
    const Axis* axis = d.GetAxisSlot(a);
    if (!axis)
        return 0;
    text = axis->name;
    return 1;
}

int AxisLinkRow(const Diagram& d, const Axis* own, int a, std::string& text)
{
    const int answer = AxisBoxRow(d, a, text);
    if (answer <= 0)
        return answer;
    const Axis* axis = d.GetAxisSlot(a);
    if (axis == own) {
        text = "(eigene Skalierung)";
        return 1;
    }
    // Follow the links (link = index + 1 of the next axis) to an axis of its
    // own scale; a chain that breaks, returns to this axis or passes the own
    // axis cannot be the own axis's link target. A cycle elsewhere in the
    // chain is cut by the number of slots.
    const Axis* at = axis;
    for (int steps = 0; at->link > 0; ++steps) {
        const Axis* next = d.GetAxisSlot(at->link - 1);
        if (!next || next == axis || next == own || steps > 3 * kMaxAxisGroups)
            return 0;
        at = next;
    }
    return 1;
}

int AxisListRow(const Diagram& d, int a, std::string& text)
{
    const int answer = AxisBoxRow(d, a, text);
    if (answer <= 0)
        return answer;
    char def[32];
    std::snprintf(def, sizeof def, "%c%d-Achse", kRowDirLetters[a % 3], a / 3 + 1);
    const std::string& name = d.GetAxisSlot(a)->name;
    bool alike = !name.empty() && name[0] == def[0];
    // Compares only the digits of the default name, one or two: for the Y axis of the second group
    // "Y2 Druck" stays as it is, while "Druck" becomes "Y2: Druck".
    for (int i = 1; i <= 2 && alike; ++i)
        if (std::isdigit(static_cast<unsigned char>(def[i])) && (name.size() <= static_cast<size_t>(i) || name[i] != def[i]))
            alike = false;
    if (alike)
        return 1;
    std::string prefix(1, def[0]);
    for (int i = 1; std::isdigit(static_cast<unsigned char>(def[i])); ++i)
        prefix += def[i];
    text = prefix + ": " + name;
    // The limit covers the prefix too; a name that starts like the default has returned above at
    // full length.
    text.resize(Utf8CharsLength(text, 15));
    return 1;
}

int AxisIListRow(const Diagram& d, int a, std::string& text)
{
    if (a < 0 || !d.Groups().HasGroup(a / 3))
        return -1;
    const Axis* axis = d.GetAxis(a);
    if (!axis)
        return 0;
    text = axis->name;
    if (!axis->text.empty())
        text += ":  " + axis->text;
    return 1;
}

int CurveRow(const Diagram& d, int k, int form, std::string& text)
{
    return CurveLabel(text, &d, k, form) ? 1 : -1;
}

int CurveListRow(const Diagram& d, int k, int mode, std::string& text)
{
    const int n = d.CurveCount();
    if (k < n) {
        const Curve* c = d.GetCurve(k);
        if (!c || (mode == CLM_REFERENCING && DataSetNumberOf(*c) < 0))
            return 0;
        return CurveLabel(text, &d, k, 0) ? 1 : 0;
    }
    // With four curves the keys 0 to 3 are curves and key 4 is the template in this mode; in the
    // other modes the list ends at key 4.
    if (k == n && mode == CLM_WITH_TEMPLATE) {
        text = "Kurvenvorlage";
        return 1;
    }
    return -1;
}
