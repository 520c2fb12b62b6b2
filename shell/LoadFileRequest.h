// The record of UM_LOADFILE: what the file-information dialog asks its
// window to take (kind 2 one object of an xdf file, else a whole file), the
// object's directory index and the file's name.
#pragma once

#include <cstdint>
#include <string>

struct LoadFileRequest {
    int32_t kind = 0;
    int32_t index = -1;
    std::string fileName;
};
