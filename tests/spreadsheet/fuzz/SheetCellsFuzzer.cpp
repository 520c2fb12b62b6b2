// libFuzzer entry point for the spreadsheet value layer, for longer runs with
// clang outside the normal build, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Itests \
//     tests/spreadsheet/fuzz/SheetCellsFuzzer.cpp spreadsheet/*.cpp data/*.cpp base/*.cpp \
//     -lz -o sheetcells_fuzzer
//   ./sheetcells_fuzzer tests/spreadsheet/fuzz/corpus
#include "SheetCellsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SheetFuzzCells(data, size);
    return 0;
}
