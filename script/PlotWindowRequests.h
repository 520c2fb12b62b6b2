// Serves a plot-window request on the window's port: the words a built-in
// or another window packed into the request are read here and become one
// typed call each.
#pragma once

#include <cstdint>
#include <functional>

#include "script/CmdWindowRequests.h"
#include "script/PlotPort.h"

class QuelmoData;
class WindowRegistry;

// The words of a plot request. r.status carries the code in and the answer
// out; argA the window id (cleared when the id names no plot window).
// argB.ref the value list R of int32_t: R[0] the diagram, R[1] the curve or
// axis index, R[2] onwards the code's values, each code reading a fixed
// count (1044: {diagram, axis, options, type}; 1047: 4 values, 1048: 5,
// 1049: 6, 1050: the mask, 1051: type and size, 1052: the flag, 1055: the
// array bits). argC the extra:
//   1043, 1056 argC.ref a PlotCurveSource (of the data-set form without a
//        set: the client's set of its index)
//   1044 argC.ref the AxisValues {min, max, n, format} (the data views'
//        record; the limits not taken are written back), R {diagram, axis,
//        options, type} (the data views' AxisRequest)
//   1045, 1052 argC.ref the text
//   1048 argC.value 1: the colours are read into R[2..6] (none: -1)
//   1050 argC.ref six doubles; 1055 argC.ref the array
//   1053, 1057 answer the diagram's number in argB.value and the curve's
//        number (0: none) in argC.value
//   1054 argC.ref int32_t {window id, diagram, curve} or {0, set index}
//   1058 argC.value kPlotNewDiagram with the type in argB.value, or the
//        diagram number + 1 of the plot file argB.ref
// A missing list, record or text answers 0. What the port throws is
// reported through it and answers 0. The document operations (modified mark,
// name, loading, clipboard) are no requests: they are calls of
// DocumentWindowPort.
struct PlotRequestContext {
    // Another window's plot port (a style source of 1054); null for none.
    std::function<PlotPort*(int32_t id)> plotWindow;
    // The client's data set of that index (a curve's data or a style
    // source); null for none.
    std::function<QuelmoData*(int32_t index)> dataSet;
};
void CmdServePlotRequest(CmdPanelRequest& r, PlotPort& port, const PlotRequestContext& context);

// Serves the request on the port of the plot window whose id argA names,
// found in windows; the style source of 1054 also comes from there. An id
// that names no plot window answers 0 with argA cleared.
void CmdServePlotWindowRequest(CmdPanelRequest& r, const WindowRegistry& windows,
                               const std::function<QuelmoData*(int32_t index)>& dataSet);
