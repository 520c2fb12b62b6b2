// What the alignment messages of the image window carry: an entry with its
// file name (frames aligned while stacking, the master's star values) and
// the request for the window's list. An alignment job's frames go to the
// window's AlignController directly. The sender keeps ownership; a posted text is owned by
// the posted event.
#pragma once

#include <string>

#include "stack/ImageListEntry.h"

class ImageList;

// Codes of UM_ALIGNIMAGE (wParam).
enum : int {
    ALIGN_STACKED = 1,      // data: an AlignEntryNote of a frame aligned while stacking
    ALIGN_LIST = 3,         // data: an AlignListRequest that receives the window's list
    ALIGN_SHOW = 4,         // data: the position of an edited entry to show again, or -1
};

// Answers of UM_ALIGNIMAGE.
enum : int { ALIGN_ANSWER_NONE = 0, ALIGN_ANSWER_STOP = 16, ALIGN_ANSWER_GOON = 17 };

struct AlignEntryNote {
    ImageListEntry entry;
    std::string name;
};

struct AlignListRequest {
    ImageList* list = nullptr;
};
