// libFuzzer entry point for the fit models, for longer runs with clang
// outside the normal build, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Itests \
//     tests/fit/fuzz/FitModelFuzzer.cpp fit/*.cpp script/*.cpp diagram/*.cpp data/*.cpp base/*.cpp \
//     -lz -o fitmodel_fuzzer
//   ./fitmodel_fuzzer tests/fit/fuzz/corpus
#include "FitModelFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FitFuzzModel(data, size);
    return 0;
}
