// libFuzzer target for the xdf container reader (clang -fsanitize=fuzzer).
#include "XdfReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XdfReadAll(data, size);
    return 0;
}
