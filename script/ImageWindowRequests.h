// Serves an image-window request of the command language on the window's
// port: the words a built-in packed into the request are read here, next to
// the built-ins that pack them, and become one typed call each.
#pragma once

#include "script/CmdWindowRequests.h"
#include "script/ImageWindowPort.h"

class WindowRegistry;

// r.status carries the operation code in and the answer out; argB and argC
// the operation's two words. What the port throws is reported through it and
// answers 0. The document operations (modified mark, description, files,
// clipboard) are no requests: they are calls of DocumentWindowPort.
void CmdServeImageRequest(CmdPanelRequest& r, ImageWindowPort& port);

// Serves the request on the port of the image window whose id argA names,
// found in windows. An id that names no image window (closed, never made or of another kind)
// answers 0 with argA cleared.
void CmdServeImageWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows);
