// Xdf files of the tests that hand objects to an image document: the
// directory index of an object's first entry of a type, and a file holding
// view settings (gamma 1.7), a data set whose Z is the given image and a
// list of three files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/Arry.h"
#include "data/XtdDataFile.h"
#include "image/ImageViewParams.h"
#include "stack/ImageList.h"

// -1 when the file has no entry of the type.
inline int32_t XdfEntryOf(const std::string& path, uint16_t type)
{
    XtdDataFile file;
    EXPECT_EQ(file.Open(path.c_str(), 0), nullptr);
    int32_t found = -1;
    for (uint32_t i = 0; i <= file.LastEntry() && found < 0; ++i)
        if (file.GetEntryType(i) == type)
            found = static_cast<int32_t>(i);
    (void)file.Close(false);
    return found;
}

// The list's entries are /bilder/eins.fit, zwei.fit and drei.fit.
inline void WriteSettingsSetAndList(const std::string& path, const Arry& z)
{
    XtdDataFile f;
    ASSERT_EQ(f.Create(path.c_str(), 0, "", 1), nullptr);
    ImageViewParams params;
    params.Init();
    params.gamma = 1.7;
    ASSERT_EQ(params.Write(f), nullptr);
    Arry x, y;
    x.Init1D(ArryElemType::Double, static_cast<int32_t>(z.GetDimSize(0)));
    y.Init1D(ArryElemType::Double, static_cast<int32_t>(z.GetDimSize(1)));
    const Arry* arrays[3] = {&x, &y, &z};
    ASSERT_EQ(f.WriteArrays(arrays, 3, 0, "Satz", 0), nullptr);
    ImageList list;
    list.SetEntry(0, "/bilder/eins.fit");
    list.SetEntry(1, "/bilder/zwei.fit");
    list.SetEntry(2, "/bilder/drei.fit");
    ASSERT_EQ(list.WriteRecord(f, 0), nullptr);
    ASSERT_EQ(f.Close(true), nullptr);
}
