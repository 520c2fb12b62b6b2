// New diagrams made the way the user set up the defaults: position, size and
// angle from the section, and the axes of each type and form.
#include <cstdio>
#include <memory>

#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDefaults.h"

namespace {

// The axis keys are named "Axis%d.<key>".
std::string AxisKey(int number, const char* key)
{
    char name[40];
    std::snprintf(name, sizeof name, "Axis%d.%s", number, key);
    return name;
}

// Exactly n numbers of a list, else none taken.
bool ReadExactly(const DiagProfile& p, const char* name, double* values, int n)
{
    // Asking for n + 1 numbers exposes a list that is too long: with n = 2, a list of three
    // returns 3 and is refused. The buffer has room for n up to 3, and values stays untouched on a
    // refusal.
    double buffer[4] = {};
    if (p.ReadDoubles(name, buffer, n + 1) != n)
        return false;
    for (int i = 0; i < n; ++i)
        values[i] = buffer[i];
    return true;
}

// Type, name and link of the axis with that number; false when its type is
// negative (no axis in this slot).
bool ReadAxisKeys(const DiagProfile& p, int number, AxisSpec& axisDef)
{
    // The preset type and link go in as fallbacks, so the caller must have initialised axisDef. A
    // negative type leaves the function before name and link are read.
    axisDef.type = p.ReadInt(AxisKey(number, "Type").c_str(), axisDef.type);
    if (axisDef.type < 0)
        return false;
    std::string name;
    if (p.ReadText(AxisKey(number, "Name").c_str(), name, 15))
        axisDef.name = name;
    axisDef.link = p.ReadInt(AxisKey(number, "Link").c_str(), axisDef.link);
    return true;
}

// Without a profile each slot keeps its preset: linear axes in group 0, undivided ones in group 1,
// which the simple variant leaves out. With a profile, a slot whose type reads negative gets no
// axis.
void AddAxes2D(Diagram& d, int variant, const DiagProfile* p)
{
    const int groups = variant == ND_Simple ? 1 : 2;
    for (int g = 0; g < groups; ++g) {
        for (int dir = 0; dir < 2; ++dir) {
            AxisSpec axisDef;
            axisDef.Init(dir, g);
            axisDef.type = g == 0 ? AT_Linear : AT_Undivided;
            // Two numbers per group: group 0 has axes 1 and 2, group 1 has 3 and 4.
            // WriteDiagramDefaults numbers flat diagrams the same way, so the two must change
            // together.
            const int number = 2 * g + dir + 1;
            if (p && !ReadAxisKeys(*p, number, axisDef))
                continue;
            if (variant == ND_Simple) {
                axisDef.grid1 = 0;
            } else if (p) {
                double v = 0;
                if (p->ReadDoubles(AxisKey(number, "Pos").c_str(), &v, 1) == 1)
                    axisDef.position1 = v;
                if (p->ReadDoubles(AxisKey(number, "Grid").c_str(), &v, 1) == 1)
                    axisDef.grid1 = v;
            }
            d.AddAxis(axisDef);
        }
    }
}

// The standard 3D form takes no axis keys from the profile. Its six axes are fixed here, the
// second three with the links 1, 2 and 3.
void AddAxes3DStandard(Diagram& d)
{
    for (int dir = 0; dir < 3; ++dir) {
        AxisSpec axisDef;
        axisDef.InitPlaced(dir, 0);
        d.AddAxisFromTemplate(axisDef);
    }
    for (int dir = 0; dir < 3; ++dir) {
        AxisSpec axisDef;
        axisDef.InitPlaced(dir, 1);
        axisDef.SetGrids(-0.01, -0.01);
        axisDef.link = dir + 1;
        if (Axis* a = d.AddAxisFromTemplate(axisDef))
            a->SetSides(0, 0);
    }
    d.SetAreaColors(-5, 0xE0F0E0);
}

void AddAxes3DSimple(Diagram& d, const DiagProfile* p)
{
    for (int index = 0; index < 12; ++index) {
        AxisSpec axisDef;
        axisDef.InitPlacedIndex(static_cast<uint32_t>(index));
        // Slots 3 to 11 start without an axis, so three axes result when there is no profile. A
        // profile fills a further slot by giving it a type of 0 or more.
        if (index >= 3)
            axisDef.type = -1;
        if (p && ReadAxisKeys(*p, index + 1, axisDef)) {
            double v[2] = {};
            if (ReadExactly(*p, AxisKey(index + 1, "Pos").c_str(), v, 2))
                axisDef.SetPositions(v[0], v[1]);
            if (ReadExactly(*p, AxisKey(index + 1, "Grid").c_str(), v, 2))
                axisDef.SetGrids(v[0], v[1]);
        }
        if (axisDef.type >= 0)
            d.AddAxisFromTemplate(axisDef);
    }
}

void AddAxesContour(Diagram& d, int variant)
{
    AxisSpec x, y, z;
    x.InitPlaced(0, 0);
    y.InitPlaced(1, 0);
    y.SetPositions(0, 0);
    z.InitPlaced(2, 0);
    d.AddAxisFromTemplate(x);
    d.AddAxisFromTemplate(y);
    if (Axis* a = d.AddAxisFromTemplate(z))
        a->labelStyle.outerTick = 0.5;
    if (variant == ND_Standard) {
        AxisSpec x1, y1;
        x1.InitPlaced(0, 1);
        x1.type = AT_Undivided;
        y1.InitPlaced(1, 1);
        y1.type = AT_Undivided;
        y1.SetPositions(0, 1);
        d.AddAxisFromTemplate(x1);
        d.AddAxisFromTemplate(y1);
    }
    auto curve = std::make_unique<Curve>(DT_2D);
    curve->SetSurfaceMode(0, true);
    curve->SetColorScaleUse(0, 0);
    d.SetTemplateCurve(std::move(curve));
}

}  // namespace

