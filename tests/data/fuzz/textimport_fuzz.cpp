// libFuzzer target for the readers of the data import: the text layouts,
// the detection and the I-V curve files (clang -fsanitize=fuzzer); a broken
// invariant aborts.
#include "TextImportReadAll.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Abort(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextImportReadAll(data, size, &Abort);
    return 0;
}
