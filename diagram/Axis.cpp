// Axis defaults, types, sides, grids and the copies of format and scale.
#include "diagram/Axis.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>

#include "base/TextEncoding.h"
#include "diagram/DiagSettings.h"

namespace {

constexpr char kDirLetters[] = "XYZ";

// Side positions of placed axes by group mod 4 and direction.
constexpr double kPlacedSide1[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};
constexpr double kPlacedSide2[4][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}};

std::string NumberedAxisName(int direction, int group)
{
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
        link = direction + 1;
    }
}

void AxisSpec::InitPlaced(int direction, int group)
{
    Init(direction, group);
    const int g = group % 4;
    const int d = direction % 3;
    position1 = kPlacedSide1[g][d];
    position2 = kPlacedSide2[g][d];
    grid1 = grid2 = 0;
}

Axis::Axis(Diagram* o)
{
    Init(o);
}

Axis::Axis(Diagram* o, const AxisSpec& axisDef, bool placed)
{
    Init(o);
    SetType(axisDef.type, -1);
    position1 = axisDef.position1;
    SetName(axisDef.name);
    link = static_cast<int16_t>(axisDef.link);
    grid1 = axisDef.grid1;
    if (placed) {
        position2 = axisDef.position2;
        grid2 = axisDef.grid2;
    }
}

Axis::Axis(Diagram* o, double position, const std::string& n)
{
    Init(o);
    position1 = position;
    SetName(n);
}

void Axis::Init(Diagram* o)
{
    const double keepPosition = position1;
    const std::string keepName = name;
    const double keepAngles[2] = {angles[0], angles[1]};
    const uint16_t keepMark = sidesMark;
    uint8_t keepReserved[sizeof reserved1];
    std::copy(std::begin(reserved1), std::end(reserved1), keepReserved);
    type = AT_Linear;
    lower = 0;
    upper = 1;
    reversed = 0;
    endDistance = startDistance = 0;
    step = 0.2;
    unlabelled = 0;
    intermediate = 1;
    logSubdivision = -1;
    outerTick = 0;
    factor = 1;
    offset = 0;
    minDigits = 4;
    tickLabelDistance = 0.33;
    labelTextDistance = 1.0;
    grid1 = grid2 = 0;
    position2 = 0;
    sideFlags = 0x8033;
    text.clear();
    link = 0;
    roundingError = 4;
    version = kVersion;
    dataScaled = 1;
    labelIntermediate = 0;
    lineFlags = 0;
    reservedA = reservedD = reservedE = 0;
    reservedB = reservedC = 0;
    freeFormatOn = 0;
    labelFormat.clear();
    owner = o;
    placement.diagType = DT_2D;
    position1 = keepPosition;
    name = keepName;
    angles[0] = keepAngles[0];
    angles[1] = keepAngles[1];
    sidesMark = keepMark;
    std::copy(std::begin(keepReserved), std::end(keepReserved), reserved1);
}

int16_t Axis::SetType(int t, int scaled)
{
    if (t == 0) {
        type = AT_Undivided;
        lineFlags |= ALF_NoLine;
        return dataScaled;
    }
    if (t < AT_Undivided || t > AT_LogPlain)
        return dataScaled;
    if (t >= AT_Linear && type < AT_Linear)
        lineFlags &= static_cast<uint16_t>(~ALF_NoLine);
    type = static_cast<int16_t>(t);
    if (t > AT_Linear && scaled >= 0)
        dataScaled = scaled > 0 ? 1 : 0;
    return dataScaled;
}

void Axis::SetTypeCode(int code)
{
    static constexpr int kTypes[7] = {0, 1, 2, 3, 3, 4, 4};
    if (code < -2 || code > 4)
        return;
    const int t = kTypes[code + 2];
    SetType(t, t > AT_Linear ? (((code - 2) & ~2) != 0 ? 1 : 0) : -1);
}

int Axis::GetTypeCode() const
{
    switch (type) {
    case AT_Undivided:
        return -1;
    case AT_Log:
        return dataScaled ? 1 : 2;
    case AT_LogPlain:
        return dataScaled ? 3 : 4;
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
        labelFormat = FitStoredText(format, kFormatSize - 1);
        freeFormatOn = 1;
    } else {
        freeFormatOn = 0;
    }
}

