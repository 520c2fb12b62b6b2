/*
 * Turns stored curve settings into what dialog controls show and back again, mostly through free
 * functions that keep no state. CurveKind yields a bit mask from which the page functions decide
 * what is enabled. Colour source, symbol, angle and section values have a function that splits the
 * stored number for the controls and one that rebuilds it, so a change on one side needs its
 * counterpart on the other. ContourLevelEdit holds a working copy of the levels: Take fills it,
 * SetMode converts it, StoreInto writes it back. The last functions name the extra-data slots and
 * filter arrays by shape.
 */
#include "diagram/CurveDialogRules.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/Arry.h"
#include "base/TextEncoding.h"
#include "diagram/Curve.h"
#include "diagram/DiagSettings.h"
#include "diagram/Diagram.h"

int CurveKind(const Curve* c, int diagType)
{
    if (!c)
        return CK_All;
    const bool diag2D = diagType == DT_2D;
    if (c->form.dimension == 2)
        return diag2D ? 0 : CK_Sections;
    // Has to precede the next test: 3D data without a Z grid gets neither the sections nor the
    // surface bit, whatever the diagram type.
    if (c->form.dimension == 3 && !c->HasGridZ())
        return CK_3D;
    if (c->form.dimension == 3)
        return diag2D ? CK_Sections | CK_3D : CK_3D | CK_Surface;
    // An empty curve.
    return diag2D ? 0 : CK_3D | CK_Surface;
}

CurvePage0Enabling Page0Enabling(int kind, bool withDiagram, int diagType, bool gridZ, int meshChoice)
{
    CurvePage0Enabling e;
    const bool surface = (kind & CK_Surface) != 0;
    const bool data3D = (kind & CK_3D) != 0;
    for (int i = 0; i < 4; ++i)
        e.meshChoice[i] = surface || i < 2;
    e.edgeInterpolation = withDiagram && surface;
    // With a diagram, this is off only when CK_3D is set without CK_Surface, which includes a 3D
    // grid shown in a 2D diagram.
    e.splineDensity = withDiagram && (surface || !data3D);
    e.transparency = data3D;
    e.contourButton = surface;
    e.surfaceColors = surface;
    e.slopeShown = !surface;
    e.pattern = meshChoice == 1 || meshChoice == 2 || !gridZ;
    e.connection = e.pattern && (diagType == DT_2D || !data3D);
    return e;
}

CurvePage3Enabling Page3Enabling(int kind, int diagType, int meshChoice, int sourceChoice, bool symbolsDrawn,
                                 bool barsOn)
{
    CurvePage3Enabling e;
    const bool surface = (kind & CK_Surface) != 0;
    e.yPosition = diagType == DT_3D;
    // In binary 191 is 10111111, everything but choice 6, and 193 is 11000001, the choices 0, 6
    // and 7.
    e.sourceMask = surface ? 191 : 193;
    const bool all = surface && meshChoice == 3 && sourceChoice < 7;
    e.useBox[0] = e.useBox[1] = all;
    e.useBox[2] = symbolsDrawn;
    e.useBox[3] = barsOn;
    return e;
}

bool ShadingEnabled(int meshChoice, bool transparent, bool areasColored)
{
    return meshChoice == 3 && (!transparent || areasColored);
}

CurvePage5Enabling Page5Enabling(int kind, bool withDiagram)
{
    CurvePage5Enabling e;
    e.sections = (kind & CK_Sections) != 0;
    e.byIndex = e.sections && (kind & CK_3D) != 0;
    e.button = withDiagram && e.sections;
    e.buttonText = (kind & CK_3D) ? "Für alle Kurven übernehmen" : "2D-Kurven gleichmäßig verteilen";
    return e;
}

ColorSourceShown ShowColorSource(int source)
{
    // A source beyond the six slots shows the last slot, a negative one the
    // first choice: the group and the slot chooser only offer what exists.
    ColorSourceShown s;
    if (source < 0)
        return s;
    // Source 9 gives choice 7 with offset 2; source 14 is held to offset 5; a source below 7 is
    // its own choice with offset 0.
    s.slotOffset = std::clamp(source - 7, 0, 5);
    s.choice = std::min(source, 7);
    return s;
}

