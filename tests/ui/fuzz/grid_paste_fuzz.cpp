// libFuzzer target for the grid's block paste (clang -fsanitize=fuzzer):
// the first bytes choose the grid's shape, the rest is the pasted text; the
// batched paste must agree with the line-by-line one.
#include "GridPasteCompare.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    gridpaste::PasteShape shape;
    shape.rows = 1 + data[0] % 5;
    shape.columns = 1 + data[1] % 4;
    shape.row = data[2] % shape.rows;
    shape.column = 1 + data[3] % shape.columns;
    shape.maxRows = (data[0] & 0x80) ? 1 << 20 : shape.rows + (data[1] >> 4) % 4;
    shape.maxColumns = shape.columns + (data[2] >> 4) % 3;
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
    if (!gridpaste::BatchedEqualsLineByLine(text, shape))
        std::abort();
    return 0;
}
