// The texts and the target of one spreadsheet transfer: an import puts the
// numbers into the X, Y and Z arrays of its target set and the texts it
// finds (headers, labels, or every cell) into a list of text entries, and
// names the sheet it read; the export reads the same record per data set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/SheetValues.h"

class NewStr;
class d3DSet;

class SheetImport {
public:
    explicit SheetImport(d3DSet* target = nullptr, int32_t headerState = 0)
        : headerState(headerState), target(target)
    {
    }

    void AppendText(const std::string& text);
    // A text cell (blank-only texts only with keepEmpty) or an empty cell
    // (an empty entry only with keepEmpty): 1, a cell of a header; anything
    // else appends nothing: 0.
    int AppendHeaderText(const CellValue& cell, bool keepEmpty);
    // Any cell as text ("%d", "%g", a date, TRUE/FALSE, the text); 1 when a
    // text was formed or the cell was empty.
    int AppendCellAsText(const CellValue& cell, bool keepEmpty, SheetValuePolicies& policies = SheetPolicies());
    // 1 a label was appended, 0 the cell is no label, -1 stop (no labels
    // wanted).
    int AppendLabelCell(const CellValue& cell, SheetValuePolicies& policies = SheetPolicies());

    // Entry n; out stays unchanged (and false) when there is none.
    bool GetText(size_t n, std::string& out) const;
    // The entries of non-zero length joined by the separator, the last first
    // when asked; out stays unchanged without entries. The number of entries.
    size_t JoinTexts(std::string& out, const std::string& separator, bool lastFirst) const;
    // A chain of the entries (the source name first when withName); the
    // number of entries + 1.
    int CopyTextsToChain(NewStr& out, bool withName) const;
    bool CopySourceName(std::string& out) const;
    const std::string& SourceName() const { return sourceName; }
    void SetSourceName(std::string name) { sourceName = std::move(name); }
    size_t Count() const { return lengths.size(); }

    std::vector<uint32_t> lengths;  // one per text entry
    int32_t headerState = 0;        // -1 no labels, -2 numbers count as labels, >= 0 cells since the last label
    int32_t headerDirection = 0;    // 0 labels along a row, 1 down a column
    std::string texts;              // the entries back to back
    std::string sourceName;
    d3DSet* target = nullptr;
    // What the user is told beside a read that succeeded: how a text file
    // was read where another reading gives other numbers, or that fewer
    // cells were read than the range asked; empty: nothing.
    std::string notice;

private:
    size_t Offset(size_t n) const;
};
