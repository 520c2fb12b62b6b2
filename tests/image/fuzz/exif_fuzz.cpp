// libFuzzer target for the JPEG metadata sections and their report
// (clang -fsanitize=fuzzer).
#include "ExifReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ExifReadAll(data, size);
    return 0;
}