int StoreColorSource(int choice, int slotOffset)
{
    // Inverse of ShowColorSource: choice 7 with offset 2 gives 9. The offset is ignored for other
    // choices.
    return choice == 7 ? 7 + std::clamp(slotOffset, 0, 5) : std::clamp(choice, 0, 6);
}

const int kSymbolChoiceCodes[kSymbolChoices - 1] = {4, 5, 6, 7, 8, 9, 10, 21, 22, 23, 24};

namespace {

// The Windows-1252 byte of a text of one character, -1 for other texts.
int OneCharCode(std::string_view text)
{
    if (text.empty() || !IsValidUtf8(text))
        return -1;
    const std::string stored = EncodeStoredText(text);
    // The length is tested after encoding because one character may take several bytes in UTF-8
    // but only one as stored.
    if (stored.size() != 1)
        return -1;
    // Without the cast, bytes from 128 up could turn negative where char is signed and look like
    // the error value.
    return static_cast<unsigned char>(stored[0]);
}

}   // namespace

SymbolControls ShowSymbol(int symbol)
{
    SymbolControls s;
    s.drawn = symbol > 0;
    // The sign only says whether the symbol is drawn, so a hidden one keeps its shape: -14 is not
    // drawn, filled, and has the base code 4.
    int a = std::abs(symbol);
    if (a >= 11 && a <= 20) {
        s.filled = true;
        a -= 10;
    }
    if (a >= 32) {
        s.choice = kSymbolChoices - 1;
        // Codes that are bytes show the character, larger ones the number.
        if (a <= 255 && a != 127)
            s.text = "\"" + Cp1252ToUtf8(std::string(1, static_cast<char>(a))) + "\"";
        else
            s.text = std::to_string(a);
        return s;
    }
    // A code that is not in the table, such as 0, leaves the first choice selected.
    for (int i = 0; i < kSymbolChoices - 1; ++i)
        if (kSymbolChoiceCodes[i] == a)
            s.choice = i;
    return s;
}

int CharSymbolCode(std::string_view text)
{
    // Quotes are tried first so that a digit can be a symbol: "5" in quotes gives the character
    // code 53, while a bare 5 is read as a number and refused for being below 32.
    if (text.size() >= 3 && text.front() == '"' && text.back() == '"') {
        const int c = OneCharCode(text.substr(1, text.size() - 2));
        if (c >= 0)
            return c >= 32 ? c : -1;
    }
    if (!text.empty()) {
        const std::string s(text);
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(s.c_str(), &end, 10);
        // strtol skips leading blanks, hence the test of the first character; the end pointer
        // demands that the whole text is a number, and errno catches overflow.
        if (end && *end == 0 && end != s.c_str() && errno == 0 && (s[0] == '-' || s[0] == '+' || (s[0] >= '0' && s[0] <= '9')))
            return v >= 32 && v <= 32767 ? static_cast<int>(v) : -1;
    }
    const int c = OneCharCode(text);
    return c >= 32 ? c : -1;
}

int SymbolCode(int choice, bool filled, std::string_view text)
{
    if (choice == kSymbolChoices - 1)
        return CharSymbolCode(text);
    if (choice < 0 || choice >= kSymbolChoices - 1)
        return kSymbolChoiceCodes[0];
    const int code = kSymbolChoiceCodes[choice];
    // Only codes up to 10 have a filled form: 4 becomes 14, which ShowSymbol takes apart again,
    // while 21 stays 21.
    return filled && code <= 10 ? code + 10 : code;
}

int16_t StoredSymbol(int code, bool drawn)
{
    // The code must not be the -1 of a failed SymbolCode, since negating it would give a positive,
    // thus drawn, symbol.
    if (!drawn)
        return static_cast<int16_t>(-code);
    return static_cast<int16_t>(code == 0 ? 4 : code);
}

AngleShown ShowLabelAngle(int stored)
{
    AngleShown a;
    a.angle = stored;
    // A negative stored angle marks a relative one, shifted down by a whole turn: -330 shows as
    // 30, relative.
    if (stored < 0) {
        a.relative = true;
        a.angle = stored + 360;
    }
    return a;
}

