// libFuzzer target for the ini reader and the first-run import
// (clang -fsanitize=fuzzer).
#include "SettingsReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!IniReadAll(data, size))
        __builtin_trap();
    return 0;
}
