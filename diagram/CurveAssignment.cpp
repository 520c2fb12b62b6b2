// Group masks and the colour transfer of the curve assignment.
#include "diagram/CurveAssignment.h"

#include <cctype>

#include "diagram/Diagram.h"

void ReplaceColourPrefix(std::string& out, const std::string& text)
{
    if (text.empty())
        return;
    size_t i = 0;
    if (text.compare(0, 2, "\\c") == 0) {
        i = 2;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (text.compare(i, 2, "\\ ") == 0)
            i += 2;
    }
    if (i < text.size() && (text[i] == '%' || std::isdigit(static_cast<unsigned char>(text[i]))))
        out += "\\ ";
    out.append(text, i, std::string::npos);
}

uint16_t GroupMaskOf(const std::vector<int>& groups)
{
    uint16_t m = 0;
    // Group g sets bit g, so groups 0 and 3 give 9. Numbers outside 0 to 15 have no bit and are
    // ignored.
    for (int g : groups)
        if (g >= 0 && g < 16)
            m = static_cast<uint16_t>(m | (1u << g));
    return m;
}

uint16_t CurvesGroupMask(const std::vector<const Curve*>& curves)
{
    uint16_t m = 0;
    for (const Curve* c : curves)
        if (c)
            m = static_cast<uint16_t>(m | static_cast<uint16_t>(c->form.groupMask));
    return m;
}

// Colour 0 is passed over; the result is 0 when no other is found, and TransferColour then does
// nothing.
int FirstTransferColour(const std::vector<int>& colourNumbers)
{
    for (int c : colourNumbers)
        if (c != 0)
            return c;
    return 0;
}

std::vector<int> ColourTransferDirections(int diagType, bool ordinatesOnly)
{
    if (diagType == DT_2D)
        return ordinatesOnly ? std::vector<int>{1} : std::vector<int>{1, 0};
    return ordinatesOnly ? std::vector<int>{2} : std::vector<int>{2, 1, 0};
}

void TransferColour(Diagram& d, const std::vector<int>& groups, int c, const ColourTransfer& what)
{
    if (c < 1 || (!what.texts && !what.labels))
        return;
    const std::string prefix = "\\c" + std::to_string(c);
    const std::vector<int> dirs = ColourTransferDirections(d.Type(), what.ordinatesOnly);
    for (int g : groups) {
        if (!d.Groups().HasGroup(g))
            continue;
        for (int dir : dirs) {
            Axis* a = d.GetAxisAt(dir, g);
            if (!a)
                continue;
            if (what.texts) {
                std::string t = prefix;
                ReplaceColourPrefix(t, a->text);
                a->SetText(t);
            }
            if (what.labels) {
                std::string f = prefix;
                ReplaceColourPrefix(f, a->labelStyle.freeFormatOn ? a->labelStyle.labelFormat : std::string("%!"));
                std::string error;
                // A format that fails the check is dropped, and the axis keeps the one it had.
                if (a->CheckLabelFormat(f.c_str(), error))
                    a->SetLabelFormat(f.c_str());
            }
        }
    }
}

void AssignCurves(Diagram& d, const std::vector<Curve*>& curves, const std::vector<int>& groups,
                  const ColourTransfer& what)
{
    const uint16_t m = GroupMaskOf(groups);
    std::vector<int> colours;
    for (Curve* c : curves) {
        if (!c)
            continue;
        // The new mask replaces the old one. Group 15 lands in the sign bit, which is why
        // CurvesGroupMask casts back to unsigned.
        c->form.groupMask = static_cast<int16_t>(m);
        colours.push_back(c->style.colorNumber);
    }
    TransferColour(d, groups, FirstTransferColour(colours), what);
}
