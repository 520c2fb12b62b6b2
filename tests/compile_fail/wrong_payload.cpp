// Hands a window port's typed call a payload of the wrong kind: each case
// (WRONG_PAYLOAD_CASE 1, 2, ...) must not compile. Without a case the file
// makes the right calls and must compile, which shows that a case fails on
// its payload, not on a missing header.
#include <cstdint>

#include "base/Arry.h"
#include "plot/DiagPrnWin.h"
#include "script/CmdImageRecords.h"
#include "script/CmdPorts.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"
#include "script/PlotPort.h"

namespace {

void FitCurveHandler(CmdValue& result, FitPort* fit, CmdValue*, int32_t)
{
    result.SetNumber(fit ? fit->ParamCount() : 0);
}

[[maybe_unused]] void PlotCurveHandler(CmdValue& result, PlotPort* plot, CmdValue*, int32_t)
{
    result.SetNumber(plot ? 1 : 0);
}

void ImageStarsHandler(CmdValue& result, ImageWindowPort* image, CmdValue*, int32_t)
{
    result.SetNumber(image ? 1 : 0);
}

}  // namespace

void WrongPayloadCalls(FitPort& fit, const Arry& data, CmdValue& result, CmdValue* args)
{
    AxisValues values;
    [[maybe_unused]] const Arry* array = &data;
#if !defined(WRONG_PAYLOAD_CASE)
    fit.SetAxis(AxisRequest{}, values);
    fit.View(FitViewChange{1, -1, -1});
    fit.Iterate(FitIteration{20, true, 1e-8});
    fit.SetSimulationGrid(FitSimulationGrid{FitOperation::SimulationRange, 200, 0, 1});
    CmdWithPort<FitPort, FitCurveHandler>(result, 0, args, 1);
#elif WRONG_PAYLOAD_CASE == 1
    // A data array where the axis request is taken.
    fit.SetAxis(array, values);
#elif WRONG_PAYLOAD_CASE == 2
    // A plot window's built-in bound as one of the fit window.
    CmdWithPort<FitPort, PlotCurveHandler>(result, 0, args, 1);
#elif WRONG_PAYLOAD_CASE == 3
    // The generic words of the old requests: three integers for VIEW.
    const int32_t words[3] = {1, -1, -1};
    fit.View(words);
#elif WRONG_PAYLOAD_CASE == 4
    // ITERATE's count, flag and tolerance as loose words.
    fit.Iterate(20, 1, 1e-8);
#elif WRONG_PAYLOAD_CASE == 5
    // A range of two doubles where the simulation grid is taken.
    const double range[2] = {0, 1};
    fit.SetSimulationGrid(range);
#endif
}

void WrongImagePayloadCalls(ImageWindowPort& image, CmdWindowOpener& opener, Arry& table, CmdValue& result,
                            CmdValue* args)
{
    [[maybe_unused]] const double numbers[8] = {0, 1000000, 1, 8, 2, 0, 2, 0};
    [[maybe_unused]] const int32_t words[3] = {0, 0, 0};
#if !defined(WRONG_PAYLOAD_CASE)
    image.FindStars(table, StarSearch{});
    image.AddStars(table, StarPainting{});
    image.NewImage(NewImageForm{10, 20, 0, 0});
    image.SetView(ImageViewChange{});
    image.SaveImage("bild.png", ImageSaveForm{});
    image.MatchStars(CmdMatchStarsBlock{});
    image.MapImage(CmdMapImageBlock{});
    opener.OpenImageWindow(ImageWindowOpenForm{});
    CmdWithPort<ImageWindowPort, ImageStarsHandler>(result, 0, args, 1);
#elif WRONG_PAYLOAD_CASE == 6
    // ADDSTARS's record where FINDSTARS's search is taken.
    image.FindStars(table, StarPainting{});
#elif WRONG_PAYLOAD_CASE == 7
    // FINDSTARS's eight values as the loose numbers of the old request.
    image.FindStars(table, numbers);
#elif WRONG_PAYLOAD_CASE == 8
    // DIM's width, height, fill and bits as loose numbers.
    image.NewImage(numbers);
#elif WRONG_PAYLOAD_CASE == 9
    // A new image's form where the view is set.
    image.SetView(NewImageForm{});
#elif WRONG_PAYLOAD_CASE == 10
    // SAVEIMG's three options as the generic words.
    image.SaveImage("bild.png", words);
#elif WRONG_PAYLOAD_CASE == 11
    // MAPIMAGE's block where MATCHSTARS's is taken.
    image.MatchStars(CmdMapImageBlock{});
#elif WRONG_PAYLOAD_CASE == 12
    // A view change where IMAGE's form is taken.
    opener.OpenImageWindow(ImageViewChange{});
#elif WRONG_PAYLOAD_CASE == 13
    // A fit window's built-in bound as one of the image window.
    CmdWithPort<ImageWindowPort, FitCurveHandler>(result, 0, args, 1);
#endif
}
