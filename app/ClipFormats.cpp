// Clipboard format registration (see ClipFormats.h). The names keep the
// parent product's prefix: other programs of the family exchange objects
// under exactly these names.
#include "app/ClipFormats.h"

#include <array>

namespace {

const char* const kNames[kClipFormatCount] = {
    "Quelmo-Achse",           "Quelmo-Kurve",         "Quelmo-Diagramm",
    "Quelmo-Plot",            "Quelmo-Legende",       "Quelmo-AText",
    "Quelmo-KText",           "Quelmo-Titel",         "Quelmo-UTitel",
    "Quelmo-Farbref",         "Quelmo-Polynom",       "Quelmo-Datensatz",
    "Quelmo-Datensatzobjekt", "Quelmo-Array",         "Quelmo-Kurvenfit",
    "Quelmo-Optikauswertung", "Quelmo-Datenansicht",  "Quelmo-Dateiliste",
    "Quelmo-Bilderliste",     "Quelmo-Farbeinstellungen", "Quelmo-Bitmapansicht",
};

std::array<std::string, kClipFormatCount>& Table()
{
    static std::array<std::string, kClipFormatCount> table;
    return table;
}

} // namespace

const char* ClipFormatName(int index)
{
    return index >= 0 && index < kClipFormatCount ? kNames[index] : nullptr;
}

std::string ClipFormatMime(int index)
{
    if (index < 0 || index >= kClipFormatCount)
        return std::string();
    return Table()[static_cast<size_t>(index)];
}

void RegisterClipFormats()
{
    auto& table = Table();
    for (int i = 0; i < kClipFormatCount; ++i)
        table[static_cast<size_t>(i)] =
            std::string("application/x-qt-windows-mime;value=\"") + kNames[i] + "\"";
}

bool ClipFormatsRegistered()
{
    return !Table()[0].empty();
}
