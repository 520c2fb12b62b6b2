// When the commands of the Filter menu are enabled, decided from the shape
// bits of the active set (GetSetShape). The client's menu enablers and the
// set manager's menu ask the same function.
#pragma once

#include <cstdint>

// Smoothing modes: 0 median, 1 mean, 3 Savitzky-Golay.
enum SmoothingMode : int { SM_Median = 0, SM_Mean = 1, SM_SavitzkyGolay = 3 };

// Grids unless Savitzky-Golay; other sets when the target array (Z of a 3-D
// list, else Y) is present and one-dimensional.
bool SmoothingEnabled(int mode, uint32_t shape);
// The rule of a command 7131 to 7157; commands without a rule are enabled.
bool SetCommandEnabled(int command, uint32_t shape);
