// libFuzzer target for received clipboard blocks (clang -fsanitize=fuzzer).
#include "ClipBlockReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ClipBlockReadAll(data, size);
    return 0;
}
