// libFuzzer entry point for the command-language evaluator, built like the
// tokenizer's (see CmdTokenizerFuzzer.cpp) for longer runs with clang.
#include "CmdEvaluatorFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CmdFuzzEvaluator(data, size);
    return 0;
}