void Axis::SetSides(int side1, int side2)
{
    const int sides[2] = {side1, side2};
    for (int s = 0; s < 2; ++s) {
        const uint16_t bits = static_cast<uint16_t>((1u | 16u) << s);
        if (sides[s] == 1)
            sideFlags |= bits;
        else if (sides[s] == 0)
            sideFlags &= static_cast<uint16_t>(~bits);
    }
    sideFlags &= 0x7FFF;
}

void Axis::SetSidePairs(uint16_t value, uint16_t mask)
{
    for (int k = 0; k < 7; ++k) {
        if (!(mask & (1u << (2 * k))))
            continue;
        const uint16_t pair = static_cast<uint16_t>(3u << (2 * k));
        sideFlags = static_cast<uint16_t>((sideFlags & ~pair) | ((value & 3u) << (2 * k)));
    }
}

uint16_t Axis::DefaultSides() const
{
    const int d = placement.axisIndex % 3;
    switch (placement.diagType) {
    case DT_Contour:
        return d == 1 ? 2 : 1;
    case DT_3D:
        if ((outerTick <= 0 && d == 0) || (outerTick > 0 && d == 2))
            return 1;
        return 2;
    default:
        return 1;
    }
}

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

bool Axis::HasSideFlag(uint16_t bit, int side) const
{
    if (SideAllowed(side) == 0)
        return false;
    if (side == 0)
        return (sideFlags & bit) != 0;
    if (side == 1)
        return (sideFlags & (bit * 2)) != 0;
    return (sideFlags & (bit | bit * 2)) != 0;
}

void Axis::SetGridAtIntermediate(int side1, int side2)
{
    const int sides[2] = {side1, side2};
    for (int s = 0; s < 2; ++s) {
        const uint16_t bit = static_cast<uint16_t>(4u << s);
        if (sides[s] == 0)
            sideFlags |= bit;
        else if (sides[s] == 1)
            sideFlags &= static_cast<uint16_t>(~bit);
    }
}

void Axis::SetGridMode(int mode1, int mode2)
{
    double* grids[2] = {&grid1, &grid2};
    const int modes[2] = {mode1, mode2};
    for (int s = 0; s < 2; ++s) {
        double& g = *grids[s];
        if ((modes[s] & 0x1000) && g == 0)
            continue;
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
    if (n >= 0)
        unlabelled = static_cast<int16_t>(n > 32767 ? 32767 : n);
    else if (n == -1)
        sideFlags &= static_cast<uint16_t>(~(16u | 32u));
}

void Axis::CopyFormat(const Axis& o)
{
    type = o.type;
    lower = o.lower;
    upper = o.upper;
    reversed = o.reversed;
    endDistance = o.endDistance;
    startDistance = o.startDistance;
    step = o.step;
    unlabelled = o.unlabelled;
    intermediate = o.intermediate;
    logSubdivision = o.logSubdivision;
    outerTick = o.outerTick;
    factor = o.factor;
    offset = o.offset;
    minDigits = o.minDigits;
    tickLabelDistance = o.tickLabelDistance;
    labelTextDistance = o.labelTextDistance;
    grid1 = o.grid1;
    grid2 = o.grid2;
    sideFlags = o.sideFlags;
    text = o.text;
    name = o.name;
    link = o.link;
    roundingError = o.roundingError;
    sidesMark = o.sidesMark;
    dataScaled = o.dataScaled;
    labelIntermediate = o.labelIntermediate;
    lineFlags = o.lineFlags;
    freeFormatOn = o.freeFormatOn;
    labelFormat = o.labelFormat;
}

void Axis::CopyScale(const Axis& o)
{
    intermediate = o.intermediate;
    logSubdivision = o.logSubdivision;
    reversed = o.reversed;
    lower = o.lower;
    upper = o.upper;
    step = o.step;
    endDistance = o.endDistance;
    startDistance = o.startDistance;
    if ((type == AT_Linear && o.type > AT_Linear) || (type > AT_Linear && o.type == AT_Linear))
        type = o.type;
}

void Axis::ShiftTextDistance(double d)
{
    const double unit = Direction() == 0 ? placement.lineHeight : placement.digitWidth;
    if (unit > 0)
        labelTextDistance += placement.sideSign * d / unit;
}
