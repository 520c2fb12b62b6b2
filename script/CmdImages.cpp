// Image built-ins: IMAGE and OPTICS make window handles; SETGRADATION,
// FINDSTARS, ADDSTARS and SETRANGE act on an image window; MATCHSTARS and
// MAPIMAGE work through a window or on arrays alone. IMAGE asks the client's
// opener, the window actions call the window's port, the array-only forms
// the client's port, and OPTICS is a request to the host; a failure on the
// window's side (or a window that is gone) comes back as a zero status or an
// empty result array.
#include <cstdint>
#include <string>

#include "base/Arry.h"
#include "script/ClientPort.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHostRequests.h"
#include "script/CmdImageRecords.h"
#include "script/CmdPorts.h"
#include "script/CmdSession.h"
#include "script/CmdWindowPorts.h"
#include "script/ImageWindowPort.h"

namespace {

const char kBadTransformText[] = "Ungültige Transformationsmatrix!";
const char kLinearOnlyText[] = "Nur lineare Transformationen können invertiert werden!";
const char kNoSectionArgsText[] = "Ausschnitt deaktivieren: Kein weiterer Parameter erlaubt!";

// A new empty Double array registered as the result.
Arry* NewResultArray(CmdValue& result)
{
    auto* array = new Arry;
    result.SetTempArray(array);
    return array;
}

// IMAGE(source): no source opens a new image window, a data set opens one
// showing that set, a number n answers the id of image window n.
void Image(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdValue& source = args[0];
    ImageWindowOpenForm form;
    if (source.Kind() == CmdValueKind::DataSet) {
        form.form = CMD_OPEN_DATASET;
        form.value = source.HandleNumber();
    } else if (CmdArgGiven(source)) {
        form.form = CMD_OPEN_NUMBER;
        form.value = CmdArgInt(source);
    }
    result.SetHandle(CmdValueKind::ImageWindow, 0);
    CmdWindowOpener* opener = CmdSessionPorts().opener;
    const int32_t id = opener ? opener->OpenImageWindow(form) : 0;
    result.SetHandle(CmdValueKind::ImageWindow, id);
}

// OPTICS(source): a number n answers the id of optics window n; this
// program makes no optics windows, so every other source answers 0.
void Optics(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdValue& source = args[0];
    int64_t id = 0;
    if (!source.IsStringKind() && CmdArgGiven(source)) {
        id = kCmdOpticsIdBase + static_cast<int64_t>(CmdArgInt(source));
        if (id <= 0 || id > UINT16_MAX)
            id = 0;
    }
    // The run must have a host, as for any window.
    CmdSessionPorts();
    result.SetHandle(CmdValueKind::Optics, static_cast<int32_t>(id));
}

// img.SETGRADATION(curve, levels): the window's gradation curve; without a
// curve the curve is switched off.
void SetGradation(CmdValue& result, ImageWindowPort* port, CmdValue* args, int32_t)
{
    Arry* curve = nullptr;
    Arry* levels = nullptr;
    if (CmdArgGiven(args[1])) {
        curve = CmdArgArray1D(args[1]);
        levels = CmdArgArray(args[2]);
    } else {
        args[2].CheckOmitted();
    }
    const int32_t status = ImageWindowAnswer(port, [&](ImageWindowPort& p) {
        p.SetGradation(curve, levels);
        return 1;
    });
    result.SetNumber(status != 0);
}

// img.FINDSTARS(p1 ... p8): the star table of the window's image.
void FindStars(CmdValue& result, ImageWindowPort* port, CmdValue* args, int32_t)
{
    StarSearch search;
    for (int i = 0; i < kCmdFindStarsValues; ++i)
        CmdArgOptNumber(args[1 + i], &search.values[i]);
    Arry* table = NewResultArray(result);
    ImageWindowAnswer(port, [&](ImageWindowPort& p) { return p.FindStars(*table, search); });
}

// img.ADDSTARS(stars, colours, factor, size): paints the table's stars.
void AddStars(CmdValue& result, ImageWindowPort* port, CmdValue* args, int32_t)
{
    Arry* stars = CmdArgArray2D(args[1]);
    StarPainting painting;
    CmdArgOptNumber(args[2], &painting.colours);
    CmdArgOptNumber(args[3], &painting.factor);
    CmdArgOptNumber(args[4], &painting.size);
    const int32_t status = ImageWindowAnswer(port, [&](ImageWindowPort& p) {
        p.AddStars(*stars, painting);
        return 1;
    });
    result.SetNumber(status != 0);
}

// MATCHSTARS(stars or image, reference, colours, options, radius): the
// transform that maps the reference's stars onto the first table's, or onto
// the window's master stars.
void MatchStars(CmdValue& result, int32_t row, CmdValue* args, int32_t)
{
    CmdValue& first = args[0];
    CmdFailWrongType(row < 0 && first.Kind() != CmdValueKind::ImageWindow);
    CmdMatchStarsBlock block;
    const bool window = first.Kind() == CmdValueKind::ImageWindow;
    ImageWindowPort* port = window ? CmdImagePortOf(first) : nullptr;
    if (!window)
        block.stars = CmdArgArray2D(first);
    block.reference = CmdArgArray2D(args[1]);
    CmdArgOptInt(args[2], &block.colours);
    CmdArgOptInt(args[3], &block.options);
    CmdArgOptNumber(args[4], &block.radius);
    block.result = NewResultArray(result);
    if (window) {
        ImageWindowAnswer(port, [&](ImageWindowPort& p) { return p.MatchStars(block); });
    } else if (ClientPort* client = CmdSessionPorts().client) {
        client->MatchTables(block);
    }
}

// The transform of MAPIMAGE: four numbers unchecked, otherwise the order 1
// to 3 first and more than 16 numbers; only order 1 can be inverted.
void CheckTransform(const Arry& transform, int32_t options)
{
    const uint32_t n = transform.GetSize1D();
    if (n == 4)
        return;
    const int32_t order = n > 0 ? CmdTruncToInt(transform.GetDouble1D(0)) : 0;
    CmdFailIf(order < 1 || order > 3 || n <= 16, kBadTransformText);
    CmdFailIf((options & kCmdMapInverse) != 0 && order != 1, kLinearOnlyText);
}

// MAPIMAGE(array or image, transform, mode, options): the array, or the
// window's image, resampled through the transform.
void MapImage(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdValue& first = args[0];
    CmdMapImageBlock block;
    const bool window = first.IsHandleKind();
    ImageWindowPort* port = window ? CmdImagePortOf(first) : nullptr;
    if (!window)
        block.source = CmdArgArray2D(first);
    block.transform = CmdArgArray1D(args[1]);
    CmdArgOptInt(args[2], &block.mode);
    CmdArgOptInt(args[3], &block.options);
    CheckTransform(*block.transform, block.options);
    block.result = NewResultArray(result);
    if (window) {
        ImageWindowAnswer(port, [&](ImageWindowPort& p) { return p.MapImage(block); });
    } else if (ClientPort* client = CmdSessionPorts().client) {
        client->MapArray(block);
    }
}

// img.SETRANGE(section or regions, mode, x, y, width, height): sets, clears
// or replaces a section, or the region list from a region array.
void SetRange(CmdValue& result, ImageWindowPort* port, CmdValue* args, int32_t)
{
    CmdSetRangeRecord record;
    record.selection = args[0].LiteralPosition();
    if (CmdArgGiven(args[2])) {
        record.given |= CMD_RANGE_MODE;
        record.mode = CmdArgInt(args[2]);
    }
    CmdValue* values = args + 3;
    CmdSetRangeValues numbers;
    const Arry* regions = nullptr;
    if (args[1].IsInitArray()) {
        record.section = kCmdRegionSection;
        for (int i = 0; i < 4; ++i)
            values[i].CheckOmitted();
        regions = args[1].ArrayPtr();
    } else {
        record.section = CmdArgInt(args[1]);
        // x, y, width, height as written; the record holds x, width, y, height.
        double* places[4] = {&numbers.x, &numbers.y, &numbers.width, &numbers.height};
        const int32_t bits[4] = {CMD_RANGE_X, CMD_RANGE_Y, CMD_RANGE_WIDTH, CMD_RANGE_HEIGHT};
        for (int i = 0; i < 4; ++i) {
            if (CmdArgGiven(values[i])) {
                *places[i] = CmdArgNumber(values[i]);
                record.given |= bits[i];
            }
        }
        CmdFailIf(record.section < 0 && record.given != 0, kNoSectionArgsText);
        // Only a region array stands for the region list.
        if (record.section < -1)
            record.section = -1;
    }
    // The window sets the range and answers nothing: SETRANGE gives 0.
    ImageWindowAnswer(port, [&](ImageWindowPort& p) {
        p.SetRange(record, regions ? nullptr : &numbers, regions);
        return 0;
    });
    result.SetNumber(0);
}

constexpr CmdRowSpec kImageRows[] = {
    {"OPTICS", 1, 1, Optics,
     {"[source]",
      "the handle of the optics window (this program has none: its number is 0)",
      "PRINT(ISVALID(OPTICS()))",
      "0"}},
    {"IMAGE", 1, 3, Image,
     {"[source]",
      "opens an image window, empty or (IMAGE(D)) showing the picture of data set D, which D.OPENIMG reads from a picture file (a file name itself is refused: \"Diese Funktion benötigt einen skalaren Parameter!\"); a number n answers the handle of image window n without opening one; the handle",
      "HANDLE D; D = CREATE(); Z(D) = MATRIX(2, 0, 85, 170, 255); D.SAVEIMG(\"/tmp/grau.png\", 1); D.REMOVE(); D = CREATE(); PRINT(D.OPENIMG(\"/tmp/grau.png\")); HANDLE B; B = IMAGE(D); PRINT(ISVALID(B)); B.SETDIRTY(0); B.CLOSE(); D.REMOVE()",
      "11"}},
    {"SETGRADATION", 3, 2, CmdWithPort<ImageWindowPort, SetGradation>,
     {"image, curve, [levels]",
      "sets the image window's gradation curve (a vector) and levels; 1 when done",
      "HANDLE B; B = IMAGE(); PRINT(B.SETGRADATION(VECTOR(0, 0.5, 1), VECTOR(0, 1))); B.SETDIRTY(0); B.CLOSE()",
      "1"}},
    {"FINDSTARS", 9, 2, CmdWithPort<ImageWindowPort, FindStars>,
     {"image, [flags], [p2], [p3], [p4], [p5], [p6], [p7], [p8]",
      "a new array of the stars found in the image window's picture, one row per star (x, y, brightness, ...; empty for a window without a picture)",
      "HANDLE B; B = IMAGE(); PRINT(DIMS(B.FINDSTARS())); B.SETDIRTY(0); B.CLOSE()",
      "-1"}},
    {"ADDSTARS", 5, 2, CmdWithPort<ImageWindowPort, AddStars>,
     {"image, stars, [a], [b], [c]",
      "adds the stars of the array to the image window's list; 1 when done",
      "HANDLE B; B = IMAGE(); PRINT(B.ADDSTARS(MATRIX(3, 10, 20, 100))); B.SETDIRTY(0); B.CLOSE()",
      "1"}},
    {"MATCHSTARS", 5, 3, MatchStars,
     {"stars, reference, [flags], [scaling], [radius]",
      "a new array of the transform that maps the star list (or an image window's stars) onto the reference list (empty when none was found); a star list has 17 values a star, a list of another shape counts as empty",
      "VAR A; A = MATRIX(3, 10, 10, 5, 50, 20, 4, 30, 70, 6, 80, 40, 3); PRINT(DIMS(MATCHSTARS(A, A)))",
      "-1"}},
    {"MAPIMAGE", 4, 1, MapImage,
     {"picture, transform, [a], [flags]",
      "a new array: the picture (a matrix of pixel values, or an image window's picture) resampled through the transform (4 elements: x and y shift, scale, angle; else a fitted transform of order 1 to 3)",
      "PRINT(SHAPE(MAPIMAGE(MATRIX(4, 1, 2, 3, 4, 5, 6, 7, 8), VECTOR(0, 0, 1, 0))))",
      "4  2  "}},
    {"SETRANGE", 7, 2, CmdWithPort<ImageWindowPort, SetRange>,
     {"image, section, [mode], [x], [y], [width], [height]",
      "sets section number section of the image window to x, y, width, height (a negative section clears it; an array of regions replaces the region list); answers 0",
      "HANDLE B; B = IMAGE(); B.DIM(20, 20); PRINT(B.SETRANGE(1, 0, 0, 0, 10, 10)); B.SETDIRTY(0); B.CLOSE()",
      "0"}},
};

}  // namespace

CmdRowList CmdImageRows()
{
    return kImageRows;
}
