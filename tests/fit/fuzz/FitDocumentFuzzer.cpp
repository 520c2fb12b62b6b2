// libFuzzer entry point for stored fits, for longer runs with clang outside
// the normal build, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Itests \
//     tests/fit/fuzz/FitDocumentFuzzer.cpp fit/*.cpp script/*.cpp diagram/*.cpp data/*.cpp base/*.cpp \
//     -lz -o fitdocument_fuzzer
//   ./fitdocument_fuzzer tests/fit/fuzz/document_corpus
#include "FitDocumentFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fitdoc_fuzz::ReadAllFits(data, size);
    return 0;
}
