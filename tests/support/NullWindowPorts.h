// The ports of the window side with every operation answering "nothing
// done": no sets shown, an empty title, no help shown. A test's fake derives
// from one and overrides only the operations its test uses, so a new
// operation on a port touches no fake (the command language's ports give
// these answers themselves).
#pragma once

#include <cstdint>
#include <string>

#include "platform/HelpPort.h"
#include "shell/DataViewPort.h"

namespace null_port {

// A data view that shows no set.
class NullDataViewPort : public DataViewPort {
public:
    void SetShownSets(const int32_t*, int32_t, int32_t) override {}
    std::string Title() const override { return {}; }
    void SetTitle(const std::string&) override {}
    bool ShowsFlaggedSets(uint32_t) const override { return false; }
};

// A help system that shows nothing.
class NullHelpPort : public HelpPort {
public:
    bool Call(QWidget*, const HelpCall&) override { return false; }
};

}  // namespace null_port
