// One fuzz input for the command-language parser: the bytes are parsed as a
// statement list and as a formula in a session of their own; a tree must
// come back exactly when no error was recorded, and the declarations the
// text made are cleared again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CmdTokenizerFuzz.h"
#include "script/CmdParser.h"
#include "script/CmdSymbolTable.h"

inline void CmdFuzzParser(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CmdSession session(nullptr, text.c_str());
    CmdSessionScope scope(&session);
    for (int formula = 0; formula < 2; ++formula) {
        CmdTokenizer t;
        t.SetText(text.c_str(), -1);
        CmdParser parser(t);
        const CmdNode* root = formula ? parser.ParseFormula() : parser.ParseStatements();
        CmdFuzzCheck((root != nullptr) == (t.Error() == 0));
        std::string message;
        CmdFuzzCheck(t.ErrorText(message, text.c_str()) == (root == nullptr));
    }
    CmdClearAll();
}
