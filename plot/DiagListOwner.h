// The part of a window that owns a list of diagrams (the plot window and
// the diagram control inside dialogs): the list and its current diagram.
#pragma once

#include "diagram/DiagList.h"

class DiagListOwner {
public:
    // The diagram at the list's current index, or null.
    Diagram* GetCurrentDiagram() const { return diagrams.GetDiagram(diagrams.GetCurrentIndex()); }

    DiagList diagrams;
};
