// libFuzzer target for drawing diagrams read from bytes
// (clang -fsanitize=fuzzer).
#include "DiagramDrawAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    diagram_fuzz::DiagramDrawAll(data, size);
    return 0;
}
