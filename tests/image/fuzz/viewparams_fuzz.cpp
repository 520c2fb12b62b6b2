// libFuzzer target for the stored format and preview record (clang
// -fsanitize=fuzzer,undefined).
#include "ViewParamsReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ViewParamsReadAll(data, size);
    return 0;
}
