// libFuzzer target for the image-list record reader (clang -fsanitize=fuzzer).
#include "ImageListReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageListRecordReadAll(data, size);
    return 0;
}