int StoreLabelAngle(int typed, bool relative)
{
    // A negative angle is raised by whole turns until it is 0 or more.
    int a = typed;
    // The second remainder turns whole turns into 0: -450 gives 270 and -360 gives 0, not 360.
    if (a < 0)
        a = (a % 360 + 360) % 360;
    return relative ? a - 360 : a;
}

int SectionChoice(int32_t mode, bool data3D)
{
    if (mode == -3)
        return 3;
    if (mode == -2)
        return 1;
    // An index needs 3D data; with 2D data a mode of 0 or more shows as the absolute choice.
    if (mode >= 0 && data3D)
        return 2;
    return 0;
}

int32_t SectionModeFor(int choice, double value)
{
    switch (choice) {
    case 1: return -2;
    // The range is tested before the cast, which is undefined for a double that does not fit. The
    // fraction is dropped, 3.7 giving 3, and NaN fails both comparisons and gives 0.
    case 2: return value >= 0 && value < 2147483647.0 ? static_cast<int32_t>(value) : 0;
    case 3: return -3;
    default: return -1;
    }
}

void SectionRange(int choice, int32_t sectionCount, double& lo, double& hi)
{
    switch (choice) {
    case 1:
        lo = 0;
        hi = 1;
        break;
    case 2:
        lo = 0;
        // Indexes count from 0, so 10 sections allow 0 to 9; an unknown count leaves the top open
        // up to the largest int32_t.
        hi = sectionCount > 0 ? sectionCount - 1 : 2147483647.0;
        break;
    default:
        lo = -1.797693e+308;
        hi = 1.797693e+308;
        break;
    }
}

double DistributedPosition(int i, int n)
{
    // The last position stays just below 1: three curves get 0, 0.499999999995 and 0.99999999999.
    // The test also prevents a division by zero.
    return n < 2 ? 0 : i * 0.99999999999 / (n - 1);
}

bool DistributeSections(Diagram& d)
{
    std::vector<Curve*> flat;
    for (int i = 0; i < d.CurveCount(); ++i)
        if (Curve* c = d.GetCurve(i); c && c->form.dimension == 2)
            flat.push_back(c);
    const int n = static_cast<int>(flat.size());
    if (n < 2)
        return false;
    // Curves are spread in the order of their index in the diagram; -2 is the relative mode, as in
    // SectionModeFor.
    for (int i = 0; i < n; ++i)
        flat[i]->SetSection(-2, DistributedPosition(i, n));
    return true;
}

void ApplySectionsToAll(Diagram& d, const Curve& from)
{
    for (int i = 0; i < d.CurveCount(); ++i)
        if (Curve* c = d.GetCurve(i); c && c != &from && c->form.dimension == from.form.dimension)
            c->SetSection(from.section.mode, from.section.position);
}

void ConvertLevels(double levels[kContourLevels], int from, int to)
{
    // Needed for more than speed: adding and subtracting the start in mode 3 could change the step
    // by rounding.
    if (from == to)
        return;
    // Conversion goes through plain level values and touches only the second one: start 10 and
    // step 5 become 10 and 15, and back again.
    if (from == 3)
        levels[1] = levels[0] + levels[1];
    if (to == 3)
        levels[1] = levels[1] - levels[0];
}

void ContourLevelEdit::Take(const ContourParams& p)
{
    std::copy(p.levels, p.levels + kContourLevels, levels);
    count = p.levelCount;
    modeShown = p.levelMode;
}

void ContourLevelEdit::SetMode(int m)
{
    // The conversion needs the old mode, so modeShown may change only afterwards.
    ConvertLevels(levels, modeShown, m);
    modeShown = m;
    if (m == 2 && count > kContourLevels)
        count = kContourLevels;
}

int ContourLevelEdit::Rows() const
{
    if (modeShown == 2)
        return std::clamp(count, 0, kContourLevels);
    return modeShown == 3 ? 2 : 0;
}

void ContourLevelEdit::StoreInto(ContourParams& p) const
{
    p.levelMode = static_cast<int16_t>(modeShown);
    std::copy(levels, levels + kContourLevels, p.levels);
    // In the other modes the block keeps the count it had.
    if (modeShown >= 2)
        p.levelCount = static_cast<int16_t>(count);
}

