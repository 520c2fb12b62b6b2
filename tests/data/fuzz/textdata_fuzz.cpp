// libFuzzer target for the text data file reader and the file-kind
// detection (clang -fsanitize=fuzzer); a broken invariant aborts.
#include "TextDataReadAll.h"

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
    TextDataReadAll(data, size, &Abort);
    return 0;
}
