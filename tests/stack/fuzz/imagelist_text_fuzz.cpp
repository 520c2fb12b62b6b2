// libFuzzer target for the image-list text reader (clang -fsanitize=fuzzer).
#include "ImageListReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageListTextReadAll(data, size);
    return 0;
}
