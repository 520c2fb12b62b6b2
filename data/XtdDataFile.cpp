// The xdf container on a disk file: finishes and closes its file itself.
#include "data/XtdDataFile.h"

XtdDataFile::~XtdDataFile()
{
    CloseOnDestruction();
}
