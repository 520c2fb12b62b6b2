// AsciiFile: reading the values of one line or of all lines into growing
// one-dimensional Double arrays.
#include "data/AsciiFile.h"

#include <algorithm>
#include <cstring>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/DataFileError.h"

namespace {

// Fills Double arrays with numbers from the text stream, either those of the current line
// (ReadNumbers) or those of successive lines (ReadAllNumbers). Both ask ReadLineNumbers for one
// value at a time and steer by its return code, storing each value after growing the array if it
// is full. While filling, the array shows its whole capacity, so a local count is the only record
// of how many elements are valid. Both therefore end with NarrowTo, also after an exception, since
// failures come back as text and not as exceptions.
constexpr uint32_t kFirstCapacity = 1000;

// Copies the raw eight bytes, so the array must already be of type Double and i must lie below the
// current capacity; the callers grow the array first.
void StoreValue(Arry& array, uint32_t i, double value)
{
    std::memcpy(array.Elem1D(i), &value, sizeof value);
}

// Doubles the capacity (1000 from none), keeping the values; the visible
// count is the capacity while the array is filled.
uint32_t GrowCapacity(Arry& array, uint32_t capacity)
{
    // Doubling in 64 bits keeps the product from wrapping before the cap applies: 1000, 2000, 4000
    // and so on up to kMaxGrowCount.
    uint64_t wanted = capacity == 0 ? kFirstCapacity : uint64_t(capacity) * 2;
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(wanted, Arry::kMaxGrowCount));
    if (capacity == 0)
        array.Init1D(ArryElemType::Double, n);
    else
        array.EnsureCapacity1D(n);
    return n;
}

// Shows the first count values; an array without values is emptied unless
// its storage is to be kept.
void NarrowTo(Arry& array, uint32_t count, bool keep)
{
    if (count == 0) {
        // With kept storage the array still shows its full extent here, holding old contents; a
        // caller learns from kNoValues, not from the array's size, that nothing was read.
        if (!keep)
            array.Free();
        return;
    }
    array.ResetDim(0);
    array.NarrowDimArgs(0, count, 1, 0);
}

}  // namespace

const char* TooManyPointsText()
{
    return "Zu viele Datenpunkte: Ein Array hat die maximale Größe erreicht!";
}

uint32_t AsciiFile::ReadNumbers(Arry& array, uint32_t n, uint32_t flags, const char** text)
{
    const bool keep = (flags & kKeepStorage) && !array.IsEmpty();
    uint32_t capacity = 0;
    uint32_t count = 0;
    uint32_t result = 0;
    const char* error = nullptr;
    bool lineEnded = false;
    bool atToken = false;
    try {
        if (keep) {
            if (array.Rank() != 1 || array.ElemType() != ArryElemType::Double) {
                // Storage of another rank or type is replaced by a Double array with as many
                // elements, capped at kMaxGrowCount; the old contents are dropped with the
                // temporary after the swap.
                Arry values;
                values.Init1D(ArryElemType::Double, static_cast<uint32_t>(
                    std::min<uint64_t>(array.GetElemCount(), Arry::kMaxGrowCount)));
                array.Swap(values);
            }
            // An earlier call left the dimension narrowed to its value count; without the reset,
            // the capacity would shrink to that count.
            array.ResetDim(0);
            capacity = array.GetSize1D();
        } else if (n > 0) {
            // This is a first size, not a limit: without kStopAtN a longer line goes on growing
            // the array.
            capacity = std::min(n, Arry::kMaxGrowCount);
            array.Init1D(ArryElemType::Double, capacity);
        } else {
            array.Free();
        }
        const uint32_t limit = (flags & kStopAtN) ? n : Arry::kMaxGrowCount;
        for (;;) {
            // Tested before the next read, so the limit bit means that the line went on. With
            // kStopAtN and n = 3, a line of exactly three values returns 0 at the third and leaves
            // through kLineDone instead.
            if (count >= limit) {
                result |= kLimitReached;
                break;
            }
            if (count >= capacity)
                capacity = GrowCapacity(array, capacity);
            double value = 0;
            uint32_t got = 0;
            int32_t r = ReadLineNumbers(1, &value, &got);
            if (got > 0)
                StoreValue(array, count++, value);
            if (r == 1)
                continue;
            // Code 3 leaves text behind the bad field, so the line is not finished. Codes 0, 2 and
            // 4 fall through and count as the line's end.
            if (r == 3) {
                atToken = true;
                break;
            }
            result |= kLineDone;
            lineEnded = true;
            break;
        }
        if (atToken && count < n) {
            if (flags & kFillInvalid) {
                while (capacity < n)
                    capacity = GrowCapacity(array, capacity);
                for (uint32_t i = count; i < n; ++i)
                    StoreValue(array, i, invalidValue_);
            }
            if (flags & kReportTooFew)
                result |= kTooFew;
        }
    } catch (const AnyError& e) {
        error = ExceptionFileMessage(e);
    }
    if (!error && errorCode_ != 0)
        error = GetErrorText();
    // Reached with the line unfinished after the limit, a non-number or an exception; skipping the
    // rest puts the next call at the start of a line.
    if (!lineEnded && !endOfData_ && !(flags & kKeepLineRest)) {
        (void)SkipLines(1);  // a read error there shows at the next read
        result |= kLineDone;
    }
    if (count == 0)
        result |= kNoValues;
    NarrowTo(array, count, keep);
    if (text) {
        // The first text found wins: a failure, then too many, too few, no data. The quiet flags
        // suppress only the text; the result bits stay set.
        if (!error && (result & kLimitReached) && !(flags & kQuietTooMany))
            error = DataFileErrorText(DFE_TooManyValues);
        if (!error && (result & kTooFew) && !(flags & kQuietTooFew))
            error = DataFileErrorText(DFE_TooFewValues);
        if (!error && count == 0 && !(flags & kQuietNoData))
            error = DataFileErrorText(DFE_NoData);
        *text = error;
    }
    return result;
}

const char* AsciiFile::ReadAllNumbers(Arry& array, uint32_t* lines)
{
    uint32_t capacity = 0;
    uint32_t count = 0;
    const char* error = nullptr;
    if (lines)
        *lines = 0;
    array.Free();
    try {
        for (;;) {
            if (count >= Arry::kMaxGrowCount) {
                error = TooManyPointsText();
                break;
            }
            if (count >= capacity)
                capacity = GrowCapacity(array, capacity);
            double value = 0;
            uint32_t got = 0;
            int32_t r = ReadLineNumbers(1, &value, &got);
            // A read without a value ends the loop whatever its code, so a field that is no number
            // stops the reading without a text of its own if values came before it.
            if (got == 0) {
                if (!endOfData_ && errorCode_ != 0)
                    error = GetErrorText();
                break;
            }
            StoreValue(array, count++, value);
            if (r == 0 && lines)
                ++*lines;
            // Tested after the value is stored, so a value that arrived together with a read error
            // is kept.
            if (r == 4) {
                error = GetErrorText();
                break;
            }
        }
    } catch (const AnyError& e) {
        error = ExceptionFileMessage(e);
    }
    NarrowTo(array, count, false);
    if (count == 0 && !error)
        error = DataFileErrorText(DFE_NoData);
    return error;
}
