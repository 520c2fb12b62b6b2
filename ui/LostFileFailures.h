// Failures of files that were closed where no caller could receive them (a
// data file finished by its destructor, say, when an operation ended early)
// are shown to the user in the file error box, once the program is back in
// its event loop.
#pragma once

#include <string>

// Makes the data-file layer hand such failures to ShowLostFileFailure.
void InstallLostFileFailureReport();
// Queues the file error box with the file's name and the text (an error
// box with the text alone when the name is not known).
void ShowLostFileFailure(const std::string& path, const char* text);
