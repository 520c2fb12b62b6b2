// libFuzzer target for the diagram model's record readers
// (clang -fsanitize=fuzzer).
#include "DiagramReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    diagram_fuzz::DiagramReadAll(data, size);
    return 0;
}
