// The statement-block machine (see CmdBlockState.h).
#include "script/CmdBlockState.h"

#include <utility>

#include "script/CmdRequest.h"

namespace {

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

void CmdBlockState::Serve(CmdRequest& request)
{
    Level& c = current_;
    const bool condition = request.argA.value != 0;
    request.status = 1;
    switch (request.type) {
    case CRQ_IF:
        c.mode = CMD_BLOCK_IF;
        c.phase = 1;
        Set(CMD_RUN_CONDITION | CMD_RUN_BRANCH_TAKEN, condition);
        break;
    case CRQ_ELSIF:
        if (c.phase != 3) {
            request.status = 0;
            return;
        }
        c.mode = CMD_BLOCK_IF;
        c.phase = 1;
        if (Has(CMD_RUN_BRANCH_TAKEN))
            Set(CMD_RUN_CONDITION, false);
        else
            Set(CMD_RUN_CONDITION | CMD_RUN_BRANCH_TAKEN, condition);
        break;
    case CRQ_ELSE:
        if (c.phase != 3) {
            request.status = 0;
            return;
        }
        c.phase = 4;
        Set(CMD_RUN_CONDITION, !Has(CMD_RUN_BRANCH_TAKEN));
        break;
    case CRQ_WHILE:
        if (c.mode == CMD_BLOCK_DO) {
            if (c.phase != 10) {
                request.status = 0;
                return;
            }
            c.phase = 11;
        } else {
            c.mode = CMD_BLOCK_WHILE;
            c.phase = 1;
        }
        Set(CMD_RUN_CONDITION, condition);
        break;
    case CRQ_DO:
        c.mode = CMD_BLOCK_DO;
        c.phase = 1;
        Set(CMD_RUN_CONDITION, true);
        break;
    case CRQ_BREAK:
        c.phase = 6;
        break;
    case CRQ_CONTINUE:
        c.phase = 9;
        break;
    case CRQ_FOREACH: {
        auto* state = request.argA.Ref<CmdForEachState>();
        c.ClearLoop();
        c.mode = CMD_BLOCK_LOOP;
        c.phase = 1;
        // An array without elements runs its block not at all.
        Set(CMD_RUN_CONDITION, state && !state->AtEnd());
        if (state)
            c.forEach = std::make_unique<CmdForEachState>(std::move(*state));
        break;
    }
    case CRQ_FORRGB: {
        auto* state = request.argA.Ref<CmdPixelLoopState>();
        c.ClearLoop();
        c.mode = CMD_BLOCK_LOOP;
        c.phase = 1;
        Set(CMD_RUN_CONDITION, state != nullptr);
        if (state)
            c.pixels = std::make_unique<CmdPixelLoopState>(std::move(*state));
        break;
    }
    default:
        request.status = 0;
        break;
    }
}
