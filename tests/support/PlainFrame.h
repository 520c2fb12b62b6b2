// The frame of an image file as a reader of its own gives it: packed pixels,
// the reference the tests of frame readers and stacks compare with.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"

inline Arry ReadPlainFrame(const std::string& path)
{
    ImageFileIter it;
    EXPECT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    Arry out;
    EXPECT_TRUE(it.ReadInto(out));
    return out;
}
