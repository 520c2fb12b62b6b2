// Date and time label formats for axes over day numbers.
#include "diagram/DiagramDefaults.h"

#include "base/DayNumber.h"
#include "diagram/Axis.h"

namespace {

struct SpanFormat {
    double days;
    const char* format;
};

// The first row whose span the axis reaches gives the format.
constexpr SpanFormat kSpanFormats[] = {
    {5, "%[tt.MM.jj]"},
    {0.5, "\\/-5\\ %[tt.MM.jj hh:mm]"},
    {1.0 / 24, "%[hh:mm]"},
    {1.0 / 1440, "%[hh:mm:ss]"},
    {1.0 / 8640, "%[mm:ss]"},
    {1.0 / 86400, "%[mm:ss.0]"},
};

}  // namespace

bool ChooseDateTimeFormat(Axis* axis)
{
    if (!axis)
        return false;
    const double lo = axis->scale.lower, hi = axis->scale.upper;
    const double today = TodayNumber();
    if (!(lo > 30000 && hi < 50000 && lo > today - 3650 && hi < today + 365)) {
        axis->SetLabelFormat(nullptr);
        return false;
    }
    const double span = hi - lo;
    for (const SpanFormat& row : kSpanFormats) {
        if (span >= row.days) {
            axis->SetLabelFormat(row.format);
            return true;
        }
    }
    axis->SetLabelFormat(nullptr);
    return false;
}
