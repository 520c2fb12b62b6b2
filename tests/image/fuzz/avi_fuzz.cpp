// libFuzzer target for AVI videos through the program's reader (FFmpeg's
// demuxer and decoders behind the image-file iterator; clang
// -fsanitize=fuzzer, best with the leak checker on); the file is written
// to the temporary folder. Seeds: small videos made by FFmpeg's encoders,
// as the seeded test makes them.
#include "ImageFileReadAll.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* dir = std::getenv("TMPDIR");
    static const std::string path = std::string(dir ? dir : "/tmp") + "/orvanex-avi-fuzz.avi";
    ImageFileReadAll(data, size, path);
    return 0;
}
