// libFuzzer target for the file-list record reader (clang -fsanitize=fuzzer).
#include "FileListReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileListReadAll(data, size);
    return 0;
}
