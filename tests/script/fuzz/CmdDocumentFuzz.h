// One fuzz input for the command document: the bytes run as a command file
// (through a text reader) with a window that opens, writes or examines no
// file and shows no dialog or program, and a budget of steps after which the
// pump stops the run. Every run must end with a known code and leave the
// block machine reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/CmdDocument.h"
#include "script/CmdRun.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"

class CmdFuzzWindow : public CmdWindowPort {
public:
    CmdDocument* document = nullptr;
    int steps = 0;
    static constexpr int kStepBudget = 400;

    void WriteText(const std::string& text) override { written += text.size(); }
    void Pump() override
    {
        if (++steps >= kStepBudget && document)
            document->Stop();
    }
    // Text files, file facts and pipes are refused.
    bool FileAccess() const override { return false; }

    size_t written = 0;
};

inline bool CmdFuzzKnownCode(int32_t code)
{
    return code == kCmdRunEnded || (code >= -5 && code <= 0);
}

inline void CmdFuzzDocument(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CmdFuzzWindow window;
    CmdDocument document(window);
    window.document = &document;
    const int32_t code = document.RunText(text, false);
    if (!CmdFuzzKnownCode(code) || CmdSession::Current() != nullptr || !document.Blocks().StackEmpty())
        std::abort();
    CmdClearAll();
}
