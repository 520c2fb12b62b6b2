// The colour dialog over the program's 16-colour palette: the palette doubles
// as the dialog's custom colours, so colours the user defines there land in
// the palette; and the palette's form in a settings section, one value
// "r,g,b" per entry named by a pattern with the numbers 1 to 16 ("RGB%d").
#pragma once

#include <cstdint>

class ColorPalette;
class ProfileSection;
class QWidget;
struct ColorQuestion;

class HColorDialog {
public:
    HColorDialog(QWidget* owner, int helpTopic) : owner_(owner), helpTopic_(helpTopic) {}

    // Asks through the program's prompts, with the "Hilfe" button on the
    // help topic; false when cancelled.
    bool Execute(ColorQuestion& q) const;

    // Entries 0 to 15 from the values pattern(1) to pattern(16): a value of
    // three numbers sets the entry (each part clamped to 0..255), anything
    // else leaves it. False without a section.
    static bool LoadCustomColors(ColorPalette& palette, const ProfileSection* section, const char* pattern);
    // Every entry as its red, green and blue numbers; false without a section.
    static bool SaveCustomColors(const ColorPalette& palette, ProfileSection* section, const char* pattern);

private:
    QWidget* owner_;
    int helpTopic_;
};

// Bit 31 of RunColorDialog's result: the dialog changed the palette.
constexpr uint32_t kPaletteChangedBit = 0x80000000u;

// Runs the colour dialog with the palette as custom colours. -1 when
// cancelled (the palette stays as it was, whatever was edited); else the
// last custom colour equal to the chosen colour (-1 when none is) with
// kPaletteChangedBit set when an edited custom colour changed the palette.
int32_t RunColorDialog(QWidget* owner, ColorPalette& palette, int helpTopic);
// The same: the palette's colours edited in the colour dialog.
int32_t EditPaletteColors(QWidget* owner, ColorPalette& palette, int helpTopic);
// RunColorDialog without the changed bit: 0 to 15, or -1.
int32_t PickPaletteColor(QWidget* owner, ColorPalette& palette, int helpTopic);
