/*
 * Converts single cells to doubles and doubles back to cells. Dates pass through the date policy;
 * cells that yield no number go to the replacement policy. Both may ask the user and store the
 * answer in the policies object, so one cell's answer can govern those after it. For writing, an
 * array becomes an array of row arrays.
 */
#include "spreadsheet/SheetValues.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/NanInf.h"

SheetValuePolicies::SheetValuePolicies() : replacementValue(std::numeric_limits<double>::quiet_NaN()) {}

SheetValuePolicies& SheetPolicies()
{
    static SheetValuePolicies policies;
    return policies;
}

namespace {

// A negative policy means the question is still open, its magnitude being the last choice. Without
// anyone to ask, that magnitude is the answer: -2 converts as 2.
double ConvertDate(double day, SheetValuePolicies& p)
{
    if (p.datePolicy < 0) {
        int answer = p.questions ? p.questions->AskDateBase(p.dateApplyToAll) : -p.datePolicy;
        if (answer < 1 || answer > 3)
            answer = 3;
        // Stored negative when the answer is for this cell alone, so that the next date asks
        // again.
        p.datePolicy = p.dateApplyToAll ? answer : -answer;
    }
    switch (std::abs(p.datePolicy)) {
    case 1:  // the first base year counts a 29 February 1900 that never was
        // Day 59 stays 59, while 61 becomes 60.
        return day >= 60.0 ? day - 1.0 : day;
    case 2:
        return day - 1.0;
    default:
        return day;
    }
}

}  // namespace

bool SheetTextToDouble(const std::string& text, double& out)
{
    // The check below takes a C string and would see only the part before an embedded null.
    if (text.find('\0') != std::string::npos)
        return false;
    std::string t = text;
    const size_t comma = t.find(',');
    // Only a lone comma is a decimal one: "1,5" becomes "1.5", but "1,234,5" keeps both.
    if (comma != std::string::npos && t.find(',', comma + 1) == std::string::npos)
        t[comma] = '.';
    if (CheckNumberText(t.c_str(), false) != 1)
        return false;
    out = AtofNan(t.c_str());
    return true;
}

namespace {

// A confirmed answer switches the policy to silent replacement, so the question comes once. A
// declined one leaves the policy at 0: this cell fails and the next invalid one asks again.
bool Replacement(double& out, SheetValuePolicies& p)
{
    if (p.invalidValuePolicy == 0) {
        double value = p.replacementValue;
        if (!p.questions || !p.questions->AskReplacement(value))
            return false;
        p.replacementValue = value;
        p.invalidValuePolicy = 1;
    }
    out = p.replacementValue;
    return true;
}

}  // namespace

bool VariantToDouble(const CellValue& cell, double& out, SheetValuePolicies& policies)
{
    switch (cell.kind) {
    case CellKind::I2:
    case CellKind::Bool:
        out = static_cast<int16_t>(cell.integer);
        return true;
    case CellKind::I4:
        out = static_cast<int32_t>(cell.integer);
        return true;
    case CellKind::UI1:
        out = static_cast<uint8_t>(cell.integer);
        return true;
    case CellKind::R4:
        out = static_cast<float>(cell.real);
        return true;
    case CellKind::R8:
        out = cell.real;
        return true;
    case CellKind::Currency:
        // Currency is an integer scaled by 10000: 12345 gives 1.2345.
        out = static_cast<double>(cell.integer) / 10000.0;
        return true;
    case CellKind::Date:
        out = ConvertDate(cell.real, policies);
        return true;
    case CellKind::Text:
        if (SheetTextToDouble(cell.text, out))
            return true;
        break;
    default:
        break;
    }
    return Replacement(out, policies);
}

CellValue CellOfDouble(double value)
{
    if (std::isnan(value))
        return CellValue::Of(CellKind::Null, 0);
    if (std::isinf(value))
        return CellValue::Double(value > 0 ? 1e308 : -1e308);
    return CellValue::Double(value);
}

// On a wrong rank holder stays untouched. asColumn matters only for a line: three values give
// three rows of one, or one row of three.
bool BuildNestedArray(CellValue& holder, const Arry& values, bool asColumn)
{
    const int rank = values.Rank();
    if (rank != 1 && rank != 2)
        return false;
    Arry d;
    // The copy has double elements whatever the source type, which the cast in the matrix loop
    // relies on.
    d.InitCopy(values, ArryElemType::Double, 0);
    const uint32_t extents[2] = {d.GetDimSize(0), rank == 2 ? d.GetDimSize(1) : 0u};
    std::vector<CellValue> rows;
    if (rank == 2) {
        const uint32_t e0 = extents[0];
        const uint32_t e1 = extents[1];
        rows.reserve(e1);
        for (uint32_t i = 0; i < e1; ++i) {
            std::vector<CellValue> row;
            row.reserve(e0);
            for (uint32_t j = 0; j < e0; ++j) {
                // The array's first index runs across the columns, so a 3 x 2 array gives two rows
                // of three.
                const uint32_t at[2] = {j, i};
                row.push_back(CellOfDouble(*reinterpret_cast<const double*>(d.ElemAddress(at, 1))));
            }
            rows.push_back(CellValue::Array(CellArray::Row(std::move(row))));
        }
    } else {
        const uint32_t n = extents[0];
        std::vector<CellValue> line;
        line.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            line.push_back(CellOfDouble(d.GetDouble1D(i)));
        if (asColumn) {
            rows.reserve(n);
            for (auto& v : line)
                rows.push_back(CellValue::Array(CellArray::Row({std::move(v)})));
        } else {
            rows.push_back(CellValue::Array(CellArray::Row(std::move(line))));
        }
    }
    holder = CellValue::Array(CellArray::Row(std::move(rows)));
    return true;
}
