// The diagram of the deviation histogram dialog, without Qt: the spread of
// the frames' alignment mismatch drawn into a diagram control, as bins
// (with their running sum on a second axis when asked for) or as the course
// along the list, or the note that there is nothing to show.
#pragma once

#include <cstdint>

#include "data/d2DSet.h"

class DiagControlCore;
class Diagram;
class ImageList;

class DeviationDiagram {
public:
    // Empties the control and draws the entries of the list that the option
    // word takes (DiffHistoOptions) in the display mode (DiffHistoDisplay).
    // The diagram, or null when none could be made.
    Diagram* Recompute(DiagControlCore& control, const ImageList& list, uint16_t options, int mode);

    // The curves' data, which the diagram's curves refer to.
    const d2DSet& Points() const { return points_; }
    const d2DSet& Integral() const { return integral_; }

private:
    void AddIntegral(Diagram& d);

    d2DSet points_;
    d2DSet integral_;
};
