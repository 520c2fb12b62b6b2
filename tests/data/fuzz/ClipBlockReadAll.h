// Reads everything a clipboard block received from another program offers:
// the block head and text, the container in its data part with the arrays and
// data sets it holds, under every format. Shared by the fuzz target and the
// seeded-mutation test; it must return for any input without a crash, a hang
// or an unbounded allocation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/NewStr.h"
#include "data/ClipFormat.h"
#include "data/ClipboardPort.h"
#include "data/ClipboardTransfer.h"
#include "data/XtdClipbdFile.h"

// A clipboard holding the same bytes under every format, and no text.
class ReceivedBlockPort : public ClipboardPort {
public:
    ReceivedBlockPort(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
    bool Open() override { return true; }
    void Close() override {}
    bool Empty() override { return false; }
    bool SetData(const char*, const uint8_t*, size_t) override { return false; }
    bool HasData(const char* format) override { return format && format == wanted_; }
    bool GetData(const char* format, std::vector<uint8_t>& out) override
    {
        if (!HasData(format))
            return false;
        out = bytes_;
        return true;
    }
    bool SetText(const std::string&) override { return false; }
    bool GetText(std::string&) override { return false; }
    uint32_t WindowHandle() override { return 0; }

    void Offer(int32_t format) { wanted_ = ClipFormatRegName(format) ? ClipFormatRegName(format) : ""; }

private:
    std::vector<uint8_t> bytes_;
    std::string wanted_;
};

inline void ClipBlockReadAll(const uint8_t* data, size_t size)
{
    ReceivedBlockPort port(data, size);
    for (int32_t format : {ClipCurve, ClipDataSet, ClipStoreSet, ClipArray, ClipFileList}) {
        port.Offer(format);
        {
            XtdClipbdFile stream(port, format);
            NewStr text;
            stream.GetText(text);
        }
        Arry* out[3] = {nullptr, nullptr, nullptr};
        PasteArrays(port, out, -1, nullptr);
        for (Arry*& a : out)
            delete a;
        uint8_t head[64];
        NewStr text;
        ReadClipboardBlock(port, head, sizeof head, &text, format);
    }
}
