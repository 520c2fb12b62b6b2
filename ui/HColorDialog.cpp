// The colour dialog over the palette and the palette in the settings (see
// HColorDialog.h).
#include "ui/HColorDialog.h"

#include "data/ColorPalette.h"
#include "platform/Prompts.h"
#include "settings/ProfileSection.h"

namespace {

// The colour the dialog opens with: the last one chosen in it, shared by
// every caller.
uint32_t g_currentColor = 0;

} // namespace

bool HColorDialog::Execute(ColorQuestion& q) const
{
    // The caller fills in the colours and reads the answer back from q; only the help topic is set
    // here.
    q.helpTopic = helpTopic_;
    return AppPrompts().ChooseColor(owner_, q);
}

bool HColorDialog::LoadCustomColors(ColorPalette& palette, const ProfileSection* section, const char* pattern)
{
    if (!section)
        return false;
    for (int i = 0; i < ColorPalette::kSize; ++i) {
        int32_t rgb[3];
        // Entry 0 is read from number 1; a value without exactly three numbers leaves the
        // palette's present colour in place.
        if (section->ReadLongListIndexed(pattern, i + 1, rgb, 3) == 3)
            palette.SetRGB(i, rgb[0], rgb[1], rgb[2]);
    }
    return true;
}

bool HColorDialog::SaveCustomColors(const ColorPalette& palette, ProfileSection* section, const char* pattern)
{
    if (!section)
        return false;
    for (int i = 0; i < ColorPalette::kSize; ++i) {
        const uint32_t c = palette.GetColor(i);
        // Red is the low byte: 0x0080FF10 is written as 16, 255, 128.
        const int32_t rgb[3] = {int32_t(c & 0xFF), int32_t((c >> 8) & 0xFF), int32_t((c >> 16) & 0xFF)};
        section->WriteLongListIndexed(pattern, i + 1, rgb, 3);
    }
    return true;
}

int32_t RunColorDialog(QWidget* owner, ColorPalette& palette, int helpTopic)
{
    ColorQuestion q;
    q.color = g_currentColor;
    // The dialog edits this copy, so returning on cancel leaves the palette untouched.
    for (int i = 0; i < ColorPalette::kSize; ++i)
        q.custom[i] = palette.GetColor(i);
    if (!HColorDialog(owner, helpTopic).Execute(q))
        return -1;
    g_currentColor = q.color;
    int32_t found = -1;
    bool changed = false;
    for (int i = 0; i < ColorPalette::kSize; ++i) {
        // No break: with duplicates the highest index wins, and the loop must still copy later
        // edits.
        if (q.custom[i] == q.color)
            found = i;
        if (q.custom[i] != palette.GetColor(i)) {
            palette.SetColor(i, q.custom[i]);
            changed = true;
        }
    }
    // Entry 3 with a change gives 0x80000003; -1 already has bit 31 set and stays -1.
    return changed ? static_cast<int32_t>(static_cast<uint32_t>(found) | kPaletteChangedBit) : found;
}

int32_t EditPaletteColors(QWidget* owner, ColorPalette& palette, int helpTopic)
{
    return RunColorDialog(owner, palette, helpTopic);
}

int32_t PickPaletteColor(QWidget* owner, ColorPalette& palette, int helpTopic)
{
    const int32_t r = RunColorDialog(owner, palette, helpTopic);
    // -1 is tested first because clearing its bit 31 would turn it into 0x7FFFFFFF.
    return r == -1 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(r) & ~kPaletteChangedBit);
}
