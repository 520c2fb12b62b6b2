// libFuzzer entry point for the RTF reader, for longer runs with clang
// outside the normal build, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Itests \
//     tests/script/fuzz/RtfReaderFuzzer.cpp script/Rtf*.cpp -o rtf_fuzzer
//   ./rtf_fuzzer tests/script/fuzz/rtf_corpus
#include "RtfReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RtfFuzzReader(data, size);
    return 0;
}
