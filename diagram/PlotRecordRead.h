// The start shared by the readers of the plot records with a fixed head and
// body: the entry, the head, its tag and body-size check, then the body.
#pragma once

#include <cstdint>

#include "base/RecordIO.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"

// Reads the n-th record of the type into record (head, then body) and its
// head into h; errorCode when the tag or the body size is not the head's.
template <class Head>
const char* ReadHeadAndBody(xdfile& f, int32_t n, uint16_t type, uint16_t tag, int32_t errorCode, uint8_t* record,
                            Head& h)
{
    if (const char* error = f.SeekEntry(n, type))
        return error;
    if (int32_t code = f.ReadCode(record, Head::kSize))
        return DataFileErrorText(code);
    ReadRecord(h, record);
    if (h.tag != tag || h.bodySize != Head::kBodySize)
        return DataFileErrorText(errorCode);
    if (int32_t code = f.ReadCode(record + Head::kSize, Head::kBodySize))
        return DataFileErrorText(code);
    return nullptr;
}
