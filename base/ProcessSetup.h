// Process start-up shared by the program and every test program: the data-file
// layer treats a handle of 0 as "no file", so descriptors 0 to 2 must always be
// taken before any file is opened.
#pragma once

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed.
void KeepStdFdsOpen();

