// Serves a fit-window request of the command language on the window's port:
// the words a built-in packed into the request are read here and become one
// typed call each; texts handed back travel in the record's text.
#pragma once

#include <cstdint>
#include <functional>

#include "script/CmdWindowRequests.h"
#include "script/FitPort.h"

class QuelmoData;
class WindowRegistry;

// r.status carries the code in and the answer out (on entry 1 with a model,
// else 0); argB and argC the code's words:
//   2014 argB.ref the text
//   1030 argB.ref three int32_t {model curve, difference, dialog}
//   1033 argC.value the set's index (~index: a reference), the set from
//        dataSet; 1034 argB.ref X, argC.ref Y
//   1035, 2007 argB.ref the array that receives, argC.value which
//   2000, 2002 argB.ref the array; 2001, 2005, 2018 argB.value the number
//   2006 argB.value the count, argC.ref {from, to}
//   2008 argB.ref X or null, argC.ref the array that receives or null
//   2010, 2011 argB.value the parameter word, argC.ref the double in or out
//   2012, 2013 argB.value the parameter number (the text in r.text)
//   2015 argB.ref {count, flag}, argC.ref the tolerance
//   2016, 2020 argB.ref the double out
//   2019 argB.value the model, argC.value the count or (model -1) argC.ref
//        the program text
//   2023 argB.ref {start, count, step, relative}, argC.value the dimension
//   2024 argB.value the reset flag, argC.value the dimension
//   1036 argB.value the plot id, argC.value the packed word
//   2021, 2022 the text in r.text
// A missing word answers 0. What the port throws answers 0. The document
// operations (modified mark, comment, files, clipboard) are no requests:
// they are calls of DocumentWindowPort.
void CmdServeFitRequest(CmdPanelRequest& r, FitPort& port,
                        const std::function<QuelmoData*(int32_t index)>& dataSet);

// Serves the request on the port of the fit window whose id argA names; an
// id that names no fit window answers 0 with argA cleared.
void CmdServeFitWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows,
                              const std::function<QuelmoData*(int32_t index)>& dataSet);
