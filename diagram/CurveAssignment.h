// Curves to axis groups: the group mask of a selection, the groups a
// selection of curves uses, and the transfer of a curve's palette colour
// onto the texts and labels of its groups' axes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Curve;
class Diagram;

// Appends text to out without its leading colour code ("\c" with its
// digits and a directly following "\ "); a rest starting with "%" or a
// digit is preceded by "\ " so that it does not run into a new colour
// number written before it.
void ReplaceColourPrefix(std::string& out, const std::string& text);

// The OR of 1 << g over the groups (those below 16), as a 16-bit mask.
uint16_t GroupMaskOf(const std::vector<int>& groups);
// The OR of the curves' group masks.
uint16_t CurvesGroupMask(const std::vector<const Curve*>& curves);
// The first colour number other than 0, in order; 0 when there is none.
int FirstTransferColour(const std::vector<int>& colourNumbers);
// The directions whose axes take the colour, in order: only the vertical
// axis (Y in 2D, Z otherwise), or all of them from the vertical one down.
std::vector<int> ColourTransferDirections(int diagType, bool ordinatesOnly);

struct ColourTransfer {
    bool texts = false, labels = false, ordinatesOnly = false;
};
// Gives the axes of the groups (those that exist) the palette colour c:
// the axis text, and the label format (the standard format "%!" when the
// free format is off) when the checker accepts the coloured format, which
// switches the free format on. Nothing when c < 1 or neither part is asked.
void TransferColour(Diagram& d, const std::vector<int>& groups, int c, const ColourTransfer& what);

// The curves (the template curve included when given) get the mask of the
// groups; then the colour of the first coloured one goes to the groups'
// axes. The undo copy is the caller's.
void AssignCurves(Diagram& d, const std::vector<Curve*>& curves, const std::vector<int>& groups,
                  const ColourTransfer& what);
