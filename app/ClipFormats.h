// The program's 21 clipboard formats, registered at start-up under their
// names. On Qt a registered format is the MIME type Qt uses for a named
// Windows clipboard format, so the program's own objects keep their names.
#pragma once

#include <string>

#include "data/ClipFormat.h"

constexpr int kClipFormatCount = ClipFormatEnd;

// The registered name of format index (0 to 20), or null.
const char* ClipFormatName(int index);
// The MIME type of format index; empty before registration or out of range.
std::string ClipFormatMime(int index);
// Fills the table of registered formats (idempotent).
void RegisterClipFormats();
bool ClipFormatsRegistered();
