// Axis defaults, types, sides, grids and the copies of format and scale.
#include "diagram/Axis.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>

#include "base/TextEncoding.h"
#include "diagram/DiagSettings.h"

namespace {

// Builds descriptions of new axes, turns them into axes and edits their type, sides, grids, texts
// and scale. A constructor first resets the axis through Init and then applies the description or
// the given values, so later setters work on known defaults. Most setters take small integer codes
// and leave the state alone for codes they do not know. The side queries and the text shift also
// read the placement, so their answers depend on the axis index, diagram type and text sizes
// stored there.
constexpr char kDirLetters[] = "XYZ";

// Side positions of placed axes by group mod 4 and direction.
constexpr double kPlacedSide1[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};
constexpr double kPlacedSide2[4][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}};

std::string NumberedAxisName(int direction, int group)
{
    // Groups count from 1 in the name: direction 1 in group 2 gives "Y3-Achse".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%d-Achse", kDirLetters[direction % 3], group + 1);
    return buf;
}

}  // namespace

std::string DefaultAxisName(int direction, int group)
{
    if (group == 0)
        return direction == 0 ? "X-Achse" : "Y-Achse";
    if (group == 1)
        return direction == 0 ? "Obere Achse" : "Rechte Achse";
    return NumberedAxisName(direction, group);
}

void AxisSpec::Init(int direction, int group)
{
    index = static_cast<uint32_t>(group * 3 + direction);
    name = NumberedAxisName(direction, group);
    type = AT_Linear;
    link = 0;
    // The integer division moves each further pair of groups outwards by 0.05: group 2 lies at
    // -0.05, group 3 at 1.05, group 4 at -0.1.
    const double x = (group / 2) * 0.05;
    position1 = group == 0 ? 0.0 : (group % 2 ? 1 + x : -x);
    grid1 = group == 0 ? -0.01 : 0;
}

void AxisSpec::InitDefault(int direction, int group)
{
    Init(direction, group);
    if (group <= 1)
        name = DefaultAxisName(direction, group);
    if (group == 1) {
        type = AT_Undivided;
        // The group-0 axis of this direction has the index direction, and links store index + 1.
        link = direction + 1;
    }
}

void AxisSpec::InitPlaced(int direction, int group)
{
    Init(direction, group);
    // The table repeats every four groups: group 5 in direction 0 reads row 1 and gets positions 1
    // and 0.
    const int g = group % 4;
    const int d = direction % 3;
    position1 = kPlacedSide1[g][d];
    position2 = kPlacedSide2[g][d];
    // Removes the dotted grid that Init gives to group 0.
    grid1 = grid2 = 0;
}

Axis::Axis(Diagram* o)
{
    Init(o);
}

Axis::Axis(Diagram* o, const AxisSpec& axisDef, bool placed)
{
    Init(o);
    // The -1 keeps the data-scaled flag that Init has just set; type 0 in the description gives a
    // hidden axis.
    SetType(axisDef.type, -1);
    sides[0].position = axisDef.position1;
    SetName(axisDef.name);
    link = static_cast<int16_t>(axisDef.link);
    sides[0].grid = axisDef.grid1;
    if (placed) {
        sides[1].position = axisDef.position2;
        sides[1].grid = axisDef.grid2;
    }
}

Axis::Axis(Diagram* o, double position, const std::string& n)
{
    Init(o);
    sides[0].position = position;
    SetName(n);
}

// Can also run on an axis in use. Besides the kept values, reserved.head and the placement other
// than its diagram type stay as they are, so the axis index survives.
void Axis::Init(Diagram* o)
{
    const double keepPosition = sides[0].position;
    const std::string keepName = name;
    const double keepAngles[2] = {angles[0], angles[1]};
    const uint16_t keepMark = sidesMark;
    uint8_t keepReserved[sizeof reserved.tail];
    std::copy(std::begin(reserved.tail), std::end(reserved.tail), keepReserved);
    type = AT_Linear;
    scale.lower = 0;
    scale.upper = 1;
    scale.reversed = 0;
    scale.endDistance = scale.startDistance = 0;
    scale.step = 0.2;
    scale.unlabelled = 0;
    scale.intermediate = 1;
    scale.logSubdivision = -1;
    labelStyle.outerTick = 0;
    scale.factor = 1;
    scale.offset = 0;
    labelStyle.minDigits = 4;
    labelStyle.tickLabelDistance = 0.33;
    labelStyle.labelTextDistance = 1.0;
    sides[0].grid = sides[1].grid = 0;
    sides[1].position = 0;
    // Ticks and labels on both sides (bits 0, 1, 4 and 5), with bit 15 marking the sides as not
    // yet chosen.
    labelStyle.sideFlags = 0x8033;
    text.clear();
    link = 0;
    labelStyle.roundingError = 4;
    version = kVersion;
    scale.dataScaled = 1;
    scale.labelIntermediate = 0;
    lineFlags = 0;
    reserved.a = reserved.d = reserved.e = 0;
    reserved.b = reserved.c = 0;
    labelStyle.freeFormatOn = 0;
    labelStyle.labelFormat.clear();
    owner = o;
    placement.diagType = DT_2D;
    sides[0].position = keepPosition;
    name = keepName;
    angles[0] = keepAngles[0];
    angles[1] = keepAngles[1];
    sidesMark = keepMark;
    std::copy(std::begin(keepReserved), std::end(keepReserved), reserved.tail);
}

