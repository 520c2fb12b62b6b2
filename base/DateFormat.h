// Date and time patterns: a day number with fraction written by letters such
// as "dd.MM.yyyy hh:mm:ss.00" (German letters "tt.MM.jjjj" too). The number
// formatter hands every bracketed conversion to it.
#pragma once

#include <cstddef>

// Writes dayNumber by pattern into out (outSize bytes, always terminated) and
// returns the length written. Letters "msShHjJyYMtTdDwW" form fields, every
// other character is copied:
//   M, MM month number; MMM and longer its name (cut to 3 characters for MMM),
//     German when the pattern holds no 'd' and no 'y', else English
//   d, dd, t, tt day of month; ddd, dddd weekday name (English) and ttt, tttt
//     (German), cut to 3 (d) or 2 (t) characters for width 3; 5 letters the
//     weekday 1..7, 6 or more the day of the year
//   h hours, m minutes, s seconds; "ss.000" adds as many decimals of the
//     second as there are zeros
//   yy, jj and longer: the year modulo 10^width, the whole year from width 4
//   w the week of the year
// Letters compare without case, except M (month) and m (minutes). Numbers are
// zero-padded to the width of their field. The value is rounded by 1.2e-7
// days (less when seconds show decimals) so that times just below a full
// second show that second. A value that is no day number (NaN, infinite, or
// beyond the int range of days) is written as a number ("%g").
size_t FormatDatePattern(char* out, size_t outSize, const char* pattern, double dayNumber);
