// The data-set manager's rules without a window (see SetManagerRules.h).
#include "data/SetManagerRules.h"

#include <algorithm>

#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"

namespace {

// Turns the state of a data set into what the manager displays: texts and marks for the element
// counts, the bracketed note, the transfer choices and the refresh flags. The functions keep no
// state and change no set; the caller passes the set in and applies the returned values itself.
// The two position functions at the end work on plain window coordinates.
CountField CountOf(const Arry& a)
{
    CountField f;
    f.missing = a.IsEmpty();
    f.shared = !f.missing && a.IsShared();
    if (f.missing)
        f.text = "0";
    else if (a.Rank() == 1)
        f.text = std::to_string(a.GetDimSize(0));
    else
        f.text = "(" + std::to_string(a.Rank()) + "D)";
    return f;
}

}  // namespace

SetCountFields CountFieldsOf(const QuelmoData& set)
{
    SetCountFields c;
    c.x = CountOf(set.X);
    c.y = CountOf(set.Y);
    const Arry& z = set.Z;
    c.z1.missing = c.z2.missing = z.IsEmpty();
    c.z1.shared = c.z2.shared = !z.IsEmpty() && z.IsShared();
    if (z.IsEmpty()) {
        c.z1.text = c.z2.text = "0";
    } else if (z.Rank() < 3) {
        c.z1.text = std::to_string(z.GetDimSize(0));
        c.z2.text = z.Rank() == 2 ? std::to_string(z.GetDimSize(1)) : "0";
    } else {
        // From rank 3 on only the first field gets a text; the second stays empty.
        c.z1.text = "(" + std::to_string(z.Rank()) + "D)";
    }
    return c;
}

std::string ElementNote(const QuelmoData& set)
{
    bool section = false, fixed = false, shared = false;
    for (const Arry* a : {&set.X, &set.Y, &set.Z}) {
        if (a->IsEmpty())
            continue;
        section = section || a->CountNarrowedDims() > 0;
        fixed = fixed || a->GetFixedDimCount() > 0;
        shared = shared || a->IsShared();
    }
    std::string text = "Elemente";
    // Tells whether the bracket is already open, which decides between opening it and adding a
    // separator; a shared array alone gives "Elemente (Referenz)".
    bool added = false;
    if (section) {
        text += " (Ausschnitt";
        added = true;
    }
    if (fixed) {
        text += added ? " + " : " (";
        text += "Schnitt";
        added = true;
    }
    if (shared) {
        text += added ? ", " : " (";
        text += "Referenz)";
    } else if (added) {
        text += ")";
    }
    return text;
}

TransferSources TransferSourcesOf(const QuelmoData* second)
{
    TransferSources t;
    if (!second)
        return t;
    t.x = !second->X.IsEmpty();
    t.y = !second->Y.IsEmpty();
    t.z = !second->Z.IsEmpty();
    t.any = t.x || t.y || t.z;
    return t;
}

uint32_t RefreshForNotice(uint32_t clientFlags, const QuelmoData* current)
{
    if (!(clientFlags & 0x70))
        return 0;
    const uint32_t all = MR_SecondList | MR_SetList | MR_ShowSet;
    if (!current)
        return all;
    // A flag of the set counts only together with its notice bit; 0x40 alone with a current set
    // gives just the two lists.
    if ((clientFlags & 0x10) && (current->flags & CSF_Changed))
        return all;
    if ((clientFlags & 0x20) && (current->flags & (CSF_InSavedFile | CSF_NameChanged)))
        return all;
    return MR_SecondList | MR_SetList;
}

uint32_t PackPosition(int x, int y)
{
    // The 16-bit cast keeps the sign of y out of the x half: x 2 and y -1 pack to 0x0002FFFF. The
    // pair -32768, -32768 would equal kNoPosition.
    return (static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(y);
}

void KeepOnScreen(int& x, int& y, int width, int captionHeight, int screenWidth, int screenHeight)
{
    // A window 800 wide on a screen of 1920 keeps 100 visible, so x stays within -700..1820.
    const int keep = std::max(1, width / 8);
    x = std::clamp(x, keep - width, std::max(0, screenWidth - keep));
    y = std::clamp(y, 0, std::max(0, screenHeight - captionHeight));
}
