// The browsing through the image list's entries in an image document: the
// entry previewed, the view's section and format word from before the
// browsing began (given back at its end), and the window's caption meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArryDim.h"

struct ListBrowser {
    // -1 nothing browsed, an entry position, -2 the own source while browsing.
    int32_t shownEntry = -1;
    struct SavedView {
        SubFieldRange section[2];
        uint16_t format = 0;
    } saved;
    // The window's caption while an entry is previewed ("3: name [Vorschau]").
    std::string previewCaption;
};
