// Puts a control object of the program in the place of a dialog's control
// with the same id, as the framework attached its objects to the controls of
// a dialog resource: the new control takes over the old one's place in the
// layout, geometry, visibility and enabled state, and the old one goes.
#pragma once

class QWidget;

// Makes ctrl a child of parent (when it has no parent) with the id; when the
// parent already holds another control with that id, ctrl replaces it.
void AdoptCtrlSlot(QWidget* parent, int id, QWidget* ctrl);
