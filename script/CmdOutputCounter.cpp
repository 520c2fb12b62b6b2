// The output counter of the command-line window (see CmdOutputCounter.h).
#include "script/CmdOutputCounter.h"

#include <algorithm>

CmdOutputCounter::Step CmdOutputCounter::Written(int64_t written, int64_t length)
{
    Step step;
    const int64_t room = std::max<int64_t>(int64_t(room_) - written, -int64_t(kLimit) * 2);
    room_ = static_cast<int32_t>(room);
    if (room_ >= nextCheck_)
        return step;
    // One write longer than the room left drops as many blocks as it takes,
    // so the newest text stays whole within the limit.
    int64_t left = length;
    while (room_ < kCut && left > 0) {
        const int64_t cut = std::min<int64_t>(kCut, left);
        step.cut += static_cast<int32_t>(cut);
        left -= cut;
        room_ = static_cast<int32_t>(kLimit - left);
    }
    step.pump = true;
    nextCheck_ = room_ - 2000;
    return step;
}
