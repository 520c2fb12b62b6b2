// The program's OpenMP threads wait passively between parallel loops: an
// object linked into each executable starts the program again with
// OMP_WAIT_POLICY=PASSIVE in its environment before any library is set up
// (see OmpWaitPolicy.cpp).
#pragma once

extern "C" {
// True when the environment asks for passive waiting (set by the program
// or by the user) or for spinning of a given count (GOMP_SPINCOUNT).
int OrvOmpWaitChosen(void);
}
