// libFuzzer target for the FITS reader behind the image-file iterator
// (clang -fsanitize=fuzzer; seeds in corpus/fits, dictionary fits.dict:
// -dict=tests/image/fuzz/fits.dict): the bytes are written to the temporary
// folder as a .fits file and read every way the program reads an image, and
// every file the header scan passes is opened in CFITSIO and walked HDU by
// HDU; then the same for the bytes wrapped in gzip. Half the mutations
// change the header cards as CFITSIO reads them (FitsCardMutate.h), the
// others are libFuzzer's own. The seeded test FitsFuzz runs the same in CI.
#include "FitsCardMutate.h"
#include "FitsHduWalk.h"
#include "ImageFileReadAll.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* dir = std::getenv("TMPDIR");
    static const std::string path = std::string(dir ? dir : "/tmp") + "/orvanex-fits-fuzz.fits";
    static const std::string gzipPath = std::string(dir ? dir : "/tmp") + "/orvanex-fits-fuzz-gz.fits";
    ImageFileReadAll(data, size, path);
    FitsScanAndWalk(path);
    const std::vector<uint8_t> wrapped = FitsGzipWrapped(data, size);
    ImageFileReadAll(wrapped.data(), wrapped.size(), gzipPath);
    FitsScanAndWalk(gzipPath);
    return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::mt19937 rng(seed);
    if (rng() % 2)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<uint8_t> bytes(data, data + size);
    for (uint32_t n = 1 + rng() % 3; n > 0; --n)
        MutateFitsCardStructure(bytes, rng);
    const size_t kept = std::min(bytes.size(), maxSize);
    std::memcpy(data, bytes.data(), kept);
    return kept;
}
