// libFuzzer target for the ASYST and raw binary readers (clang -fsanitize=fuzzer).
#include "AsystReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AsystReadAll(data, size);
    return 0;
}
