// Reading dates and times back into day numbers: "24.12.2023 18:30",
// "24.12.23" (the current century), "18:30:15.5", or a plain number.
#pragma once

// Reads a number, a date, a date followed by a time, or a time at text and
// returns the day number with fraction. A number that stops at '.' is read as
// a date "d.m.y" instead, followed (after blanks and tabs) by a time when a
// digit follows; one that stops at ':' is read as a time. When that date or
// time cannot be read the plain number stands. end (when given) receives the
// first character not read, text itself when nothing was read.
double ParseDateValue(const char* text, const char** end);

// Reads day, month and year digits separated by points (after leading white
// space) into a day number; a year below 100 gets the current century. A
// missing part or a day or month that the calendar does not have gives 0 and
// leaves end unchanged.
double ParseDateDMY(const char* text, const char** end);

// Reads hours and minutes separated by a colon (after leading white space),
// with optional seconds behind a second colon (a decimal number), into the
// fraction of a day ((seconds / 60 + minutes) / 60 + hours) / 24. A missing
// part gives 0 and leaves end unchanged.
double ParseTimeHMS(const char* text, const char** end);
