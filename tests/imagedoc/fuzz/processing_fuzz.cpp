// libFuzzer target for the image-processing record reader (clang
// -fsanitize=fuzzer): the input is a whole xdf container.
#include "ProcessingReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProcessingReadAll(data, size);
    return 0;
}
