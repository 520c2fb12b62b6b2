// Result codes of one step of a stepped job. A job runs as a sequence of
// steps; each step says whether it moved on, finished, failed or wants a pause.
// Qt-free, so jobs in the core folders can return them.
#pragma once

// A positive value is the new progress position (the job continues); the
// named codes below are the others. Any negative value not named here ends the
// job like StepFailed.
using StepResult = int;

enum StepResultCode : int {
    StepContinue = 0,   // continue without moving the bar
    StepFinished = -1,  // the job is done
    StepFailed = -2,    // error or abort
    StepPaused = -3,    // pause without ending
};
