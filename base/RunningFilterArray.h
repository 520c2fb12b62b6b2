// Running filters along a one-dimensional array: median, mean, the trailing
// moving average and local polynomial (Savitzky-Golay) smoothing, optionally
// around a polynomial baseline fitted over each window or over all points.
#pragma once

class Arry;

// Kinds: 0 median, 1 mean, 2 trailing moving average of width values (a
// growing window at the start), 3 local polynomial. Other kinds take the
// window around j - l .. j + l, l = min(j, k, n - 1 - j), k = max(width/2, 1).
// order > 0 fits a baseline of that order (over each window widened by up to
// extra points, or over all points when there are too few); x (optional, as
// many values as the data) gives the abscissae. result: n doubles.
void RunningFilterArray(const Arry& data, Arry& result, int kind, int width, int order, int extra,
                        const Arry* x);
