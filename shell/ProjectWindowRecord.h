// The fields of a project's window record that the windows' loaders read:
// the window's kind and id, its frame's placement and layer word, and the
// window-defined block with its descriptor.
#pragma once

#include <cstdint>

#include "shell/DMDIChild.h"

struct ProjectWindowRecord {
    uint16_t kind = 0;
    uint16_t idOffset = 0;              // window id minus the first id of its kind
    ChildPlacement placement{0, 0, 0, 0, 0};
    uint16_t contentFlag = 0;           // the window's own records follow
    uint16_t windowWord = 0;            // the window-defined word after the flag
    int32_t descriptor[11] = {};
    uint32_t layerWord = 0;
};
