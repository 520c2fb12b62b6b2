// Parameter blocks and their nodes (see ParamBlock.h).
#include "data/ParamBlock.h"

#include <cmath>
#include <cstring>

namespace {

// A count as stored in a block: a whole number from 0 to limit, else -1.
int64_t CountAt(double v, size_t limit)
{
    // The negated test also catches NaN, and the range is checked before the cast because
    // converting an out-of-range double is undefined.
    if (!(v >= 0) || v > static_cast<double>(limit) || v != std::floor(v))
        return -1;
    return static_cast<int64_t>(v);
}

} // namespace

// With element 0 = 5 and element 4 = 3 the count is 8. Elements beyond that are allowed and
// ignored; fewer make the block empty.
size_t ParamBlock::Count() const
{
    if (e_.empty())
        return 0;
    const int64_t n = CountAt(e_[0], e_.size());
    if (n < 1)
        return 0;
    const int64_t m = CountAt(e_[static_cast<size_t>(n - 1)], e_.size());
    if (m < 0 || static_cast<size_t>(n + m) > e_.size())
        return 0;
    return static_cast<size_t>(n + m);
}

bool ParamBlock::SameData(const ParamBlock& other) const
{
    const size_t n = Count();
    if (n == 0 || other.e_.size() < n)
        return false;
    return std::memcmp(e_.data() + 1, other.e_.data() + 1, (n - 1) * sizeof(double)) == 0;
}

void ParamBlock::TakeFrom(const ParamBlock& source)
{
    const size_t n = source.Count();
    // An empty or damaged source leaves this block as it was.
    if (n == 0)
        return;
    e_.assign(source.e_.begin(), source.e_.begin() + static_cast<std::ptrdiff_t>(n));
}

void ParamNode::Init(int32_t second, int32_t k)
{
    key = k;
    secondKey = second;
    block.reset();
    // The link is cut without freeing the node behind it; InitFrom leaves the link alone.
    next = nullptr;
}

void ParamNode::InitFrom(const ParamBlock* source, int32_t k)
{
    key = k;
    secondKey = 0;
    block.reset();
    const size_t n = source ? source->Count() : 0;
    if (n == 0)
        return;
    std::vector<double> e(source->Elements().begin(), source->Elements().begin() + static_cast<std::ptrdiff_t>(n));
    // A block of three elements or fewer has no place for the key.
    if (e.size() > 3)
        e[3] = k;
    block = std::make_unique<ParamBlock>(std::move(e));
}

// On false the node keeps its old key and block.
bool ParamNode::SetBlock(const ParamBlock* source, int32_t k)
{
    if (!source || source->Empty())
        return false;
    InitFrom(source, k);
    return true;
}

bool ParamNode::MakeBlock(int k)
{
    if (secondKey == 0 || k < 0)
        return false;
    std::vector<double> e(static_cast<size_t>(k) + 8, 0.0);
    e[0] = 5;
    e[1] = secondKey;
    e[2] = 513;
    e[3] = key;
    // Makes Count() reach the caller's elements: for k = 3 it is 5 + 5 = 10, with elements 7 to 9
    // for the caller and the last of the 11 outside the count. For k = 0 it is 5 + 3 = 8.
    e[4] = k == 0 ? 3 : k + 2;
    e[5] = 0;
    e[6] = k;
    block = std::make_unique<ParamBlock>(std::move(e));
    return true;
}
