// Serves a fit window's document request of the command language on the
// window's port: the words a built-in packed into the request are read here
// and become one typed call each; texts handed back travel in the record's
// text.
#pragma once

#include <cstdint>
#include <functional>

#include "script/CmdWindowRequests.h"
#include "script/FitPort.h"

class QuelmoData;
class WindowRegistry;

// r.status carries the code in and the answer out (on entry 1 with a model,
// else 0); argB and argC the code's words:
//   1013 argB.value the mark; 1014 argB.ref the string that receives (the
//        text also in r.text); 1015, 1032 argB.ref the text
//   1017 argB.ref the file, argC.value the fit number; 1018 argB.ref the
//        file, argC.ref the TextImportSettings or null; 1022 argC.value the
//        mode word; 1023 argB.ref the file, argC.value the mode word
//   1031 the text in r.text
// The fit window's own operations (FitOperation from 1030 on) are calls on
// its port and answer 0 here. A missing word answers 0. What the port
// throws answers 0. dataSet is no longer asked.
void CmdServeFitRequest(CmdPanelRequest& r, FitPort& port,
                        const std::function<QuelmoData*(int32_t index)>& dataSet);

// Serves the request on the port of the fit window whose id argA names; an
// id that names no fit window answers 0 with argA cleared.
void CmdServeFitWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows,
                              const std::function<QuelmoData*(int32_t index)>& dataSet);
