// The region list: storage as 4 x n doubles, editing, and the conversions to
// and from the table form and the command language's form.
#include "imagedoc/RegionList.h"

#include "base/ArryElem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Column = std::array<double, 4>;

// Keeps regions as columns of x start, x count, y start and y count, with y from the bottom row.
// Changes go through a vector: ReadColumns copies the whole array, the copy is edited, and
// WriteColumns stores it anew as doubles. The table and command forms count y from the top, so
// their conversions need the image size. Lookups read the array directly through TableValue.
double TableValue(const Arry& a, int32_t column, int row)
{
    const uint32_t index[2] = {static_cast<uint32_t>(row), static_cast<uint32_t>(column)};
    const uint8_t* p = a.ElemAddress(index, a.Rank() == 1 ? 0 : 1);
    return ArryElem::ToDouble(p, a.ElemType());
}

// A plain array of four values counts as one region, and an array of another shape as none.
int32_t TableColumns(const Arry& a)
{
    if (!IsRegionTable(a))
        return 0;
    return a.Rank() == 1 ? 1 : static_cast<int32_t>(a.GetDimSize(1));
}

std::vector<Column> ReadColumns(const Arry& a)
{
    std::vector<Column> columns(static_cast<size_t>(TableColumns(a)));
    for (size_t i = 0; i < columns.size(); ++i)
        for (int r = 0; r < 4; ++r)
            columns[i][static_cast<size_t>(r)] = TableValue(a, static_cast<int32_t>(i), r);
    return columns;
}

void WriteColumns(Arry& a, const std::vector<Column>& columns)
{
    // An empty list is a freed array, not one of 4 x 0.
    if (columns.empty()) {
        a.Free();
        return;
    }
    const int32_t extents[2] = {4, static_cast<int32_t>(columns.size())};
    a.InitN(ArryElemType::Double, 2, extents);
    for (size_t i = 0; i < columns.size(); ++i)
        for (int r = 0; r < 4; ++r) {
            const uint32_t index[2] = {static_cast<uint32_t>(r), static_cast<uint32_t>(i)};
            const double v = columns[i][static_cast<size_t>(r)];
            std::copy_n(reinterpret_cast<const uint8_t*>(&v), sizeof v, a.ElemAddress(index, 1));
        }
}

// An integer as the stored doubles are read: truncated, NaN as 0, values
// beyond the 32-bit range saturated, negative ones wrapped as unsigned.
uint32_t ToU32(double v)
{
    if (!(v == v))
        return 0;
    const double t = std::trunc(std::clamp(v, -2147483648.0, 4294967295.0));
    // The step through int64_t makes negatives wrap: -1 becomes 4294967295. Converting a negative
    // double straight to unsigned is undefined.
    return static_cast<uint32_t>(static_cast<int64_t>(t));
}

int32_t ToI32(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int32_t>(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// The step is not stored; GetRegion gives back 1.
Column ToColumn(const ImageSection& s)
{
    return {static_cast<double>(s.range[0].start), static_cast<double>(s.range[0].count),
            static_cast<double>(s.range[1].start), static_cast<double>(s.range[1].count)};
}

// Compares the integers that GetRegion would give, so a stored 10.7 matches 10. Steps are ignored.
bool SameRegion(const Column& c, const ImageSection& s)
{
    return ToU32(c[0]) == s.range[0].start && ToU32(c[1]) == s.range[0].count && ToU32(c[2]) == s.range[1].start &&
           ToU32(c[3]) == s.range[1].count;
}

} // namespace

bool IsRegionTable(const Arry& a)
{
    return (a.Rank() == 1 || a.Rank() == 2) && a.GetDimSize(0) == 4;
}

int32_t RegionList::Count() const
{
    return TableColumns(*this);
}

// Checks neither i nor row; callers keep i below Count() and row within 0 to 3.
double RegionList::Value(int32_t i, int row) const
{
    return TableValue(*this, i, row);
}

bool RegionList::GetRegion(int32_t i, ImageSection& out) const
{
    if (i < 0 || i >= Count())
        return false;
    for (int d = 0; d < 2; ++d)
        out.range[d] = {ToU32(Value(i, 2 * d)), ToU32(Value(i, 2 * d + 1)), 1};
    return true;
}

bool RegionList::SetRegion(int32_t i, const ImageSection& s)
{
    if (i < 0 || i >= Count())
        return false;
    std::vector<Column> columns = ReadColumns(*this);
    columns[static_cast<size_t>(i)] = ToColumn(s);
    WriteColumns(*this, columns);
    return true;
}

void RegionList::AddRegion(const ImageSection& s)
{
    std::vector<Column> columns = ReadColumns(*this);
    columns.push_back(ToColumn(s));
    WriteColumns(*this, columns);
}

// An array that is no region table is ignored, still with true, and the list stays as it was even
// when append is false.
bool RegionList::AppendArray(const Arry& a, bool append)
{
    if (!IsRegionTable(a))
        return true;
    std::vector<Column> columns = append ? ReadColumns(*this) : std::vector<Column>{};
    for (const Column& c : ReadColumns(a))
        columns.push_back(c);
    WriteColumns(*this, columns);
    return true;
}

bool RegionList::DeleteRegion(int32_t i)
{
    if (i < 0 || i >= Count())
        return false;
    std::vector<Column> columns = ReadColumns(*this);
    columns.erase(columns.begin() + i);
    WriteColumns(*this, columns);
    return true;
}

int32_t RegionList::Find(const ImageSection& s) const
{
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i)
        if (SameRegion({Value(i, 0), Value(i, 1), Value(i, 2), Value(i, 3)}, s))
            return i;
    return -1;
}

