// Starts programs for the command language through QProcess with an
// argument list: the parameter text is split into words (quotes group them)
// and handed over as they are, so no shell sees variables, globbing, ';',
// '|' or redirections.
#pragma once

#include "script/CmdProcessPort.h"

class QtProcessPort : public CmdProcessPort {
public:
    int32_t Start(const CmdProgramStart& start, const std::function<bool()>& keepWaiting) override;
};
