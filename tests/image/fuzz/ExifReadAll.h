// Reads the metadata sections of one JPEG file held in memory and writes
// their report. Shared by the fuzz target and the seeded-mutation test; it
// must return for any input without a crash, a hang or an unbounded
// allocation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "image/ExifInfo.h"

// The report's length, 0 when the sections did not reach the image data.
inline size_t ExifReadAll(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f)
        return 0;
    ExifInfo info;
    std::string report;
    if (info.ReadSections(f) == 1)
        info.WriteReport(report);
    std::fclose(f);
    return report.size();
}
