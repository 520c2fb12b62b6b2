// libFuzzer target for the project reader (clang -fsanitize=fuzzer).
#include "ProjectReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)ProjectReadAll(data, size);
    return 0;
}
