// The process-wide hooks through which lower libraries reach the program's
// services: master frames scaled through the stacking resampler, expressions
// in diagram texts and the formulas of numeric fields evaluated by the
// command language, plot records copied to the clipboard, the file
// information opened, diagram templates loaded from plot files, the manual
// alignment's exclamation sound. All are
// installed in one place while the application lives, and every one is
// undone when it ends, so nothing points into a program that is gone.
#pragma once

class ProcessHooks {
public:
    ProcessHooks();
    ~ProcessHooks();
    ProcessHooks(const ProcessHooks&) = delete;
    ProcessHooks& operator=(const ProcessHooks&) = delete;
};
