// The image window's operations for the command language: each one the
// document's operation, with what only the window has (its modified mark,
// zoom, mouse tools, clipboard, dialogs).
#include "imagewin/ScriptController.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageScriptRequests.h"
#include "imagedoc/ImageSection.h"
#include "imagedoc/MouseTools.h"
#include "imagedoc/StarFunctions.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DataSetController.h"
#include "stack/ImageList.h"

namespace {

// Carries out script requests against one image window by passing them to the view's document and
// then doing the window's share, such as the modified mark, the title, a repaint or a mouse tool.
// Where a request alters the image or its display, the document changes first and the refresh
// follows, so that the refresh works on the new state. Results go back as a bool, a status number
// or a filled array, and several methods turn a null error text or a zero status into true. No
// state is kept here between calls; it lives in the view and document reached through view_.
bool HasWildcard(const std::string& name)
{
    // One of the two characters is enough to make OpenImage treat the name like an empty one and
    // let the user choose files.
    return name.find_first_of("*?") != std::string::npos;
}

} // namespace

// Answers with the mark as it was before the call, so a caller can put it back later. Without a
// frame nothing is set and the answer is false.
bool ScriptController::SetModified(bool modified)
{
    BitmapFrame* frame = view_.Frame();
    // Read before StateRequest, which would otherwise overwrite the answer.
    const bool was = frame && (frame->State() & CHILD_MODIFIED);
    if (frame)
        frame->StateRequest(modified ? 1 : 0);
    return was;
}

// A view without a frame counts as unmodified.
bool ScriptController::IsModified() const
{
    BitmapFrame* frame = view_.Frame();
    return frame && (frame->State() & CHILD_MODIFIED);
}

std::string ScriptController::Description() const
{
    return view_.Document().CurrentDescription();
}

// The text is not compared with the old one, so setting the same or an empty description marks the
// window as modified too.
void ScriptController::SetDescription(const std::string& text)
{
    view_.Document().SetDescription(text);
    view_.MarkFrameModified();
    view_.UpdateTitle();
}

ScriptInfoAnswer ScriptController::Information(int32_t item, int32_t index)
{
    return ScriptGetInfo(view_.Document(), item, index);
}

void ScriptController::RegionInfo(Arry& out)
{
    // Kept in a local variable because marked.range is passed on as a pointer and must stay valid
    // through the call.
    ImageSection marked = view_.Mouse().MarkedRegion();
    // A count of 0 in the first range means that nothing is marked; null is then passed on instead
    // of an empty region.
    const bool hasMarked = marked.range[0].count != 0;
    ScriptRegionInfo(view_.Document(), hasMarked ? marked.range : nullptr, out);
}

bool ScriptController::OpenProcessing(const std::string& name, int32_t index)
{
    ImageDocument& doc = view_.Document();
    const char* error = doc.OpenProcessingFile(name, index);
    // Null is success and a text is shown as an error. An empty text shows no box, yet the method
    // still answers false.
    if (error && *error)
        doc.Questions().Error(error, "Fehler:");
    if (!error)
        view_.Redraw(true);
    return !error;
}

// Works in three steps: fill the list from the name or from the user's choice, set the master's
// frame, then show the master. Bit 0 of flags adds to the list instead of replacing it, and bit 1
// makes the shown image a local one.
bool ScriptController::OpenImage(const std::string& name, int32_t frame, uint32_t flags)
{
    ImageDocument& doc = view_.Document();
    ImageList& list = doc.List();
    // Taken before the list is filled; afterwards the count could not tell whether there were
    // entries already.
    const bool hadEntries = list.Count() > 0;
    const bool add = (flags & 1) != 0;
    if (!name.empty() && !HasWildcard(name)) {
        // The question about saving comes just for a list of two or more entries in a modified
        // window, and refusing leaves the list as it was.
        if (list.Count() > 1 && IsModified() && !view_.AskSaveBeforeListChange())
            return false;
        if (add) {
            list.AddStrings(name.c_str(), 1);
        } else {
            list.SetFromBuffer(name.c_str(), 1);
            // A replaced list gets its first entry as master and is switched on before ListChanged
            // tells the document about it.
            doc.SetListMaster(0);
            list.Is_Active = true;
        }
        doc.ListChanged(ImageDocument::SourceNewList);
    } else if (add) {
        const std::vector<std::string> files = view_.ChooseImageFiles("Weitere Bilder auswählen (*.bmp)");
        if (files.empty())
            return false;
        list.AddPaths(files, DropIgnoreFolders);
    } else {
        // Zero or a negative answer ends the call here, so the old description stays when nothing
        // was selected.
        if (view_.SelectImages(std::string()) <= 0)
            return false;
        doc.SetDescription(std::string());
    }
    // A frame of 0 or less keeps the master's own frame index. The entry is copied, changed and
    // handed back with PutEntry, so the list takes the change through its own method.
    if (list.HasMaster() && frame > 0) {
        ImageListEntry master = *list.GetMaster();
        master.Frameindex = uint32_t(frame);
        list.PutEntry(list.Master_Index, master);
    }
    // Adding to a list that already had entries leaves the display alone. With flags 3 the call
    // therefore ends here and bit 1 has no effect.
    if (hadEntries && add)
        return true;
    if (!doc.ShowMasterImage(true))
        return false;
    // A list of one entry is switched off before the image becomes local. If EnsureLocalImage
    // fails, the image has still been shown and the answer stays true.
    if (flags & 2) {
        if (doc.IsImageListActive() && list.Count() == 1)
            list.Is_Active = false;
        if (doc.EnsureLocalImage())
            doc.UseImageLocally();
    }
    return true;
}

