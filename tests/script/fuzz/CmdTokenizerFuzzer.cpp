// libFuzzer entry point for the command-language tokenizer, for longer runs
// with clang outside the normal build, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Itests \
//     tests/script/fuzz/CmdTokenizerFuzzer.cpp script/*.cpp base/*.cpp -o tokenizer_fuzzer
//   ./tokenizer_fuzzer tests/script/fuzz/corpus
#include "CmdTokenizerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CmdFuzzTokenizer(data, size);
    return 0;
}
