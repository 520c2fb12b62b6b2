// The statement-block machine of command files and texts: the state of the
// current block level (mode, phase, loop position, flags and loop object),
// the stack of enclosing levels, the transitions of the control requests
// and the advance after every statement.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/CmdControl.h"
#include "script/CmdHost.h"
#include "script/CmdPixelLoop.h"

enum CmdBlockMode : int32_t {
    CMD_BLOCK_NONE = 0,
    CMD_BLOCK_IF = 1,
    CMD_BLOCK_DO = 3,
    CMD_BLOCK_WHILE = 4,
    CMD_BLOCK_LOOP = 5,  // FOREACH or a pixel loop
};

enum CmdRunFlags : uint32_t {
    CMD_RUN_STOP = 0x04,
    CMD_RUN_CONDITION = 0x08,
    CMD_RUN_EXECUTING = 0x10,
    CMD_RUN_BRANCH_TAKEN = 0x20,
    CMD_RUN_RUNNING = 0x40,
};

class CmdBlockState {
public:
    struct Level {
        int32_t mode = CMD_BLOCK_NONE;
        int32_t phase = 0;
        int64_t position = -1;
        uint32_t flags = CMD_RUN_EXECUTING;
        std::unique_ptr<CmdForEachState> forEach;
        std::unique_ptr<CmdPixelLoopState> pixels;

        bool IsLoop() const { return mode == CMD_BLOCK_DO || mode == CMD_BLOCK_WHILE || mode == CMD_BLOCK_LOOP; }
        void ClearLoop()
        {
            forEach.reset();
            pixels.reset();
        }
    };

    Level& Current() { return current_; }
    const Level& Current() const { return current_; }
    bool Has(uint32_t flag) const { return (current_.flags & flag) != 0; }
    void Set(uint32_t flag, bool on);
    bool StackEmpty() const { return stack_.empty(); }
    size_t Depth() const { return stack_.size(); }

    // Every stacked level dropped; mode 0, phase 0, no position, Executing
    // only (Stop and Running are kept by the caller as it needs).
    void Reset();
    // After every non-empty statement; -1 when a statement other than WHILE
    // followed the block of a DO.
    int Advance();
    // '{': the current level is saved and a new one begins.
    void PushBlock();
    // '}': the level saved at the matching '{' comes back (Stop and Running
    // stay as they are); false when nothing is stacked.
    bool PopBlock();
    // The transitions of the block statements; 1, or 0 when refused.
    int32_t Serve(CmdBlockStatement statement, bool condition);
    // FOREACH and the pixel loops: the loop's record is moved into the
    // state; 1.
    int32_t StartForEach(CmdForEachState& state);
    int32_t StartPixelLoop(CmdPixelLoopState& state);

private:
    void LeaveBody(bool isBreak);

    Level current_;
    std::vector<Level> stack_;
};
