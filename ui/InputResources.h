// The dialog resources of the generic dialogs built in code: the one-number,
// one-text and two-text dialogs in their plain, Help and extra-button forms,
// the buttons dialog and the dialogs of one to ten numbered rows. Other
// dialogs can register resources of their own for the automatic dialogs;
// controls no resource placed are laid out in a column with the buttons in
// a row below.
#pragma once

class HDialog;

using ResourceBuilder = void (*)(HDialog* dialog, int resource);

// Registers the builder of a resource (replacing an earlier one).
void RegisterDialogResource(int resource, ResourceBuilder build);
// Builds a resource's controls into the dialog; false for an unknown one.
bool BuildDialogResource(HDialog* dialog, int resource);
// Adds the dialog's controls with an id that no layout holds yet, by the
// dialogs' layout rules (DialogForm.h).
void PlaceLooseCtrls(HDialog* dialog);
