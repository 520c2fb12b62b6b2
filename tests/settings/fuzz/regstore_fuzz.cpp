// libFuzzer target for the registry-store reader (clang -fsanitize=fuzzer):
// a store read from any bytes comes back unchanged from its own file text.
#include "SettingsReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!RegStoreReadAll(data, size))
        __builtin_trap();
    return 0;
}
