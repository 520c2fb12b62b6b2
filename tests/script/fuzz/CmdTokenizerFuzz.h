// One fuzz input for the command-language tokenizer, shared by the corpus
// test and the libFuzzer entry point: the bytes are tokenized with and without
// a program text (string literals only exist with one), every invariant of
// the token stream is checked, and the syntax-error message is formatted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "script/CmdSession.h"
#include "script/CmdTokenizer.h"

// Aborts on a broken invariant so that both gtest and libFuzzer report it.
inline void CmdFuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

inline void CmdFuzzTokenizeOnce(const std::string& text)
{
    CmdTokenizer t;
    t.SetText(text.c_str(), -1);
    const int32_t length = static_cast<int32_t>(t.Text().size());
    CmdFuzzCheck(length <= static_cast<int32_t>(std::strlen(text.c_str())));
    // Every token consumes at least one byte, so length + 1 reads reach the end.
    int32_t reads = 0;
    for (;;) {
        const int32_t before = t.Position();
        const uint32_t type = t.Next();
        CmdFuzzCheck(++reads <= length + 1);
        CmdFuzzCheck(t.TokenStart() >= before && t.TokenStart() <= t.Position());
        CmdFuzzCheck(t.Position() <= length);
        CmdFuzzCheck(std::strlen(t.TokenText()) < size_t(CmdTokenizer::kTokenTextSize));
        if (type == CMD_TOKEN_END || type == CMD_TOKEN_NONE)
            break;
        CmdFuzzCheck(t.Position() > t.TokenStart());
        if (type == CMD_TOKEN_STRING)
            CmdFuzzCheck(t.IntValue() == t.TokenStart() + 1);
    }
    std::string message;
    CmdFuzzCheck(t.ErrorText(message, text.c_str()) == (t.Error() != 0));
    if (t.Type() == CMD_TOKEN_STRING || t.Type() == CMD_TOKEN_NONE)
        t.LookupStringName();
}

inline void CmdFuzzTokenizer(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CmdFuzzTokenizeOnce(text);
    CmdSession session(nullptr, text.c_str());
    CmdSessionScope scope(&session);
    CmdFuzzTokenizeOnce(text);
}