const char* DiagDefaultsSection(int type)
{
    return type == DT_2D ? "Diag2D" : "Diag3D";
}

void WriteDiagramDefaults(const Diagram& d, DiagProfileWriter& out)
{
    const bool flat = d.Type() == DT_2D;
    const double position[2] = {d.s.boxX, d.s.boxY};
    out.WriteDoubles("Position", position, 2);
    // The count must suit the type, since NewDiagramFromProfile refuses a size list that does not
    // have exactly two numbers for a flat diagram and three otherwise.
    const double size[3] = {d.s.boxWidth, d.s.boxHeight, d.s.spaceLength};
    out.WriteDoubles("Size", size, flat ? 2 : 3);
    if (!flat)
        out.WriteDoubles("Angle", &d.s.spaceAngle, 1);
    const int directions = d.ValidDirections();
    const int sides = flat ? 1 : 2;
    for (int g = 0; g < d.Groups().Count(); ++g) {
        for (int dir = 0; dir < directions; ++dir) {
            const int number = flat ? 2 * g + dir + 1 : 3 * g + dir + 1;
            const Axis* a = d.GetAxisAt(dir, g);
            if (!a) {
                // An empty slot is written as -1 rather than left out: with the key missing,
                // reading would fall back to the preset type and the axis would come back.
                out.WriteInt(AxisKey(number, "Type").c_str(), -1);
                continue;
            }
            out.WriteInt(AxisKey(number, "Type").c_str(), a->type);
            out.WriteText(AxisKey(number, "Name").c_str(), a->name);
            out.WriteInt(AxisKey(number, "Link").c_str(), a->link);
            const double pos[2] = {a->sides[0].position, a->sides[1].position};
            out.WriteDoubles(AxisKey(number, "Pos").c_str(), pos, sides);
            const double grid[2] = {a->sides[0].grid, a->sides[1].grid};
            out.WriteDoubles(AxisKey(number, "Grid").c_str(), grid, sides);
        }
    }
}

// Builds the diagram in the order frame, axes, links. A null profile gives the presets alone. The
// caller owns the result.
Diagram* NewDiagramFromProfile(int type, int variant, const DiagProfile* p)
{
    auto d = std::make_unique<Diagram>(type);
    if (p) {
        double v[3] = {};
        if (p->ReadDoubles("Position", v, 2) == 2)
            d->SetPosition(v[0], v[1]);
        const int sizeCount = type == DT_2D ? 2 : 3;
        // The angle is looked up inside this branch, so a profile without a complete size list
        // leaves the angle at its default as well.
        if (ReadExactly(*p, "Size", v, sizeCount)) {
            d->SetSize(v[0], v[1], type == DT_2D ? 0 : v[2]);
            if (type != DT_2D && p->ReadDoubles("Angle", v, 1) == 1)
                d->SetSpaceAxisAngle(v[0]);
        }
    }
    if (type == DT_2D)
        AddAxes2D(*d, variant, p);
    else if (type == DT_3D && variant == ND_Simple)
        AddAxes3DSimple(*d, p);
    else if (type == DT_3D)
        AddAxes3DStandard(*d);
    else
        AddAxesContour(*d, variant);

    // The abscissae of every further group (and in 3D the depth axes) share
    // the scale of group 0; the ordinates keep their own.
    const int ordinate = type == DT_2D ? 1 : 2;
    // Here an axis is counted as 3 * group + direction, whatever the type. In 2D, axis 3 is linked
    // to 0, 4 is left alone and 5 is linked to 2; in 3D, 3 goes to 0, 4 to 1 and 5 is left alone.
    // The loop ends at the first group that does not exist, so it has to run after the axes are
    // added.
    for (int a = 3; d->Groups().HasGroup(a / 3); ++a)
        if (a % 3 != ordinate)
            d->SetAxisLink(a, a % 3);
    return d.release();
}
