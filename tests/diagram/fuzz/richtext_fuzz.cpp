// libFuzzer target for rich texts and label formats
// (clang -fsanitize=fuzzer).
#include "RichTextAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    richtext_fuzz::RichTextAll(data, size);
    return 0;
}
