// libFuzzer target for the data view's project record (clang
// -fsanitize=fuzzer): the record's words, decoded, written back and applied
// to a view.
#include "DataViewListReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DataViewListReadAll(data, size);
    return 0;
}
