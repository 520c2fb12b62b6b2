// libFuzzer target for grid curves, contours, surfaces, colour references
// and polynomials built from bytes (clang -fsanitize=fuzzer).
#include "GridCurvesAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    grid_fuzz::GridCurvesAll(data, size);
    return 0;
}
