// The three free texts of a curve (chained when a text continues the one
// before it) and its legend texts.
#include <cstring>

#include "base/NewStr.h"
#include "base/TextEncoding.h"
#include "base/TextFuncs.h"
#include "diagram/Curve.h"

namespace {

// Stores, moves and reads back the three free texts of a curve and its two legend strings, each
// cut by FitStoredText to what a field holds. A long string is spread over consecutive texts: the
// writers pass the remainder to the next text and keep a continuation bit for it, and MoveText and
// GetTextString treat such a run as one text. textPlace.flags holds both sets of bits, 0 to 2 for
// showing a text and 8 to 10 for continuing. Only the legend strings go through escaping.
constexpr size_t kTextLimit = Curve::kTextSize - 1;

bool IsWordChar(char c)
{
    // Bytes with the top bit set count too, so a path whose first folder letter is not ASCII is
    // still recognised.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           (static_cast<unsigned char>(c) & 0x80);
}

// A file path: ":\" after the first character, followed by a letter, digit
// or "_".
bool LooksLikePath(const std::string& t)
{
    // The bound adds to i instead of subtracting from size(), which would wrap for short strings;
    // the shortest match has four characters, as in "C:\a".
    for (size_t i = 1; i + 2 < t.size(); ++i) {
        if (t[i] == ':' && t[i + 1] == '\\' && IsWordChar(t[i + 2]))
            return true;
    }
    return false;
}

std::string LegendForm(const std::string& text, int escapeMode)
{
    int flags = 0;
    // Mode 2 escapes backslashes only in text that looks like a path, so other text keeps them as
    // they are.
    if (escapeMode == 1 || (escapeMode == 2 && LooksLikePath(text)))
        flags = kEscapeBackslash;
    else if (escapeMode >= 3)
        flags = kEscapeBackslash | kEscapeLineEnds | kEscapeTab;
    if (flags == 0)
        return FitStoredText(text, kTextLimit);
    NewStr escaped;
    EscapeText(text.c_str(), escaped, flags);
    return FitStoredText(escaped.Text() ? escaped.Text() : "", kTextLimit);
}

void SetFlag(uint16_t& flags, uint16_t bit, bool on)
{
    flags = static_cast<uint16_t>(on ? flags | bit : flags & ~bit);
}

}  // namespace

void Curve::SetText(int i, double x, double y, const std::string& t)
{
    CurveText& ct = GetText(i);
    ct.x = x;
    ct.y = y;
    ct.text = FitStoredText(t, kTextLimit);
}

void Curve::SetTextPos(int i, double x, double y)
{
    CurveText& ct = GetText(i);
    ct.x = x;
    ct.y = y;
}

int Curve::MoveText(int i, double dx, double dy)
{
    if (i < 0 || i > 2)
        i = 0;
    // Walks back to the head of the run, because only the head's position is moved; the caller
    // gets the index that really moved.
    while (i > 0 && TextContinues(i))
        --i;
    textPlace.texts[i].x += dx;
    textPlace.texts[i].y += dy;
    return i;
}

void Curve::ShowText(int i, bool on)
{
    if (i >= 0 && i <= 2)
        SetFlag(textPlace.flags, static_cast<uint16_t>(1u << i), on);
}

void Curve::SetTextContinues(int i, bool on)
{
    if (i >= 0 && i <= 2)
        SetFlag(textPlace.flags, static_cast<uint16_t>(0x100u << i), on);
}

void Curve::SetTextString(int i, const std::string& text)
{
    if (i < 0 || i > 2)
        return;
    std::string rest = text;
    for (;;) {
        const std::string part = FitStoredText(rest, kTextLimit);
        textPlace.texts[i].text = part;
        rest.erase(0, part.size());
        // Nothing was erased in this case, so the remainder is dropped; otherwise the next text
        // would be marked as continuing.
        if (part.empty() && !rest.empty())
            rest.clear();   // a character that fits no field
        if (i == 2)
            break;
        // An independent text that is not empty is never overwritten; the leftover is lost
        // instead. A text that already continues is still visited with an empty rest, which blanks
        // it and clears its bit.
        if (!TextContinues(i + 1) && (rest.empty() || !textPlace.texts[i + 1].text.empty()))
            break;
        SetTextContinues(i + 1, !rest.empty());
        ++i;
    }
}

void Curve::SetTexts(const std::string& text)
{
    std::string rest = text;
    for (CurveText& t : textPlace.texts) {
        t.text = FitStoredText(rest, kTextLimit);
        rest.erase(0, t.text.size());
    }
    // Sets bits 8 to 10 at once. The bit of text 0 has no effect on the walks here, which test
    // only texts 1 and 2.
    textPlace.flags |= 0x700;
}

int Curve::GetTextString(int i, std::string& out) const
{
    if (i < 0 || i > 2)
        i = 0;
    out.clear();
    out.reserve(3 * kTextSize);
    out += textPlace.texts[i].text;
    int parts = 1;
    while (i + parts <= 2 && TextContinues(i + parts)) {
        out += textPlace.texts[i + parts].text;
        ++parts;
    }
    return parts;
}

void Curve::SetLegendText(const std::string& text, int escapeMode)
{
    legend.text = LegendForm(text, escapeMode);
}

void Curve::SetPolyLegendText(const std::string& text, int escapeMode)
{
    legend.polyText = LegendForm(text, escapeMode);
}
