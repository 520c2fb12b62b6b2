// libFuzzer target for the raw video block scan, the packed and the lossless
// JPEG frames (clang -fsanitize=fuzzer); the file is written to the
// temporary folder.
#include "image/MlvFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* dir = std::getenv("TMPDIR");
    static const std::string path = std::string(dir ? dir : "/tmp") + "/orvanex-mlv-fuzz.mlv";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written)
        return 0;
    MlvFile file;
    const int32_t n = file.Open(path.c_str());
    for (int32_t i = 0; i < n && i < 4; ++i) {
        std::vector<uint16_t> samples;
        (void)file.ReadSamples(i, samples);
    }
    return 0;
}
