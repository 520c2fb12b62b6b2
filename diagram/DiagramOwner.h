// The window that shows a diagram, as the painter, the hit tests and the
// dialogs reach it: the page the diagram is drawn on, and where the notices
// of its changes go. The window implements it; the model itself holds no
// window.
#pragma once

#include "diagram/DiagChange.h"

class PageMapping;

class DiagramOwner {
public:
    // The page the diagram is drawn on.
    virtual PageMapping& OwnerPage() = 0;
    // A change of the diagram (null: of the page): the window marks itself
    // modified and redraws.
    virtual void DiagramChanged(DiagChange* change) = 0;
    // The diagram changed without a notice of its own: the modified marks.
    virtual void DiagramModified() = 0;

protected:
    ~DiagramOwner() = default;
};