// Works on the stored doubles without truncating them. The far edge is outside: start 10 and count
// 5 contain 14.9 but not 15.
bool RegionList::Contains(double x, double y) const
{
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        const double x0 = Value(i, 0), y0 = Value(i, 2);
        if (x0 <= x && x < x0 + Value(i, 1) && y0 <= y && y < y0 + Value(i, 3))
            return true;
    }
    return false;
}

bool RegionList::CopyTo(Arry& out) const
{
    if (Count() == 0)
        return false;
    WriteColumns(out, ReadColumns(*this));
    return true;
}

// Start and count are rounded separately, so the end can move: start 3 and count 3 at 0.5 become 2
// and 2, ending at 4 instead of 3. A count may become 0, and the region stays in the list.
void RegionList::Scale(double f)
{
    std::vector<Column> columns = ReadColumns(*this);
    for (Column& c : columns)
        for (double& v : c)
            v = RoundHalfUp(v * f);
    WriteColumns(*this, columns);
}

void RegionList::Shift(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return;
    std::vector<Column> columns = ReadColumns(*this);
    const int32_t offsets[2] = {dx, dy};
    for (Column& c : columns)
        for (size_t d = 0; d < 2; ++d) {
            double& start = c[2 * d];
            double& count = c[2 * d + 1];
            // The offset is subtracted. Start 5 and count 20 with offset 8 give -3, so the part
            // below 0 is cut and 0 and 17 remain. A region wholly below 0 keeps its place with
            // count 0.
            start -= offsets[d];
            if (start < 0) {
                count = std::max(count + start, 0.0);
                start = 0;
            }
        }
    WriteColumns(*this, columns);
}

bool RegionList::ToTable(Arry& table, const uint32_t* size) const
{
    std::vector<Column> columns = ReadColumns(*this);
    if (columns.empty())
        return false;
    // With a size the columns turn into left, top, width and height clipped to the image. Without
    // one they are written in the stored order.
    if (size) {
        for (Column& c : columns) {
            ImageSection s;
            for (int d = 0; d < 2; ++d)
                s.range[d] = {ToU32(c[2 * d]), ToU32(c[2 * d + 1]), 1};
            const RegionRect r = ClipSectionToImage(s.range, size[0], size[1]);
            c = {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.width),
                 static_cast<double>(r.height)};
        }
    }
    WriteColumns(table, columns);
    return true;
}

bool RegionList::SetFromTable(const Arry& table, bool append, uint32_t w, uint32_t h)
{
    if (w == 0 || h == 0)
        return false;
    const std::vector<Column> rows = ReadColumns(table);
    // Tested before Clear, so an unusable table does not empty the list.
    if (rows.empty())
        return false;
    if (!append)
        Clear();
    for (const Column& c : rows) {
        ImageSection s;
        // Moving the left edge into the image does not shorten the width.
        const uint32_t x = static_cast<uint32_t>(std::clamp<int64_t>(ToI32(c[0]), 0, w - 1));
        // A negative width wraps to a huge count and is cut to the rest of the row.
        s.range[0] = {x, std::min(ToU32(c[2]), w - x), 1};
        const int64_t height = std::max(ToI32(c[3]), 1);
        const int64_t top = std::clamp<int64_t>(ToI32(c[1]), 0, h - 1);
        // Turns the top edge into a start from the bottom. With h = 100, top 10 and height 20 give
        // start 70 and count 20; top 90 and height 20 reach past the bottom and give start 0 and
        // count 10.
        s.range[1] = {static_cast<uint32_t>(std::max<int64_t>(h - top - height, 0)),
                      static_cast<uint32_t>(std::min<int64_t>(height, h - top)), 1};
        // When appending, repeats within the table are dropped too, as earlier rows are already in
        // the list. When replacing, they are kept.
        if (append && Find(s) >= 0)
            continue;
        AddRegion(s);
    }
    return true;
}

bool RegionList::AddCommandArray(const Arry& a, bool append, const uint32_t* size)
{
    const int32_t added = TableColumns(a);
    if (added == 0)
        return false;
    // Taken before the array is added, so only new columns are converted below and older ones are
    // not turned twice.
    const int32_t first = append ? Count() : 0;
    AppendArray(a, append);
    if (!size)
        return true;
    std::vector<Column> columns = ReadColumns(*this);
    const double w = size[0], h = size[1];
    for (size_t i = static_cast<size_t>(first); i < columns.size(); ++i) {
        Column& c = columns[i];
        if (c[0] < 0)
            c[0] = w - c[1] + c[0];
        // A given y above 0 counts from the top edge, one of 0 or below is
        // the distance from the bottom row.
        const double y = 0.0 - c[2];
        // With h = 100 and height 20, a given 10 becomes 100 - 20 - 10 = 70, and a given -5
        // becomes 5.
        c[2] = y < 0 ? h - c[3] + y : y;
    }
    WriteColumns(*this, columns);
    return true;
}

void RegionList::Format(std::string& out, const char* separator, uint32_t w, uint32_t h) const
{
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        ImageSection s;
        GetRegion(i, s);
        // A region that starts outside the image is left out. So is one with a negative start,
        // which GetRegion has wrapped to a huge value.
        if (s.range[0].start >= w || s.range[1].start >= h)
            continue;
        const RegionRect r = ClipSectionToImage(s.range, w, h);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%d,%d  %dx%d", r.left, r.top, r.width, r.height);
        out += buffer;
        // The separator also follows the last region.
        if (separator && *separator)
            out += separator;
    }
}
