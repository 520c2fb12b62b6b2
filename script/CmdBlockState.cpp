// The statement-block machine (see CmdBlockState.h).
#include "script/CmdBlockState.h"

#include <utility>


namespace {

// Decides which statements of a command text run, by moving the current level through numbered
// phases. Serve records a control statement's phase and condition, Advance steps the phase once
// that statement is done, PushBlock turns the condition into the Executing flag of a new inner
// level, and PopBlock brings the outer level back. The calls must keep that order: an If is at
// phase 1 when served, 2 when its block may open and 3 when ElseIf or Else may follow. Stop and
// Running belong to the whole run, so Reset, PushBlock and PopBlock carry them over.
constexpr uint32_t kKeptFlags = CMD_RUN_STOP | CMD_RUN_RUNNING;

void Clear(CmdBlockState::Level& level)
{
    level.mode = CMD_BLOCK_NONE;
    level.phase = 0;
}

}  // namespace

void CmdBlockState::Set(uint32_t flag, bool on)
{
    if (on)
        current_.flags |= flag;
    else
        current_.flags &= ~flag;
}

void CmdBlockState::Reset()
{
    stack_.clear();
    const uint32_t kept = current_.flags & kKeptFlags;
    current_ = Level();
    current_.flags = CMD_RUN_EXECUTING | kept;
}

int CmdBlockState::Advance()
{
    Level& c = current_;
    switch (c.phase) {
    case 1:
        c.phase = 2;
        break;
    case 2:
        // A finished IF body leaves phase 3 open for ElseIf or Else, and a DO body leaves phase 10
        // for its WHILE. A LOOP level stays at phase 2 with its loop object, while a WHILE level
        // is done.
        if (c.mode == CMD_BLOCK_IF)
            c.phase = 3;
        else if (c.mode == CMD_BLOCK_DO)
            c.phase = 10;
        else if (c.mode != CMD_BLOCK_LOOP)
            Clear(c);
        break;
    case 4:
        c.phase = 5;
        break;
    case 6:
    case 9:
        LeaveBody(c.phase == 6);
        break;
    case 7:
        // LeaveBody puts a DO ended by BREAK into this phase. Executing is off for one statement,
        // the closing WHILE, and phase 8 turns it on again.
        Set(CMD_RUN_EXECUTING, false);
        c.phase = 8;
        break;
    case 8:
        Set(CMD_RUN_EXECUTING, true);
        Clear(c);
        break;
    case 10:
        return -1;
    default:
        Clear(c);
        break;
    }
    return 0;
}

// BREAK and CONTINUE: the rest of the body and of every enclosing block up
// to the innermost loop is skipped; BREAK also ends that loop (a DO skips its
// closing WHILE).
void CmdBlockState::LeaveBody(bool isBreak)
{
    if (stack_.empty()) {
        Clear(current_);
        return;
    }
    Set(CMD_RUN_EXECUTING, false);
    Clear(current_);
    current_.ClearLoop();
    // Level 0 is not tested, so the walk ends there at the latest. For a BREAK in an IF body
    // inside a WHILE, stack_[1] holds the IF and stops executing, and stack_[0] holds the WHILE
    // and is ended.
    size_t i = stack_.size() - 1;
    for (; i > 0; --i) {
        if (stack_[i].IsLoop())
            break;
        stack_[i].flags &= ~CMD_RUN_EXECUTING;
        Clear(stack_[i]);
        stack_[i].ClearLoop();
    }
    if (!isBreak)
        return;
    Level& end = stack_[i];
    if (end.mode == CMD_BLOCK_DO) {
        end.phase = 7;
    } else {
        Clear(end);
        end.ClearLoop();
    }
}

void CmdBlockState::PushBlock()
{
    const bool executing = Has(CMD_RUN_EXECUTING);
    const bool opens = current_.phase == 2 || current_.phase == 5;
    // The condition decides only at phase 2 or 5, where a block statement or Else has just been
    // passed. Any other '{' inherits Executing, and a block inside a skipped one stays skipped.
    const bool runs = executing && opens ? Has(CMD_RUN_CONDITION) : executing;
    const uint32_t flags = current_.flags;
    stack_.push_back(std::move(current_));
    current_ = Level();
    current_.flags = (flags & ~(CMD_RUN_EXECUTING | CMD_RUN_CONDITION | CMD_RUN_BRANCH_TAKEN)) |
                     (runs ? CMD_RUN_EXECUTING : 0u);
}

bool CmdBlockState::PopBlock()
{
    if (stack_.empty())
        return false;
    const uint32_t kept = current_.flags & kKeptFlags;
    current_ = std::move(stack_.back());
    stack_.pop_back();
    current_.flags = (current_.flags & ~kKeptFlags) | kept;
    return true;
}

int32_t CmdBlockState::Serve(CmdBlockStatement statement, bool condition)
{
    Level& c = current_;
    switch (statement) {
    case CmdBlockStatement::If:
        c.mode = CMD_BLOCK_IF;
        c.phase = 1;
        Set(CMD_RUN_CONDITION | CMD_RUN_BRANCH_TAKEN, condition);
        return 1;
    case CmdBlockStatement::ElseIf:
        if (c.phase != 3)
            return 0;
        c.mode = CMD_BLOCK_IF;
        c.phase = 1;
        // Once a branch was taken, a true condition here no longer counts, and BranchTaken stays
        // set so that later branches are skipped too.
        if (Has(CMD_RUN_BRANCH_TAKEN))
            Set(CMD_RUN_CONDITION, false);
        else
            Set(CMD_RUN_CONDITION | CMD_RUN_BRANCH_TAKEN, condition);
        return 1;
    case CmdBlockStatement::Else:
        if (c.phase != 3)
            return 0;
        c.phase = 4;
        Set(CMD_RUN_CONDITION, !Has(CMD_RUN_BRANCH_TAKEN));
        return 1;
    case CmdBlockStatement::While:
        // A WHILE inside the braces of a DO has a level of its own, so mode DO here means the
        // closing WHILE, which is accepted only after the body.
        if (c.mode == CMD_BLOCK_DO) {
            if (c.phase != 10)
                return 0;
            c.phase = 11;
        } else {
            c.mode = CMD_BLOCK_WHILE;
            c.phase = 1;
        }
        Set(CMD_RUN_CONDITION, condition);
        return 1;
    case CmdBlockStatement::Do:
        c.mode = CMD_BLOCK_DO;
        c.phase = 1;
        Set(CMD_RUN_CONDITION, true);
        return 1;
    case CmdBlockStatement::Break:
        c.phase = 6;
        return 1;
    case CmdBlockStatement::Continue:
        c.phase = 9;
        return 1;
    }
    return 0;
}

int32_t CmdBlockState::StartForEach(CmdForEachState& state)
{
    Level& c = current_;
    c.ClearLoop();
    c.mode = CMD_BLOCK_LOOP;
    c.phase = 1;
    // An array without elements runs its block not at all.
    Set(CMD_RUN_CONDITION, !state.AtEnd());
    // The caller's record is moved from here, so AtEnd has to be asked before this line.
    c.forEach = std::make_unique<CmdForEachState>(std::move(state));
    return 1;
}

int32_t CmdBlockState::StartPixelLoop(CmdPixelLoopState& state)
{
    Level& c = current_;
    c.ClearLoop();
    c.mode = CMD_BLOCK_LOOP;
    c.phase = 1;
    Set(CMD_RUN_CONDITION, true);
    c.pixels = std::make_unique<CmdPixelLoopState>(std::move(state));
    return 1;
}
