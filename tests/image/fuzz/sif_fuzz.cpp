// libFuzzer target for the Andor SIF reader on its own (clang
// -fsanitize=fuzzer); the file is written to the temporary folder.
#include "SifReadAll.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* dir = std::getenv("TMPDIR");
    static const std::string path = std::string(dir ? dir : "/tmp") + "/orvanex-sif-fuzz.sif";
    SifReadAll(data, size, path);
    return 0;
}
