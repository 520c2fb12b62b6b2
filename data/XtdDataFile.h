// The xdf container on a disk file.
#pragma once

#include "data/xdfile.h"

class XtdDataFile : public xdfile {
public:
    XtdDataFile() = default;
    ~XtdDataFile() override;
};
