// Pasting a block of values copied from a spreadsheet: one value per cell,
// tabs between columns and line breaks between rows.
#include <cmath>
#include <limits>

#include "base/NanInf.h"
#include "ui/grid/GridModel.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\t' || c == '\r' || c == '\n';
}

// The end of a line break starting at i: a CR LF or LF CR pair is one break.
size_t SkipBreak(const std::string& t, size_t i)
{
    if (i + 1 < t.size() && (t[i + 1] == '\r' || t[i + 1] == '\n') && t[i + 1] != t[i])
        return i + 2;
    return i + 1;
}

// The line breaks from i on that more text follows: the rows the rest of a
// paste moves down.
int CountRowBreaks(const std::string& t, size_t i)
{
    int n = 0;
    while (i < t.size()) {
        if (t[i] == '\r' || t[i] == '\n') {
            i = SkipBreak(t, i);
            if (i < t.size())
                ++n;
        } else {
            ++i;
        }
    }
    return n;
}

}  // namespace

bool GridModel::IsBlockText(const std::string& text)
{
    bool separator = false;
    for (char c : text) {
        if (IsSeparator(c))
            separator = true;
        else if (c != ' ' && separator)
            return true;
    }
    return false;
}

void GridModel::PasteBlockText(const std::string& t)
{
    const int start = currentColumn;
    int b = CurrentRow();
    bool skipLine = false;
    bool mayAddColumns = true;
    // Rows added ahead for the lines still to come, not yet reached.
    int reserved = 0;
    const auto releaseReserved = [&] {
        if (reserved > 0)
            host_.DeleteRows(b + 1, reserved);
        reserved = 0;
    };
    size_t i = 0;
    for (;;) {
        while (i < t.size() && t[i] == ' ')
            ++i;
        const size_t begin = i;
        while (i < t.size() && !IsSeparator(t[i]))
            ++i;
        if (!skipLine && i > begin && currentColumn) {
            if (GridEditor* e = Editor()) {
                e->Set(t.substr(begin, i - begin));
                e->SetModified(true);
            }
        }
        if (i >= t.size())
            break;
        const char sep = t[i];
        i = sep == '\t' ? i + 1 : SkipBreak(t, i);
        if (i >= t.size() || !ValidateEditor())
            break;
        if (sep == '\t') {
            if (skipLine || NextColumn())
                continue;
            StoreEditor();
            if (mayAddColumns && host_.InsertColumns(currentColumn + 1, 1, true, NanValue()) && NextColumn())
                continue;
            skipLine = true;
            mayAddColumns = false;
            continue;
        }
        // The start column of the next row.
        const int reached = currentColumn;
        SetCurrentCell(b + 1, start - 1);
        if (notSetUp || CurrentRow() == b + 1) {
            if (reserved > 0)
                --reserved;
        } else {
            // The grid ends here: the rows of the remaining lines are added
            // at once (row by row where the grid refuses that).
            const int need = CountRowBreaks(t, i) + 1;
            if (need > 1 && host_.InsertRows(b + 1, need, true, NanValue())) {
                reserved = need - 1;
            } else if (!host_.InsertRows(b + 1, 1, true, NanValue())) {
                SetCurrentCell(b, reached - 1);
                break;
            }
            InvalidateAll();
            SetCurrentCell(b + 1, start - 1);
        }
        skipLine = false;
        ++b;
    }
    releaseReserved();
}
