// A request on the axes of a diagram, as the command language and the fit
// window send it to a diagram window: which axis and which of its values,
// and the values themselves. Kept apart from the windows so the command
// language can build one without the window documents.
#pragma once

#include <cstdint>
#include <string>

// A request of the command language or the fit window on one axis (axis
// index group x 3 + direction) or, with a negative axis, on the groups of the
// mask -axis.
struct AxisRequest {
    int32_t reserved = 0;
    int32_t axis = 0;
    int32_t flags = 0;
    int32_t value = 0;   // a type code, or a command <= -3
};

enum AxisRequestFlag : int32_t {
    ARF_Value = 1,
    ARF_Lower = 2,
    ARF_Upper = 4,
    ARF_Step = 8,
    ARF_Format = 0x10,
};

struct AxisValues {
    double lower = 0, upper = 0, step = 0;
    std::string format;
};
