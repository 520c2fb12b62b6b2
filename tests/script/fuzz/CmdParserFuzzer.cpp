// libFuzzer entry point for the command-language parser, built like the
// tokenizer's (see CmdTokenizerFuzzer.cpp) for longer runs with clang.
#include "CmdParserFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CmdFuzzParser(data, size);
    return 0;
}
