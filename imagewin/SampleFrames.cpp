// The job dialogs' sample frames (see SampleFrames.h).
#include "imagewin/SampleFrames.h"

#include <cstdio>

#include "stack/StackOptions.h"

// Builds the list in memory without opening a file: entry f is named after f + 1, so f = 2 becomes
// M42_003.fit, and unset fields keep the default entry's values.
ImageList SampleFrameList(int frames, bool marked)
{
    ImageList list;
    for (int f = 0; f < frames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "M42_%03d.fit", f + 1);
        list.SetEntry(f, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        e.Select = marked ? ImageListEntry::kMarked : 0;
        e.X = e.Y = 0;
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.StackOptions = kStackOptionsDefault;
    return list;
}
