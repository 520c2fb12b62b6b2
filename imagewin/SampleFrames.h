// The frame list the sample runs of the job dialogs show: a few frames of one
// night, named but never read (the sample jobs wait at their fourth frame).
#pragma once

#include "stack/ImageList.h"

// frames entries "M42_001.fit" ...; marked for stacking when marked, else
// neither marked nor aligned (as they come before alignment). Frame 0 is
// the master.
ImageList SampleFrameList(int frames, bool marked);