// The new name is stored before the frame saves and stays stored when saving fails or there is no
// frame.
bool ScriptController::SaveProcessing(const std::string& newName)
{
    if (!newName.empty())
        view_.Document().Source().processingFile = newName;
    return view_.Frame() && view_.Frame()->SaveProcessing();
}

int32_t ScriptController::SaveImage(const std::string& name, const ImageSaveForm& options)
{
    return view_.Document().SaveImageRequest(name, options.values);
}

ProcessingFileName ScriptController::ProcessingFile() const
{
    const ImageDocument& doc = view_.Document();
    return ProcessingFileName{doc.Source().processingFile, doc.Source().processingFileNamed};
}

void ScriptController::SetProcessingFile(const std::string& name)
{
    view_.Document().Source().processingFile = name;
}

bool ScriptController::CopyToClipboard(uint32_t option)
{
    return view_.controllers_.clipboard.CopyByOption(option);
}

// If the document refuses the copy, the modified mark and the display stay untouched.
bool ScriptController::TakeStateFrom(ImageWindowPort& source)
{
    if (!view_.Document().CopyStateFrom(source.Document()))
        return false;
    view_.MarkFrameModified();
    view_.Redraw(true);
    return true;
}

bool ScriptController::Paste()
{
    return view_.controllers_.clipboard.PasteByMode(-1);
}

const ImageDocument& ScriptController::Document() const
{
    return view_.Document();
}

// Applies the fields one after another; each has values that leave its part unchanged. The data
// set comes first because it alone can refuse, and then nothing else has been altered.
bool ScriptController::SetView(const ImageViewChange& change)
{
    ImageDocument& doc = view_.Document();
    // The script counts from 1, so 3 shows index 2. A value of 0 is passed on as -1, while -1 and
    // below skip this step.
    if (change.dataSet - 1 >= -1 && !DataSetCommandsOf(view_).ChooseDataSetToShow(change.dataSet - 1))
        return false;
    if (change.kind >= 0 && change.kind <= 2)
        doc.View().ownParams.format = static_cast<uint16_t>((doc.View().ownParams.format & ~kFormatKindMask) | change.kind);
    // The low three bits choose the pattern, with 0 switching Bayer off. For 11 = 8 + 3 the
    // pattern is (3 - 1) & 3 = 2, stored as 2 << 5 = 0x40, and bit 3 sets correction flag 0x20.
    // Values 5 to 7 wrap round to patterns 0 to 2.
    if (change.bayer >= 0) {
        const int32_t b = change.bayer;
        uint16_t f = doc.View().ownParams.format;
        if ((b & 7) == 0) {
            f = static_cast<uint16_t>(f & ~kFormatBayer);
        } else {
            f = static_cast<uint16_t>((f & ~(kFormatBayer | kFormatPatternMask)) | kFormatBayer |
                                      ((((b & 7) - 1) & 3) << 5));
        }
        doc.View().ownParams.format = f;
        uint16_t& c = doc.View().ownParams.correctionFlags;
        // Both flags are written either way, so a bayer value of 0 also clears 0x20 and 0x40. A
        // negative value skips the whole block and keeps them.
        c = static_cast<uint16_t>((b & 8) ? (c | 0x20) : (c & ~0x20));
        c = static_cast<uint16_t>((b & 16) ? (c | 0x40) : (c & ~0x40));
        view_.Redraw(true);
    }
    // As an unsigned number a negative fit is far above 2, so one comparison rejects both ends.
    if (uint32_t(change.fit) < 3) {
        static const uint32_t kFit[3] = {VIEW_FOLLOW_IMAGE, VIEW_ZOOM_TO_WINDOW, 0};
        // Both bits are cleared before one is set, so the two modes do not stand together; fit 2
        // leaves both clear.
        view_.viewFlags_ = (view_.viewFlags_ & ~(VIEW_FOLLOW_IMAGE | VIEW_ZOOM_TO_WINDOW)) | kFit[change.fit];
        view_.UpdateScroller();
        view_.MarkFrameModified();
        view_.UpdateTitle();
    }
    if (change.zoom != 0) {
        // The low eight bits are dropped before clamping: 0x400 gives 4, and 0x100 gives 1, which
        // is raised to 2. A negative zoom turns into a huge unsigned number and ends at 0x8000.
        uint32_t z = uint32_t(change.zoom) >> 8;
        z = std::clamp<uint32_t>(z, 2, 0x8000);
        view_.ApplyZoom(int(z));
    }
    return true;
}

