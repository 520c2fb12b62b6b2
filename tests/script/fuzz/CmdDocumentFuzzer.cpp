// libFuzzer entry point for the command document, built like the
// tokenizer's (see CmdTokenizerFuzzer.cpp) for longer runs with clang.
#include "CmdDocumentFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CmdFuzzDocument(data, size);
    return 0;
}
