// The command file of the language benchmarks: a WHILE loop of 10^5
// iterations with two assignments each, written to a temporary file.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

inline std::filesystem::path WriteWhileLoopFile(const char* prefix)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + ".qcm");
    std::ofstream(file) << "VAR QA, QB, QC\nQA = 0; QB = 0\nWHILE(QA < 100000) {\n QA += 1\n QB = QB + QA\n}\n";
    return file;
}
