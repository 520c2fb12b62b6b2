// Reads every image-processing record of a damaged xdf container into fresh
// documents (each read mode), reads the image alone, and writes what was
// read out again. Shared by the fuzz target and the seeded-mutation test;
// it must return for any input without a crash, a hang or an unbounded
// allocation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/XtdMemFile.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ProcessingRecord.h"
#include "stack/ImageList.h"
#include "tests/support/DecliningImageQuestions.h"

inline void ProcessingReadAll(const uint8_t* data, size_t size)
{
    XtdMemFile r;
    if (r.AttachForeign(data, size) != nullptr)
        return;
    const int32_t records = static_cast<int32_t>(std::min<uint32_t>(r.CountEntries(XdfImageSession), 4));
    for (int32_t index = 0; index < records; ++index) {
        for (int mode = 0; mode < 3; ++mode) {
            DecliningImageQuestions questions;
            ImageDocument doc(questions);
            ImageList list;
            doc.LendList(&list);
            if (doc.ReadProcessing(r, index, mode, "/nirgends/sitzung.qim") != nullptr)
                continue;
            XtdMemFile w;
            w.InitForWriting(0, "");
            (void)doc.WriteProcessing(w, mode == 1);
            (void)w.Close(true);
        }
        Arry image;
        std::string description;
        (void)ReadProcessingImageOnly(r, index, image, description);
    }
}
