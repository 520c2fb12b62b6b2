// Services around new diagrams that several windows share: the date or
// time label format of an axis whose range looks like day numbers.
#pragma once

class Axis;

// Gives the axis the date or time label format that fits the span of its
// limits when they look like day numbers around today (from ten years back
// to a year ahead); else automatic labels. True when a format was set.
bool ChooseDateTimeFormat(Axis* axis);
