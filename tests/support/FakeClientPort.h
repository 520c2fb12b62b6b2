// The client's own services as the built-ins reach them through a host's
// ports: every call written down as a line, the user buttons and handlers
// kept in a real UserButtonSet, the other answers set by the test.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/ClientPort.h"

namespace client_fake {

// Stands in for the client behind a ClientPort, so tests can check both what was asked and how the
// caller takes the answer. Most overrides append a line to calls and return a value the test can
// set beforehand through the public fields. Button changes are the exception: unless an answer is
// forced, they run through ApplyUserButtonChange on the set held here, so later changes see
// earlier ones.
class FakeClientPort : public ClientPort {
public:
    std::vector<std::string> calls;
    std::vector<UserButtonChange> changes;
    UserButtonSet set;
    // A value here also bypasses ApplyUserButtonChange, so the set stays as it was; the change is
    // still recorded.
    std::optional<int32_t> buttonAnswer;  // else as the set answers
    bool running = true;
    std::vector<double> eventValues = {0, 2, 5, 7};
    std::vector<double> wholeEventValues = {5, 5, 513, 1, 4, 0, 2, 5, 7};
    int32_t foundSet = 4;
    int32_t layoutAnswer = 1;
    // The colours a set gives when they are read: entries 2 onwards.
    std::vector<int32_t> setColors = {9, -1, -1, 3, -1};

    int32_t ChangeUserButtons(const UserButtonChange& change) override
    {
        changes.push_back(change);
        calls.push_back("Buttons " + std::to_string(change.selector));
        return buttonAnswer ? *buttonAnswer : ApplyUserButtonChange(set, change);
    }
    bool RunningEventValues(bool whole, std::vector<double>& values) override
    {
        calls.push_back(std::string("Event ") + (whole ? "whole" : "own"));
        // The values are filled in even when running is false, so a caller has to go by the return
        // value.
        values = whole ? wholeEventValues : eventValues;
        return running;
    }
    // Leaves no line in calls.
    std::string DataFileName(bool importName) override { return importName ? "import.txt" : "daten.xdf"; }
    int32_t FindSet(const std::string& name, int32_t mode, bool choose) override
    {
        calls.push_back("FindSet '" + name + "' " + std::to_string(mode) + (choose ? " choose" : ""));
        return foundSet;
    }
    int32_t ChangeSetLayout(int32_t n, SetLayoutCode code, std::vector<int32_t>& entries, bool read) override
    {
        // The code indexes this table directly, so it must lie within 0 to 3, and the order here
        // must follow SetLayoutCode.
        const char* names[] = {"LineStyle", "Colors", "ColorScale", "Symbol"};
        std::string line = "Layout " + std::to_string(n) + " " + names[static_cast<int32_t>(code)];
        for (int32_t e : entries)
            line += " " + std::to_string(e);
        // Logged before the read below overwrites entries, so the line shows what the caller
        // passed in.
        calls.push_back(line + (read ? " read" : ""));
        // Stops at the shorter of the two lists and never resizes entries: with five entries, 9,
        // -1 and -1 go into places 2 to 4.
        if (read)
            for (size_t i = 0; i < setColors.size() && i + 2 < entries.size(); ++i)
                entries[i + 2] = setColors[i];
        return layoutAnswer;
    }
    int32_t ChangeSetColorRef(int32_t n, uint32_t mask, const std::array<double, 6>& values) override
    {
        std::string line = "ColorRef " + std::to_string(n) + " " + std::to_string(mask);
        // Tenths as whole numbers, cut towards zero: 0.25 is logged as 2.
        for (double v : values)
            line += " " + std::to_string(static_cast<int32_t>(v * 10));
        calls.push_back(line);
        return layoutAnswer;
    }
    int32_t CopySetLayout(int32_t n, int32_t source) override
    {
        calls.push_back("CopyLayout " + std::to_string(n) + " " + std::to_string(source));
        return layoutAnswer;
    }
    int32_t TakeCurveLayout(int32_t n, const Curve&) override
    {
        calls.push_back("TakeCurveLayout " + std::to_string(n));
        return layoutAnswer;
    }
    // The comma runs push_back first and then yields false, so these two requests are always
    // declined.
    bool MatchTables(const CmdMatchStarsBlock&) override { return calls.push_back("MatchTables"), false; }
    bool MapArray(const CmdMapImageBlock&) override { return calls.push_back("MapArray"), false; }
};

}  // namespace client_fake
