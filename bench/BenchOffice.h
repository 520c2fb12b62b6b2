// A headless office for the office benchmarks: a profile in a temporary
// folder (removed at the end), the office started on it and Calc over it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/office/OpenOfficeCalc.h"
#include "platform/office/UnoOffice.h"

struct BenchOffice {
    std::string folder;
    std::unique_ptr<UnoOffice> office;
    std::unique_ptr<OpenOfficeCalc> calc;

    explicit BenchOffice(const char* name)
    {
        std::string tmpl = std::string("/tmp/orvanex-") + name + "-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            return;
        folder = tmpl;
        ::setenv("ORV_OFFICE_HEADLESS", "1", 1);
        OfficeStartOptions options = UnoOffice::DefaultOptions();
        options.profileDir = folder + "/profile";
        office = std::make_unique<UnoOffice>(options);
        calc = std::make_unique<OpenOfficeCalc>(*office);
    }
    ~BenchOffice()
    {
        calc.reset();
        if (office)
            office->Shutdown();
        office.reset();
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
    BenchOffice(const BenchOffice&) = delete;
    BenchOffice& operator=(const BenchOffice&) = delete;
};
