// Hands the image window's typed calls (and the opening of image windows) an
// argument of the wrong kind: each CASE_ define must not compile. With
// CASE_RIGHT_KINDS the file makes the right calls and must compile, which
// shows that a case fails on its argument, not on a missing header.
#include <cstdint>

#include "base/Arry.h"
#include "script/CmdImageRecords.h"
#include "script/CmdPorts.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"

namespace {

[[maybe_unused]] void ImageStarsHandler(CmdValue& result, ImageWindowPort* image, CmdValue*, int32_t)
{
    result.SetNumber(image ? 1 : 0);
}

[[maybe_unused]] void FitParamsHandler(CmdValue& result, FitPort* fit, CmdValue*, int32_t)
{
    result.SetNumber(fit ? fit->ParamCount() : 0);
}

}  // namespace

void ImageKindCalls(ImageWindowPort& image, CmdWindowOpener& opener, Arry& table, CmdValue& result, CmdValue* args)
{
    [[maybe_unused]] const double numbers[8] = {0, 1000000, 1, 8, 2, 0, 2, 0};
    [[maybe_unused]] const int32_t words[3] = {0, 0, 0};
#if defined(CASE_RIGHT_KINDS)
    image.FindStars(table, StarSearch{});
    image.AddStars(table, StarPainting{});
    image.NewImage(NewImageForm{10, 20, 0, 0});
    image.SetView(ImageViewChange{});
    image.SaveImage("bild.png", ImageSaveForm{});
    image.MatchStars(CmdMatchStarsBlock{});
    image.MapImage(CmdMapImageBlock{});
    opener.OpenImageWindow(ImageWindowOpenForm{});
    CmdWithPort<ImageWindowPort, ImageStarsHandler>(result, 0, args, 1);
#elif defined(CASE_PAINTING_AS_SEARCH)
    // ADDSTARS's record where FINDSTARS's search is taken.
    image.FindStars(table, StarPainting{});
#elif defined(CASE_SEARCH_NUMBERS)
    // FINDSTARS's eight values as the loose numbers of the old request.
    image.FindStars(table, numbers);
#elif defined(CASE_NEW_IMAGE_NUMBERS)
    // DIM's width, height, fill and bits as loose numbers.
    image.NewImage(numbers);
#elif defined(CASE_NEW_IMAGE_AS_VIEW)
    // A new image's form where the view is set.
    image.SetView(NewImageForm{});
#elif defined(CASE_SAVE_WORDS)
    // SAVEIMG's three options as the generic words.
    image.SaveImage("bild.png", words);
#elif defined(CASE_MAPPING_AS_MATCH)
    // MAPIMAGE's block where MATCHSTARS's is taken.
    image.MatchStars(CmdMapImageBlock{});
#elif defined(CASE_VIEW_AS_OPEN_FORM)
    // A view change where IMAGE's form is taken.
    opener.OpenImageWindow(ImageViewChange{});
#elif defined(CASE_FIT_HANDLER_ON_IMAGE)
    // A fit window's built-in bound as one of the image window.
    CmdWithPort<ImageWindowPort, FitParamsHandler>(result, 0, args, 1);
#endif
}
