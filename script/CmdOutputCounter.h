// The output counter of the command-line window: the window keeps at most
// 50,000 characters, drops the oldest 5,000 at a time, and lets the event
// loop show the output about every 2,000 characters.
#pragma once

#include <cstdint>

class CmdOutputCounter {
public:
    static constexpr int32_t kLimit = 50000;
    static constexpr int32_t kCut = 5000;

    struct Step {
        int32_t cut = 0;    // leading characters to delete
        bool pump = false;  // let the event loop show the output
    };

    void Reset()
    {
        room_ = 45000;
        nextCheck_ = 43000;
    }
    // After written characters were appended to a text now length long.
    Step Written(int64_t written, int64_t length);
    int32_t Room() const { return room_; }

private:
    int32_t room_ = 45000;
    int32_t nextCheck_ = 43000;
};
