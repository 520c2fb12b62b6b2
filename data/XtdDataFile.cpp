// The xdf container on a disk file: finishes and closes its file itself.
#include "data/XtdDataFile.h"

XtdDataFile::~XtdDataFile()
{
    // A destructor cannot report a failure: callers that need it close first.
    if (IsOpen())
        (void)Close(modified_ != 0);
}
