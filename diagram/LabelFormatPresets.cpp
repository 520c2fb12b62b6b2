// The label-format presets shared by the axis and curve dialogs.
#include "diagram/LabelFormatPresets.h"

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
