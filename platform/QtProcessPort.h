// Starts programs for the command language through QProcess with an
// argument list: the parameter text is split into words (quotes group them)
// and handed over as they are, so no shell sees variables, globbing, ';',
// '|' or redirections. Flag 0x08 waits for the program's end, flag 0x04
// until it is ready for input (it sleeps and uses no processor time for a
// moment); both waits keep the event loop running and end on Stop.
#pragma once

#include "script/CmdProcessPort.h"

class QtProcessPort : public CmdProcessPort {
public:
    int32_t Start(const CmdProgramStart& start, const std::function<bool()>& keepWaiting) override;
};
