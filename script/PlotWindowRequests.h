// Serves a plot window's document request on the window's port: the words
// a built-in packed into the request are read here and become one typed
// call each. (The plot built-ins call the port directly.)
#pragma once

#include <cstdint>

#include "script/CmdWindowRequests.h"
#include "script/PlotPort.h"

class WindowRegistry;

// The words of a plot window's document request. r.status carries the code
// (PlotOperation) in and the answer out; argA the window id (cleared when
// the id names no plot window).
//   1013 argB.value the new mark; answer the mark before
//   1014 argB.ref a std::string that receives the name (also in r.text)
//   1015 argB.ref the name; 1017 argB.ref the file, argC.value the mode
//   1027 the modified mark; 1028 copy; 1029 paste
// Another code or a missing text answers 0. What the port throws is
// reported through it and answers 0.
void CmdServePlotRequest(CmdPanelRequest& r, PlotPort& port);

// Serves the request on the port of the plot window whose id argA names,
// found in windows. An id that names no plot window answers 0 with argA
// cleared.
void CmdServePlotWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows);
