// The frame list the sample runs of the job dialogs show: a few frames of one
// night, named but never read (the sample jobs wait at their fourth frame).
#pragma once

#include "base/StepResult.h"
#include "stack/ImageList.h"

// frames entries "M42_001.fit" ...; marked for stacking when marked, else
// neither marked nor aligned (as they come before alignment). Frame 0 is
// the master.
ImageList SampleFrameList(int frames, bool marked);

// A job, or a job dialog, whose step waits at the fourth frame: three frames
// done. The dialog shows as the user sees it while a frame is read.
template <class Job>
class WaitingAtFourthFrame : public Job {
public:
    using Job::Job;
    StepResult Step() override { return 3; }
};