int16_t Axis::SetType(int t, int scaled)
{
    if (t == 0) {
        type = AT_Undivided;
        lineFlags |= ALF_NoLine;
        return scale.dataScaled;
    }
    if (t < AT_Undivided || t > AT_LogPlain)
        return scale.dataScaled;
    // Must run before type is overwritten, since only the step from undivided to divided brings
    // the line back. A change between divided types keeps a hidden line hidden.
    if (t >= AT_Linear && type < AT_Linear)
        lineFlags &= static_cast<uint16_t>(~ALF_NoLine);
    type = static_cast<int16_t>(t);
    if (t > AT_Linear && scaled >= 0)
        scale.dataScaled = scaled > 0 ? 1 : 0;
    return scale.dataScaled;
}

void Axis::SetTypeCode(int code)
{
    static constexpr int kTypes[7] = {0, 1, 2, 3, 3, 4, 4};
    if (code < -2 || code > 4)
        return;
    const int t = kTypes[code + 2];
    // Among the log codes the odd ones are data-scaled: code 3 gives 1 & ~2 = 1, code 4 gives 2 &
    // ~2 = 0. Other types pass -1 and keep the flag.
    SetType(t, t > AT_Linear ? (((code - 2) & ~2) != 0 ? 1 : 0) : -1);
}

// Reverses SetTypeCode except for code -2: a hidden axis is stored as undivided and reads back as
// -1.
int Axis::GetTypeCode() const
{
    switch (type) {
    case AT_Undivided:
        return -1;
    case AT_Log:
        return scale.dataScaled ? 1 : 2;
    case AT_LogPlain:
        return scale.dataScaled ? 3 : 4;
    default:
        return 0;
    }
}

void Axis::SetText(const std::string& t)
{
    text = FitStoredText(t, kTextSize - 1);
}

void Axis::SetName(const std::string& n)
{
    name = FitStoredText(n, kNameSize - 1);
}

void Axis::SetLabelFormat(const char* format)
{
    if (format) {
        labelStyle.labelFormat = FitStoredText(format, kFormatSize - 1);
        labelStyle.freeFormatOn = 1;
    } else {
        // The format text is kept, only its use is switched off.
        labelStyle.freeFormatOn = 0;
    }
}

void Axis::SetSides(int side1, int side2)
{
    const int asked[2] = {side1, side2};
    for (int s = 0; s < 2; ++s) {
        // Ticks and labels of a side switch together: bits 0 and 4 for side 1, bits 1 and 5 for
        // side 2. Values other than 0 and 1 leave the side unchanged.
        const uint16_t bits = static_cast<uint16_t>((1u | 16u) << s);
        if (asked[s] == 1)
            labelStyle.sideFlags |= bits;
        else if (asked[s] == 0)
            labelStyle.sideFlags &= static_cast<uint16_t>(~bits);
    }
    // The sides now count as chosen, even when neither argument changed anything.
    labelStyle.sideFlags &= 0x7FFF;
}

void Axis::SetSidePairs(uint16_t value, uint16_t mask)
{
    // Bit 2k of the mask selects pair k, and each selected pair receives the same two low bits of
    // value. Value 1 with mask 0x11 turns 0x8033 into 0x8011: ticks and labels on side 1 only, bit
    // 15 untouched.
    for (int k = 0; k < 7; ++k) {
        if (!(mask & (1u << (2 * k))))
            continue;
        const uint16_t pair = static_cast<uint16_t>(3u << (2 * k));
        labelStyle.sideFlags = static_cast<uint16_t>((labelStyle.sideFlags & ~pair) | ((value & 3u) << (2 * k)));
    }
}

// The result is a bit pair as SetSidePairs takes it: 1 for side 1, 2 for side 2. In 3D the sign of
// outerTick decides whether the X or the Z axis gets side 1.
uint16_t Axis::DefaultSides() const
{
    const int d = placement.axisIndex % 3;
    switch (placement.diagType) {
    case DT_Contour:
        return d == 1 ? 2 : 1;
    case DT_3D:
        if ((labelStyle.outerTick <= 0 && d == 0) || (labelStyle.outerTick > 0 && d == 2))
            return 1;
        return 2;
    default:
        return 1;
    }
}

