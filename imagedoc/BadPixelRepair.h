// Repairing a calibration master with the window's bad-pixel map: the
// questions for raw darks and the bias, the repair of the whole master and
// its new description.
#pragma once

class MasterQuestions;
class MasterSet;

// Repairs master kind (0 dark, 1 flat, 2 bias) with the bad-pixel map;
// false when there is nothing to repair, the bias cannot be prepared or the
// user declines. A repaired master is no longer the file's image and is
// described "BadPix(n)" before its old description and the image follows;
// the caller marks the window modified.
bool FillMasterBadPixels(MasterSet& masters, int kind, MasterQuestions& questions);
