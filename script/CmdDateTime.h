// The clock of CLOCK: seconds since the program started on a steady clock
// (whole milliseconds), which a PAUSE does not stop, and its pin for tests.
#pragma once

double CmdClockSeconds();
// A finite value stands for the clock from now on; NaN restores the real one.
void CmdOverrideClock(double seconds);
