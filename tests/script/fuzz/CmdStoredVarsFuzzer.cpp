// libFuzzer entry point for the stored variables, built like the
// tokenizer's (see CmdTokenizerFuzzer.cpp) for longer runs with clang.
#include "CmdStoredVarsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CmdFuzzStoredVars(data, size);
    return 0;
}
