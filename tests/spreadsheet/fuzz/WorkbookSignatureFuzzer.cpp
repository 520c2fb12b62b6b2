// libFuzzer entry point for the workbook check before an append, for longer
// runs with clang outside the normal build, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Itests \
//     tests/spreadsheet/fuzz/WorkbookSignatureFuzzer.cpp spreadsheet/Workbook*.cpp \
//     spreadsheet/TextSheetLayout.cpp <its base/ sources> -lexpat -lz -o workbook_signature_fuzzer
//   ./workbook_signature_fuzzer -max_len=65536 tests/spreadsheet/fuzz/workbook_corpus
#include "WorkbookSignatureFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* dir = std::getenv("TMPDIR");
    static const std::string path = std::string(dir ? dir : "/tmp") + "/orvanex-workbook-fuzz.ods";
    WorkbookSignatureFuzz(data, size, path);
    return 0;
}