ContourParams& EnsureContourParams(Curve& c, const Diagram& d)
{
    if (ContourParams* p = c.GetContourParams())
        return *p;
    ContourParams p = GetDefaultContourParams();
    // Starts from the default levels, which stay in force when DataRange finds no range.
    double range[2] = {p.levels[0], p.levels[1]};
    if (c.DataRange(2, 3, range, false, d.LogMaskFor(&c, 2))) {
        p.levels[0] = range[0];
        p.levels[1] = range[1];
    }
    return c.SetContourParams(p);
}

std::string ExtraSlotLabel(int slot, bool holdsArray)
{
    const int side = slot & 1;
    const char letter = "XYZ"[std::clamp(slot / 2, 0, 2)];
    char buf[64];
    // The precision 1 or 0 prints or drops the blank before the sign: slot 0 gives "{ - X}", slot
    // 3 gives "{+ Y}".
    std::snprintf(buf, sizeof buf, "&%d. Datenfeld {%.*s%c %c}", slot + 1, side == 0 ? 1 : 0, " ",
                  side == 0 ? '-' : '+', letter);
    std::string s = buf;
    if (holdsArray)
        s += " <...>";
    return s;
}

std::string ExtraSlotContent(const Arry* a)
{
    if (!a || a->IsEmpty())
        return "(leer)";
    std::string s = a->IsShared() ? "Referenz auf " : "";
    s += std::to_string(a->Rank()) + "D Datenfeld";
    for (int d = 0; d < a->Rank(); ++d)
        s += " [" + std::to_string(a->GetDimSize(d)) + "]";
    return s;
}

std::vector<std::string> ErrorTabTitles(int kind, int dims)
{
    std::vector<std::string> t;
    const int n = dims == 3 ? 3 : 2;
    for (int d = 0; d < n; ++d) {
        const char letter = "XYZ"[d];
        if (kind == 1) {
            t.push_back(std::string(1, letter) + "-Komponente");
        } else {
            t.push_back(std::string("- ") + letter);
            t.push_back(std::string("+ ") + letter);
        }
    }
    return t;
}

int ErrorTabSlot(int kind, int tab)
{
    // Vectors have one tab per direction and use the plus slot, so tab 1 is slot 3; otherwise tab
    // and slot are the same.
    return kind == 1 ? 2 * tab + 1 : tab;
}

int ErrorTabAfterKindChange(int tab, int fromKind, int toKind, int dims)
{
    const bool fromVectors = fromKind == 1, toVectors = toKind == 1;
    // The direction is kept, not the side: tab 5 (+ Z) becomes vector tab 2, and going back gives
    // tab 4 (- Z).
    if (toVectors && !fromVectors)
        tab /= 2;
    else if (fromVectors && !toVectors)
        tab *= 2;
    const int count = static_cast<int>(ErrorTabTitles(toKind, dims).size());
    return std::clamp(tab, 0, count - 1);
}

int ShownSlotKind(int kind, bool vectors)
{
    if (kind < EK_None || kind > EK_AsPartner)
        return EK_None;
    return vectors && kind == EK_AsPartner ? EK_None : kind;
}

namespace {

bool SlotShapeFits(const Arry& a, const Curve& c, int slot)
{
    const int d = std::clamp(slot / 2, 0, 2);
    if (const Arry* own = c.GetArray(d); own && a.SameShape(*own))
        return true;
    if (c.form.dimension == 3 && d < 2)
        if (const Arry* z = c.GetArray(2); z && a.SameShape(*z))
            return true;
    return false;
}

}   // namespace

uint32_t ExtraFieldMask(const Arry* const fields[3], const Curve& c, int slot, bool onlyMatching)
{
    uint32_t mask = 0;
    for (int f = 0; f < 3; ++f) {
        const Arry* a = fields[f];
        // Absent and empty fields are left out even when the shape does not matter. With only X
        // and Z usable the mask is 5.
        if (!a || a->IsEmpty())
            continue;
        if (!onlyMatching || SlotShapeFits(*a, c, slot))
            mask |= 1u << f;
    }
    return mask;
}

bool ExtraArrayFits(const Arry& a, const Curve& c, int slot)
{
    return !a.IsEmpty() && SlotShapeFits(a, c, slot);
}
