// libFuzzer target for the FITS reader behind the image-file iterator
// (clang -fsanitize=fuzzer; seeds in corpus/fits): the bytes are written to
// the temporary folder as a .fits file and read every way the program reads
// an image, and every file the header scan passes is opened in CFITSIO and
// walked HDU by HDU. The seeded test FitsFuzz runs the same in CI.
#include "FitsHduWalk.h"
#include "ImageFileReadAll.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* dir = std::getenv("TMPDIR");
    static const std::string path = std::string(dir ? dir : "/tmp") + "/orvanex-fits-fuzz.fits";
    ImageFileReadAll(data, size, path);
    FitsScanAndWalk(path);
    return 0;
}
