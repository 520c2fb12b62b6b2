// The program's printer set-up, which the file menus of the main window and
// of the document windows offer, and its status hint.
#pragma once

inline constexpr int kPrinterSetupCommand = 11714;
inline constexpr char kPrinterSetupHint[] = "Einen Drucker auswählen und einrichten (für die gesamte Applikation)";
