// The office's start shown to the user: the start an office connection
// began runs in the program's progress dialog, which the user can cancel.
#pragma once

class OfficeConnection;
class QWidget;

// Drives the begun start in a progress dialog over parent (the active
// window when null); true when the office came up, false when it failed
// or the user cancelled (the started office is then ended).
bool RunOfficeStartInProgress(OfficeConnection& connection, QWidget* parent = nullptr);
