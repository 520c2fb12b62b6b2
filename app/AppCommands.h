// Command ids the application handles before the frame: help and about.
#pragma once

enum AppCommand : int {
    // Help and about.
    CM_HELPCONTENTS = 11701,
    CM_WINDOWHELP = 11702,  // Ctrl+F1: sent to the active window
    CM_HELPONHELP = 11703,
    CM_OLDHELP = 11704,
    CM_ABOUT = 11705,
    CM_CONTEXTHELP = 11707,  // Shift+F1: help mode
};
