// What /proc tells of a running process and of a process group: the state,
// the processor time and the resident memory. A process that ends while it
// is read counts as gone; nothing here throws.
#pragma once

#include <cstdint>

struct ProcessStat {
    char state = '?';          // R, S, D, Z, T ...
    long long parent = 0;
    long long group = 0;
    unsigned long long ticks = 0;          // user and system time, clock ticks
    unsigned long long residentBytes = 0;  // resident memory
};

// The state of process pid; false when it is gone or cannot be read.
bool ReadProcessStat(long long pid, ProcessStat& out);

struct ProcessGroupUsage {
    int processes = 0;                     // the group's processes found
    long long ticks = -1;                  // their processor time; -1: none found
    unsigned long long residentBytes = 0;  // their resident memory together
};

// The processes of a process group whose leader (the process of the
// group's id) this program started: the leader and its descendants in the
// group, found through the children each of their threads started. Only
// where the system does not list children (or the leader is gone) is
// every process of the machine looked at.
ProcessGroupUsage MeasureProcessGroup(long long group);
