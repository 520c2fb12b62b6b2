// Dialog 17070 "Parameter für Mittelwert-Filter:": the half-width of the
// running mean, the weighting (rectangle, triangle, Gauss) and, in a group
// the dialog shows disabled, the order and over-width of a baseline
// polynomial; a grid offers the half-width alone.
#pragma once

#include <cstdint>

#include "data/SetCommandHost.h"

class QWidget;

// The dialog over n points under the caption; the parameters in and out.
// True when closed with "&Ok".
bool AskMeanFilter(QWidget* parent, const char* caption, SmoothingParams& params, int32_t n, bool grid);
