// libFuzzer target for the image readers behind the image-file iterator
// (clang -fsanitize=fuzzer); the file is written to the temporary folder.
#include "ImageFileReadAll.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* dir = std::getenv("TMPDIR");
    static const std::string path = std::string(dir ? dir : "/tmp") + "/orvanex-imagefile-fuzz.img";
    ImageFileReadAll(data, size, path);
    return 0;
}
