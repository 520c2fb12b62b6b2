// What a range import from a spreadsheet hands back: the arrays X, Y and Z
// read from the marked range, the text cells found in it in order, and the
// source name of the range (file, sheet and cells).
#pragma once

#include <string>
#include <vector>

#include "data/d2DSet.h"

class SheetImport : public d2DSet {
public:
    // Text cell n (from 0); false when there is none.
    bool GetText(size_t n, std::string& out) const
    {
        out = n < texts.size() ? texts[n] : std::string();
        return n < texts.size();
    }
    // All text cells joined by the separator, the last first when asked;
    // the number of cells.
    size_t JoinTexts(std::string& out, const std::string& separator, bool lastFirst) const
    {
        out.clear();
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string& t = texts[lastFirst ? texts.size() - 1 - i : i];
            out += (i ? separator : std::string()) + t;
        }
        return texts.size();
    }
    bool CopySourceName(std::string& out) const
    {
        out = sourceName;
        return !sourceName.empty();
    }

    std::vector<std::string> texts;
    std::string sourceName;
};
