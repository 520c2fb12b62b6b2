// One fuzz input for the RTF reader, shared by the corpus test and the
// libFuzzer entry point: any bytes read without a crash, the text never grows
// beyond what the input can hold, and what the writer makes of the result
// reads back to the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/RtfDocument.h"

inline void RtfFuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

inline std::string RtfFuzzTrimmed(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

inline void RtfFuzzReader(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    RtfDocument doc;
    if (!ReadRtf(bytes, doc))
        return;
    const std::string text = doc.PlainText();
    // Each input byte gives at most one character of at most four bytes.
    RtfFuzzCheck(text.size() <= 4 * size + doc.paragraphs.size());
    RtfDocument again;
    RtfFuzzCheck(ReadRtf(WriteRtf(doc), again));
    RtfFuzzCheck(RtfFuzzTrimmed(again.PlainText()) == RtfFuzzTrimmed(text));
}
