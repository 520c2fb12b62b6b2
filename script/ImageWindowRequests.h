// Serves an image-window request of the command language on the window's
// port: the words a built-in packed into the request are read here, next to
// the built-ins that pack them, and become one typed call each.
#pragma once

#include "script/CmdWindowRequests.h"
#include "script/ImageWindowPort.h"

class WindowRegistry;

// r.status carries the operation code in and the answer out; argB and argC
// the operation's two words; text takes GETFILENAME's name. A copy into
// another window (1028 with an option above 100) takes that window's port as
// target (null: the id names no image window, nothing is copied). What the
// port throws is reported through it and answers 0.
void CmdServeImageRequest(CmdPanelRequest& r, ImageWindowPort& port, ImageWindowPort* target);

// Serves the request on the port of the image window whose id argA names,
// found in windows, and a copy into another window on that window's port.
// An id that names no image window (closed, never made or of another kind)
// answers 0 with argA cleared.
void CmdServeImageWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows);
