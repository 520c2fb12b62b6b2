// Fitting the axes of a diagram to the data of the curves they scale: the
// curves of the axis's group (or of the nearest group below that has any),
// of the groups linked to it, and those that take the axis as reference.
#include <algorithm>
#include <exception>

#include "diagram/Diagram.h"

// Looks for a group that has curves, gathers the data range of its curves and passes that to
// FitRange. An empty string means success or nothing to fit; otherwise it is the error text.
std::string Diagram::FitAxis(int index, bool round, bool includeExtra)
{
    Axis* axis = GetAxis(index);
    if (!first_ || !axis)
        return {};
    try {
        const int d = index % 3;
        const int n = std::min(groups_.Count(), 15);
        int g = std::min(index / 3, 14);
        const auto refersTo = [&](const Curve* c) { return FindAxisForCurve(d, c) == axis; };
        uint32_t mask = 0;
        Curve* start = nullptr;
        for (int tries = 0; tries < n && !start; ++tries) {
            mask = 1u << g;
            for (int h = 0; h < n; ++h) {
                const Axis* a = GetAxisAt(d, h);
                // Adds groups whose axis of this direction links straight to the one in group g.
                // For d = 0 and g = 1 that is a link of 4.
                if (a && a->link == d + 3 * g + 1)
                    mask |= 1u << h;
            }
            for (Curve* c = first_; c && !start; c = c->next) {
                if ((static_cast<uint16_t>(c->form.groupMask) & mask) || refersTo(c))
                    start = c;
            }
            // No curve found: try the next group below, going from 0 round to the highest, until
            // each has had its turn.
            g = g == 0 ? n - 1 : g - 1;
        }
        if (!start) {
            // No group matched, so the axis is fitted to all curves that have a group bit set.
            mask = 0xFFFFu;
            start = first_;
        }
        const int dims = s.type == DT_2D ? 2 : 3;
        bool have = false;
        double lo = 0, hi = 0;
        for (Curve* c = start; c; c = c->next) {
            if (!(static_cast<uint16_t>(c->form.groupMask) & mask) && !refersTo(c))
                continue;
            double r[2];
            // Curves that yield no range are left out. If none yields one, both limits stay 0 and
            // FitRange is still called with them.
            if (!c->DataRange(d, dims, r, includeExtra, LogMaskFor(c, d)))
                continue;
            lo = have ? std::min(lo, r[0]) : r[0];
            hi = have ? std::max(hi, r[1]) : r[1];
            have = true;
        }
        axis->FitRange(lo, hi, round);
    } catch (const std::exception& e) {
        // This error replaces any stored one.
        error.Clear();
        error.Set(320, 3, DA_ComputeAxis, index, e.what(), 0);
        return error.GetText();
    }
    return {};
}

std::string Diagram::FitUnlinkedAxis(int index, bool round)
{
    if (index < 0 || index % 3 >= ValidDirections())
        return {};
    Axis* axis = GetAxis(index);
    // Linked axes are left to SyncLinkedAxes, which copies the scale from their root.
    if (!axis || axis->link != 0)
        return {};
    if (s.type == DT_Contour && index % 3 < 2) {
        // The first two directions of a contour diagram are fitted without rounding, whatever the
        // caller asked for; AutoStep follows only if that succeeded.
        std::string text = FitAxis(index, false, true);
        if (text.empty())
            axis->AutoStep();
        return text;
    }
    return FitAxis(index, round, true);
}

std::string Diagram::FitAxisGroup(int group, bool round)
{
    return FitAxesStepping(group * 3, 1, group >= 0 ? 3 : 0, round);
}

std::string Diagram::FitAxesFrom(int index, bool round)
{
    // A stride of 3 stays in one direction: index 4 with three groups gives a count of 2 and
    // visits 4 and 7.
    return FitAxesStepping(index, 3, index >= 0 ? groups_.Count() - index / 3 : 0, round);
}

std::string Diagram::FitAllAxes(bool round)
{
    return FitAxesStepping(0, 1, groups_.Count() * 3, round);
}

// Stops at the first error and returns its text; the linked axes are then not updated.
std::string Diagram::FitAxesStepping(int first, int stride, int count, bool round)
{
    for (int k = 0; k < count; ++k) {
        std::string text = FitUnlinkedAxis(first + k * stride, round);
        if (!text.empty())
            return text;
    }
    // Must follow the fitting, since linked axes copy the limits just found. It runs even for a
    // count of 0.
    SyncLinkedAxes();
    return {};
}
