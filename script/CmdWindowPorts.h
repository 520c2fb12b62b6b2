// The typed port of the window a handle names, as the window built-ins reach
// it through the running session's ports. A handle of another kind fails
// with the wrong-type error every window built-in gives; a run without a
// host fails "Diese Funktion ist hier nicht erlaubt!"; a window that is gone
// (or a client without windows) gives null, which the built-ins answer as 0.
#pragma once

#include "script/CmdValue.h"

class FitPort;
class ImageWindowPort;
class PlotPort;

FitPort* CmdFitPortOf(const CmdValue& handle);
PlotPort* CmdPlotPortOf(const CmdValue& handle);
ImageWindowPort* CmdImagePortOf(const CmdValue& handle);
