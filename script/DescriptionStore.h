// The project description as the client keeps it: the stored text block of
// the description window, which outlives the window, and whether it changed
// since the project was saved.
#pragma once

#include "script/TextBlock.h"

struct DescriptionStore {
    TextBlock block;
    bool empty = true;     // nothing stored yet
    bool changed = false;  // the description changed since the project was saved
};
