/*
 * Stores the text entries of a transfer back to back in one string, with a parallel list of byte
 * lengths as the sole record of where each ends. The cell routines turn a cell into text and pass
 * it to AppendText, which extends both members together. The readers find an entry by summing the
 * lengths before it, so changing one member without the other shifts the entries that follow.
 */
#include "spreadsheet/SheetImport.h"

#include <cmath>
#include <cstdio>

#include "base/NewStr.h"
#include "base/NumberFormat.h"

void SheetImport::AppendText(const std::string& text)
{
    // Appending "ab", "" and "cde" leaves texts as "abcde" and lengths as 2, 0, 3; an empty entry
    // exists through its zero length alone.
    texts += text;
    lengths.push_back(static_cast<uint32_t>(text.size()));
}

int SheetImport::AppendHeaderText(const CellValue& cell, bool keepEmpty)
{
    if (cell.kind == CellKind::Text) {
        if (keepEmpty || cell.text.find_first_not_of(' ') != std::string::npos)
            AppendText(cell.text);
        // A blank-only text returns 1 even when it was not appended, so the result tells the kind
        // of cell and not that Count() grew.
        return 1;
    }
    // An empty cell belongs to a header as a text does (a merged cell or an
    // unnamed column leaves one); it is kept as an entry only when asked.
    if (cell.kind == CellKind::Empty) {
        if (keepEmpty)
            AppendText(std::string());
        return 1;
    }
    return 0;
}

int SheetImport::AppendCellAsText(const CellValue& cell, bool keepEmpty, SheetValuePolicies& policies)
{
    char buf[64];
    double v = 0.0;
    switch (cell.kind) {
    case CellKind::I2:
        // The cast keeps the low 16 bits as a signed value: 65535 prints as -1.
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<int16_t>(cell.integer)));
        break;
    case CellKind::I4:
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<int32_t>(cell.integer)));
        break;
    case CellKind::UI1:
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<uint8_t>(cell.integer)));
        break;
    case CellKind::R4:
    case CellKind::R8:
    case CellKind::Currency:
        if (!VariantToDouble(cell, v, policies))
            goto other;
        // "%g" keeps six significant digits, so 1234567 becomes 1.23457e+06.
        std::snprintf(buf, sizeof buf, "%g", v);
        break;
    case CellKind::Date:
        // A fractional part is a time of day: 45000.5 gets the pattern with hours, 45000 the plain
        // date.
        if (!VariantToDouble(cell, v, policies))
            goto other;
        (void)FormatNumber(buf, sizeof buf, v != std::floor(v) ? "[tt.MM.jjjj hh.mm.ss" : "[tt.MM.jjjj", v, 0,
                           false, 0.0);
        break;
    case CellKind::Bool:
        std::snprintf(buf, sizeof buf, "%s", cell.integer ? "TRUE" : "FALSE");
        break;
    case CellKind::Text:
        return AppendHeaderText(cell, keepEmpty);
    default:
        goto other;
    }
    AppendText(buf);
    return 1;
other:
    // With keepEmpty an unconvertible cell still takes an entry, which keeps entry numbers in step
    // with cells, although the result is 0.
    if (keepEmpty)
        AppendText(std::string());
    return cell.kind == CellKind::Empty ? 1 : 0;
}

int SheetImport::AppendLabelCell(const CellValue& cell, SheetValuePolicies& policies)
{
    if (cell.kind != CellKind::Empty && cell.kind != CellKind::Text) {
        if (headerState == -2) {
            double v = 0.0;
            if (!VariantToDouble(cell, v, policies))
                v = -1.0;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", v);
            AppendText(buf);
            return 1;
        }
        if (headerState >= 0)
            ++headerState;
        return 0;
    }
    if (headerState == -1)
        return -1;
    // Cells counted since the last label become empty entries first. A label, two numbers and a
    // label give four entries, the middle two empty, so an entry's index matches its cell's
    // position.
    for (; headerState > 0; --headerState)
        AppendText(std::string());
    AppendText(cell.kind == CellKind::Text ? cell.text : std::string());
    return 1;
}

size_t SheetImport::Offset(size_t n) const
{
    // Needs n no greater than lengths.size(); the scan is linear in n.
    size_t at = 0;
    for (size_t i = 0; i < n; ++i)
        at += lengths[i];
    return at;
}

bool SheetImport::GetText(size_t n, std::string& out) const
{
    if (n >= lengths.size())
        return false;
    out.assign(texts, Offset(n), lengths[n]);
    return true;
}

size_t SheetImport::JoinTexts(std::string& out, const std::string& separator, bool lastFirst) const
{
    if (texts.empty())
        return lengths.size();
    const size_t n = lengths.size();
    std::vector<size_t> offsets(n);
    for (size_t i = 1; i < n; ++i)
        offsets[i] = offsets[i - 1] + lengths[i - 1];
    std::string joined;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = lastFirst ? n - 1 - k : k;
        if (lengths[i] == 0)
            continue;
        // Zero-length entries were skipped above, so a non-empty result means a separator is due:
        // "Y", "" and "X", last first with " vs. ", give "X vs. Y", and 3 is returned.
        if (!joined.empty())
            joined += separator;
        joined.append(texts, offsets[i], lengths[i]);
    }
    out = std::move(joined);
    return n;
}

int SheetImport::CopyTextsToChain(NewStr& out, bool withName) const
{
    // With neither a name nor entries the chain keeps its former content.
    if (withName || !lengths.empty())
        out.Free();
    if (withName)
        out.Assign(sourceName.c_str());
    size_t at = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        const std::string entry(texts, at, lengths[i]);
        at += lengths[i];
        if (i == 0 && !withName)
            out.Assign(entry.c_str());
        else
            out.AddEntry(entry.c_str());
    }
    return static_cast<int>(lengths.size()) + 1;
}

bool SheetImport::CopySourceName(std::string& out) const
{
    out = sourceName;
    return !sourceName.empty();
}
