// Asks the workbook check about one input: the head check and the layout of
// a text file on a buffer of exactly the input's bytes (so that the
// sanitizer build sees any read past them), and the file check of every
// workbook format, the inflated size, the declared work (shared strings,
// repeated rows and cells), the structure lock and the encryption on the
// input written as a file. Shared by the fuzz target and the seeded test;
// it must return for any input without a crash or a read past the bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "spreadsheet/TextSheetLayout.h"
#include "spreadsheet/WorkbookEncryption.h"
#include "spreadsheet/WorkbookSignature.h"
#include "spreadsheet/WorkbookWork.h"

// Returns how many of the checks said yes (the caller may ignore it).
inline int WorkbookSignatureFuzz(const uint8_t* data, size_t size, const std::string& path)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(exact.get(), data, size);
    int yes = IsOpenDocumentSpreadsheet(exact.get(), size) ? 1 : 0;
    (void)DetectTextSheetLayout(reinterpret_cast<const char*>(exact.get()), size).FilterOptions();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return yes;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written)
        return yes;
    for (const int format : {39, 51, 60, 44})
        yes += IsWorkbookOfFormat(path, format) ? 1 : 0;
    (void)WorkbookTooLarge(path);
    yes += WorkbookStructureProtected(path) ? 1 : 0;
    const WorkbookWork work = DeclaredWorkbookWork(path);
    yes += work.cells > 0 ? 1 : 0;
    yes += WorkbookEncrypted(path) ? 1 : 0;
    (void)DetectTextSheetLayout(path);
    return yes;
}
