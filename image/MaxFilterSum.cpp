// Block sums with the largest samples tracked for the max filter.
#include "image/MaxFilterSum.h"

#include "image/ImageDataFormat.h"

#include <algorithm>

// Adds up samples while an insertion keeps the largest in descending order, so that the max filter
// can later subtract them from the sum. Reset starts a new block but leaves keep as constructed.
MaxFilterSum::MaxFilterSum(int32_t keepCount)
    : keep(std::clamp(keepCount, 0, kMaxKeep))
{
}

void MaxFilterSum::Reset()
{
    sum = 0;
    count = 0;
    std::fill(top, top + kMaxKeep, 0);
}

void MaxFilterSum::Add(int32_t v)
{
    sum += v;
    ++count;
    for (int i = 0; i < keep; ++i) {
        if (top[i] < v) {
            // Shifts the smaller entries down one place, the last falling out, which keeps top
            // sorted.
            for (int j = keep - 1; j > i; --j)
                top[j] = top[j - 1];
            top[i] = v;
            return;
        }
    }
}

void MaxFilterSum::DropMax(int32_t n)
{
    if (n <= 0)
        return;
    if (n == 1) {
        if (count > 1) {
            sum -= top[0];
            --count;
        }
        return;
    }
    // With keep 4, count 16 and n 8 this drops min(4, 2) = 2 samples.
    const int32_t c = std::min(keep, count / n);
    count -= c;
    for (int i = 0; i < c; ++i)
        sum -= top[i];
}

int32_t MaxKeepGreen(int32_t n, int32_t m)
{
    return m < 2 ? m : std::min(CheckerCount(n) / m, MaxFilterSum::kMaxKeep);
}

int32_t MaxKeepMono(int32_t n, int32_t m)
{
    return m <= 1 ? m : std::min(n * n / m, MaxFilterSum::kMaxKeep);
}

int32_t MaxKeepRedBlue(int32_t n, int32_t m)
{
    // Rounds up for odd n: n = 5 and m = 2 give half = 3 and 9 / 2 = 4.
    const int32_t half = (n + 1) / 2;
    return m < 2 ? m : std::min(half * half / m, 16);
}
