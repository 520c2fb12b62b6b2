// What a help command names besides a number: the control map of
// HELP_WM_HELP and HELP_CONTEXTMENU, or the keyword of HELP_KEY, handed to the
// help launcher as typed values (see HelpPort.h for the commands).
#pragma once

#include <cstdint>

#include "platform/HelpPort.h"

struct HelpArgument {
    intptr_t number = 0;
    const HelpMap* map = nullptr;
    const char* keyword = nullptr;
};

// The help launcher of HelpPort.h with the command's argument typed; the
// numeric ShowHelp takes the number alone.
bool ShowHelp(QWidget* window, int command, const HelpArgument& argument);
