// One line of text about an entry's alignment as the list and the alignment
// log show it: index, shifts in pixels, rotation in degrees, scale, the kind
// of transform, the rating, the frame index and the file name.
#pragma once

#include <cstdint>
#include <string>

struct ImageListEntry;

// Bits of the flags of FormatAlignEntry; bits 8 and up: zero-based index.
enum AlignTextFlags : uint32_t {
    AlignTextFullPath = 0x1,    // the full path instead of the file name
    AlignTextIndex = 0x2,       // "n:\t" in front
    AlignTextNoName = 0x4,      // no file name
    AlignTextNoUnitScale = 0x8, // nothing for a scale of 1
};

// Appends the line of the entry whose file is fileName.
void FormatAlignEntry(const ImageListEntry& entry, const std::string& fileName, std::string& text,
                      uint32_t flags);
