// Which diagram of a page lies under a point of the window: the rule the
// diagram control's clicks and the plot window's drops share.
#pragma once

#include <cstdint>

class DiagList;
class DiagWindow;

// The index of the diagram whose drawn extent holds the device point, -1
// when none does or the list has no current diagram. Mode -1 tests the
// current diagram first; then the diagrams in list order, the current one
// only with mode 0 (so -2 finds only the others).
int DiagramAtPoint(const DiagList& diagrams, const DiagWindow& window, int32_t x, int32_t y, int mode);
