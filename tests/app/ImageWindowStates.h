// What the menu tests put into an image window: a grey field as its image
// (brighter on the left half, with a gentle slope on the right), and an
// image list of three frames, the master and two others, aligned or not.
#pragma once

#include <cstdint>
#include <string>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntry.h"
#include "support/TestEnv.h"

// Global names: the header is included once per batch of test files.
inline Arry MenuTestField(int w, int h)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const uint16_t v = static_cast<uint16_t>(x < w / 2 ? 40000 : 20000 + 7 * y);
            dRGB16Pixel(v, v, v).StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
        }
    return a;
}

inline ImageList MenuTestList(bool aligned, bool active)
{
    ImageList list;
    for (int p = 0; p < 3; ++p) {
        list.SetEntry(p, TestTempPath("menu-test-frame" + std::to_string(p) + ".fits"));
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.Select = ImageListEntry::kMarked;
        if (aligned && p > 0)
            e.Mismatch = 300;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    list.Is_Active = active;
    return list;
}
