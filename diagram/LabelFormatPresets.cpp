// The label-format presets shared by the axis and curve dialogs.
#include "diagram/LabelFormatPresets.h"

// Nine label formats, each followed by a German comment that names it, and a second table of the
// same pointers closed by a null.
const char* const kLabelFormatPresets[kLabelFormatPresetCount] = {
    R"(%!\{ Standardformat)",
    R"(%.3^g\{ 3 signifikante Stellen, ggf. 10^)",
    R"(%.2f\{ 2 Nachkommastellen)",
    R"(%[tt.MM., hh:mm]\{ Tag.Monat., Stunde:Minuten)",
    R"(%[hh:mm:ss]\{ Uhrzeit)",
    R"(%[ss.000]\{ Sekunden mit Tausendsteln)",
    R"(%[M/jj]\{ Monat und Jahr)",
    R"(\/-30\ %[tt.MM.jj]\{ Datum, unter 30° nach unten)",
    R"(\/-30%[tttt,\nt. MMMM jjjj]\{ Wochentag, darunter Datum, 30°)",
};

// A preset added above needs its own index here, before the nullptr; otherwise the list ends
// early.
const char* const kLabelFormatPresetRows[kLabelFormatPresetCount + 1] = {
    kLabelFormatPresets[0], kLabelFormatPresets[1], kLabelFormatPresets[2], kLabelFormatPresets[3], kLabelFormatPresets[4],
    kLabelFormatPresets[5], kLabelFormatPresets[6], kLabelFormatPresets[7], kLabelFormatPresets[8], nullptr};
