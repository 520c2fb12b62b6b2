// libFuzzer target for the user-button record reader (clang -fsanitize=fuzzer).
#include "UserButtonReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UserButtonReadAll(data, size);
    return 0;
}