// Returns a mask, so side 1 answers 2 when allowed; compare with zero, not with 1. A side other
// than 0 or 1 asks for both bits.
uint16_t Axis::SideAllowed(int side) const
{
    uint16_t allowed = 3;
    if (placement.diagType == DT_2D)
        allowed = 1;
    else if (placement.diagType == DT_Contour)
        allowed = placement.axisIndex % 3 == 1 ? 2 : 1;
    if (side == 0)
        return allowed & 1;
    if (side == 1)
        return allowed & 2;
    return allowed;
}

// The bit is given in its side-1 form, such as 16 for labels; doubling it reaches side 2.
bool Axis::HasSideFlag(uint16_t bit, int side) const
{
    if (SideAllowed(side) == 0)
        return false;
    if (side == 0)
        return (labelStyle.sideFlags & bit) != 0;
    if (side == 1)
        return (labelStyle.sideFlags & (bit * 2)) != 0;
    return (labelStyle.sideFlags & (bit | bit * 2)) != 0;
}

void Axis::SetGridAtIntermediate(int side1, int side2)
{
    const int asked[2] = {side1, side2};
    for (int s = 0; s < 2; ++s) {
        // The stored bit means no grid at intermediate ticks, so a request of 0 sets it and 1
        // clears it.
        const uint16_t bit = static_cast<uint16_t>(4u << s);
        if (asked[s] == 0)
            labelStyle.sideFlags |= bit;
        else if (asked[s] == 1)
            labelStyle.sideFlags &= static_cast<uint16_t>(~bit);
    }
}

void Axis::SetGridMode(int mode1, int mode2)
{
    const int modes[2] = {mode1, mode2};
    for (int s = 0; s < 2; ++s) {
        double& g = sides[s].grid;
        // With 0x1000 added, a side without a grid stays without one.
        if ((modes[s] & 0x1000) && g == 0)
            continue;
        // Switching between dotted and dashed keeps the segment length: 0.02 becomes -0.02. A
        // solid or missing grid has no usable length and falls back to 0.01.
        double v = std::fabs(g);
        if (v < 0.001 || v > 0.5)
            v = 0.01;
        switch (modes[s] & ~0x1000) {
        case 0:
            g = 0;
            break;
        case 1:
            g = 1;
            break;
        case 2:
            g = -v;
            break;
        case 3:
            g = v;
            break;
        default:
            break;
        }
    }
}

void Axis::SetUnlabelled(int n)
{
    // Larger counts are capped at the 16-bit maximum; -1 switches the labels off on both sides,
    // and other negative values do nothing.
    if (n >= 0)
        scale.unlabelled = static_cast<int16_t>(n > 32767 ? 32767 : n);
    else if (n == -1)
        labelStyle.sideFlags &= static_cast<uint16_t>(~(16u | 32u));
}

// The angles, version and owner stay this axis's own as well.
void Axis::CopyFormat(const Axis& o)
{
    // Everything but the positions, the reserved words and the placement.
    type = o.type;
    scale = o.scale;
    labelStyle = o.labelStyle;
    sides[0].grid = o.sides[0].grid;
    sides[1].grid = o.sides[1].grid;
    text = o.text;
    name = o.name;
    link = o.link;
    sidesMark = o.sidesMark;
    lineFlags = o.lineFlags;
}

void Axis::CopyScale(const Axis& o)
{
    scale.intermediate = o.scale.intermediate;
    scale.logSubdivision = o.scale.logSubdivision;
    scale.reversed = o.scale.reversed;
    scale.lower = o.scale.lower;
    scale.upper = o.scale.upper;
    scale.step = o.scale.step;
    scale.endDistance = o.scale.endDistance;
    scale.startDistance = o.scale.startDistance;
    // The type changes only across the border between linear and log. An undivided axis stays
    // undivided, and a log axis keeps its own label form.
    if ((type == AT_Linear && o.type > AT_Linear) || (type > AT_Linear && o.type == AT_Linear))
        type = o.type;
}

void Axis::ShiftTextDistance(double d)
{
    // The distance is stored in line heights for X axes and in digit widths for the others: d = 1
    // with a line height of 0.5 and sideSign -1 changes it by -2. While the unit is still 0
    // nothing moves, which also avoids dividing by zero.
    const double unit = Direction() == 0 ? placement.lineHeight : placement.digitWidth;
    if (unit > 0)
        labelStyle.labelTextDistance += placement.sideSign * d / unit;
}