bool ScriptController::ShowDataSet(int32_t index)
{
    return DataSetCommandsOf(view_).ChooseDataSetToShow(index);
}

void ScriptController::TakeDataSetImage(const QuelmoData& set)
{
    // A set whose Z is not two-dimensional is no image and is passed over without a message.
    if (set.Z.Rank() != 2)
        return;
    ImageDocument& doc = view_.Document();
    Arry copy;
    // The document takes over this copy by move, so the data set keeps its own array.
    copy.AssignCopy(set.Z, ArryCopyMode::Reset);
    doc.SetLocalImage(std::move(copy), true);
    doc.UseImageLocally();
    view_.UpdateTitle();
}

int32_t ScriptController::SetData(const ImageDataChange& change)
{
    const int32_t status = ScriptSetData(view_.Document(), change.array, change.value, change.flags, change.text);
    if (status)
        view_.UpdateTitle();
    return status;
}

bool ScriptController::GetData(Arry& result, uint32_t flags, int32_t index)
{
    return ScriptGetData(view_.Document(), result, flags, index);
}

void ScriptController::NewImage(const NewImageForm& form)
{
    // The values are passed by position, so their order here must stay.
    const double record[4] = {form.width, form.height, form.fill, form.extra};
    ScriptDim(view_.Document(), record);
}

void ScriptController::SetGradation(const Arry* x, const Arry* y)
{
    ImageDocument& doc = view_.Document();
    // A curve needs both arrays. With either one missing, gradation is switched off and the stored
    // curve is left as it is.
    if (x && y) {
        doc.View().ownParams.curve.X.AssignCopy(*x, ArryCopyMode::Reset);
        doc.View().ownParams.curve.Y.AssignCopy(*y, ArryCopyMode::Reset);
        doc.View().ownParams.gradationType = kGradationCurve;
    } else {
        doc.View().ownParams.gradationType = kGradationOff;
    }
    view_.Redraw(true);
    view_.MarkFrameModified();
}

bool ScriptController::FindStars(Arry& table, const StarSearch& search)
{
    // Passed as a callback, so the set-up runs only if and when FindStars calls it.
    const auto editSettings = [this] { return view_.Aligner().AutoMatchSetup(true, 2); };
    // A result of 0 still counts as success; a negative one is a failure.
    return view_.Document().Stars().FindStars(table, search.values, editSettings) >= 0;
}

void ScriptController::AddStars(const Arry& table, const StarPainting& painting)
{
    const double params[kCmdAddStarsValues] = {painting.colours, painting.factor, painting.size};
    view_.Document().Stars().AddStars(table, params);
}

bool ScriptController::MatchStars(const CmdMatchStarsBlock& block)
{
    // The document answers 0 for success. Result and reference are dereferenced here, so the block
    // must hold both.
    return view_.Document().Stars()
               .MatchStarsToMaster(*block.result, *block.reference, block.colours, block.options, block.radius) == 0;
}

bool ScriptController::MapImage(const CmdMapImageBlock& block)
{
    return view_.Document().Stars().MapImage(*block.result, *block.transform, block.mode, block.options) == 0;
}

void ScriptController::SetRange(const CmdSetRangeRecord& record, const CmdSetRangeValues* values, const Arry* regions)
{
    const int32_t words[4] = {record.selection, record.section, record.given, record.mode};
    // The order is start and extent per axis: x, width, y, height. Without values, null is passed
    // below, so these zeros are not taken for a given range.
    double numbers[4] = {0, 0, 0, 0};
    if (values) {
        numbers[0] = values->x;
        numbers[1] = values->width;
        numbers[2] = values->y;
        numbers[3] = values->height;
    }
    const int32_t tool = ScriptSetRange(view_.Document(), words, values ? numbers : nullptr, regions,
                                        view_.Mouse().MarkedRegionForEdit().range);
    // A negative answer keeps the current mouse tool, 200 is translated to kToolMarkRegion, and
    // other numbers are used as they are.
    if (tool >= 0)
        view_.Mouse().SetMouseTool(tool == 200 ? kToolMarkRegion : tool);
    view_.viewport()->update();
}

void ScriptController::ReportError(std::exception_ptr error)
{
    view_.Document().ReportImageError(error);
}
