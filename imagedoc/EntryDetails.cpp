// The entry details as a table and texts (see EntryDetails.h).
#include "imagedoc/EntryDetails.h"

#include <cstdio>

#include "stack/AlignEntryText.h"

namespace {

// The x and y coefficients of each term, in table order.
constexpr double TRANS::* kX[kDetailRows] = {&TRANS::A, &TRANS::B, &TRANS::C, &TRANS::D,
                                               &TRANS::E, &TRANS::F, &TRANS::G, &TRANS::H};
// Entry i has to name the same term as entry i of kX, because both directions of the table walk
// the two arrays with one index: row 0 pairs A with I, row 7 pairs H with P.
constexpr double TRANS::* kY[kDetailRows] = {&TRANS::I, &TRANS::J, &TRANS::K, &TRANS::L,
                                               &TRANS::M, &TRANS::N, &TRANS::O, &TRANS::P};

// T must fit the conversion in format, since the value goes through snprintf's variable arguments
// unchecked. Text beyond 95 characters is cut off, not overrun.
template <class T>
void Append(std::string& text, const char* format, T value)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, value);
    text += buffer;
}

// Differs in its bits' meaning: a NaN on either side always differs.
bool Differs(double a, double b)
{
    // Plus and minus zero compare equal, so a cell that differs only in the sign of zero is not
    // written back.
    return !(a == b);
}

} // namespace

int ChoiceOfOrder(int32_t order)
{
    if (order <= 0)
        return 0;
    if (order == 1)
        return 1;
    // Orders 2 and 3 share one choice and OrderOfChoice answers 3 for it, so order 2 does not
    // survive a round trip through the dialog's choice.
    return order <= 3 ? 2 : 3;
}

int32_t OrderOfChoice(int choice)
{
    static const int32_t kOrders[] = {0, 1, 3, 4};
    // An index outside 0 to 3, such as -1, falls back to order 0.
    return choice >= 0 && choice < 4 ? kOrders[choice] : 0;
}

void TransToTable(const TRANS& trans, double table[kDetailCells])
{
    for (int i = 0; i < kDetailRows; ++i) {
        table[2 * i] = trans.*kX[i];
        table[2 * i + 1] = trans.*kY[i];
    }
}

std::string MatchResultText(const ImageListEntry& e)
{
    const TRANS& t = e.Trans;
    // Order is tested before the pair count, so an entry without a transform gives no text
    // whatever nr holds.
    if (t.order <= 0)
        return {};
    if (t.nr < 3)
        return "Manuell ausgerichtet";
    std::string text = "Sternfeld-Match Ergebnis:";
    Append(text, "\r\n %d Sterne gefunden", t.id);
    Append(text, "\r\n %d Sternpaare identifiert", t.nm);
    Append(text, "\r\n %d Sterne verwendet", t.nr);
    Append(text, "\r\n sigma (Sternabstand) = %.2g", t.sig);
    Append(text, "\r\n Mittlere Drift = %.2g Px", e.Drift);
    Append(text, "\r\n  Winkel = %.2g°", e.phi);
    Append(text, "\r\n  Exzentrizität = %.2g Px", e.Ex);
    Append(text, "\r\n  FWHM (aus Fit) = %.2g Px", e.FWHM);
    return text;
}

std::string EntryLineText(const ImageListEntry& entry, int32_t position)
{
    std::string line;
    // The position goes above the low eight bits of the option word: position 3 adds 0x300 to the
    // flags.
    FormatAlignEntry(entry, std::string(), line,
                     (static_cast<uint32_t>(position) << 8) + AlignTextIndex + AlignTextNoName);
    return "Bilderlisteneintrag:\r\n" + line;
}

bool TableToTrans(const double table[kDetailCells], int choice, TRANS& trans)
{
    // Cells are compared one by one, so an untouched table leaves the transform as it is. While a
    // cell or its coefficient is NaN, every call reports a change.
    bool changed = false;
    for (int i = 0; i < kDetailRows; ++i) {
        if (Differs(table[2 * i], trans.*kX[i])) {
            trans.*kX[i] = table[2 * i];
            changed = true;
        }
        if (Differs(table[2 * i + 1], trans.*kY[i])) {
            trans.*kY[i] = table[2 * i + 1];
            changed = true;
        }
    }
    const int32_t order = OrderOfChoice(choice);
    if (order != trans.order) {
        trans.order = order;
        changed = true;
    }
    return changed;
}
