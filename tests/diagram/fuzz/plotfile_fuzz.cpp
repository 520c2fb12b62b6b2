// libFuzzer target for the plot-file readers (clang -fsanitize=fuzzer); its
// seed is the page in ../corpus_plot.
#include "PlotFileReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    plotfile_fuzz::PlotFileReadAll(data, size);
    return 0;
}
