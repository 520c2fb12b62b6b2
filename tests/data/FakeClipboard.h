// A clipboard in memory for the clipboard tests: formats by name, plain text,
// and switches that make it busy or refuse data.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/ClipboardPort.h"

// Keeps formats by name and one plain text in memory, and stores or returns them only between Open
// and Close. Open fails while busy is set or while it is already open, so each successful Open
// needs its Close before the next. The state and the switches are public, so a test can set up a
// failure or look at the contents without going through the port.
class FakeClipboard : public ClipboardPort {
public:
    bool Open() override
    {
        if (busy || open)
            return false;
        open = true;
        return true;
    }
    void Close() override { open = false; }
    bool Empty() override
    {
        formats.clear();
        text.clear();
        hasText = false;
        return open;
    }
    bool SetData(const char* format, const uint8_t* bytes, size_t n) override
    {
        if (!open || refuseData)
            return false;
        formats[format].assign(bytes, bytes + n);
        return true;
    }
    bool HasData(const char* format) override { return formats.count(format) != 0; }
    bool GetData(const char* format, std::vector<uint8_t>& out) override
    {
        auto it = formats.find(format);
        if (!open || it == formats.end())
            return false;
        out = it->second;
        return true;
    }
    bool SetText(const std::string& t) override
    {
        if (!open)
            return false;
        text = t;
        hasText = true;
        return true;
    }
    bool GetText(std::string& out) override
    {
        if (!open || !hasText)
            return false;
        out = text;
        return true;
    }
    uint32_t WindowHandle() override { return 0x1234; }

    std::map<std::string, std::vector<uint8_t>> formats;
    std::string text;
    // Kept apart from text so that an empty string that was set still counts as present.
    bool hasText = false;
    bool open = false;
    bool busy = false;
    bool refuseData = false;
};
