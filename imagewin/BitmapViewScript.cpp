// The image requests of the command language on an image window: the
// request's code chooses the document's operation, the window adds what
// only it has (its modified mark, zoom, mouse tools, clipboard, dialogs).
#include "imagewin/BitmapView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageScriptRequests.h"
#include "imagedoc/ImageSection.h"
#include "imagedoc/MouseTools.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/DataSetController.h"
#include "script/CmdImageRecords.h"
#include "script/CmdWindowRequests.h"
#include "stack/ImageList.h"

namespace {

// Answers numbered script requests through one CmdPanelRequest record. The code arrives in status,
// which is then cleared and reused for the answer; longer results go into text or through the
// caller's pointers. What argB and argC point to depends on the code alone: Ptr casts without a
// check, so each case must ask for the type that the sender stored. Most work is passed to the
// document, after which the window updates its modified mark, title or picture. OpenImageByName
// does the image list work for request 1021.
template <class T>
T* Ptr(const CmdRequestArg& a)
{
    return static_cast<T*>(a.ptr);
}

// A name with a pattern is handled like an empty one: OpenImageByName then opens a file dialog.
bool HasWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

} // namespace

// Bit 0 of flags adds to the list instead of replacing it; bit 1 takes the shown image over as the
// local one. The frame counts from 0. False means that the user cancelled or the image could not
// be shown.
bool BitmapView::OpenImageByName(const std::string& name, int32_t frame, uint32_t flags)
{
    ImageList& list = doc_.List();
    // Must be read before the list changes, because it decides below whether an added file leaves
    // the shown image alone.
    const bool hadEntries = list.Count() > 0;
    const bool add = (flags & 1) != 0;
    if (!name.empty() && !HasWildcard(name)) {
        // Asks only for a list of several images in a modified window, and before anything is
        // changed, so a refusal leaves the list as it was.
        if (list.Count() > 1 && frame_ && (frame_->State() & CHILD_MODIFIED) && !AskSaveBeforeListChange())
            return false;
        if (add) {
            list.AddStrings(name.c_str(), 1);
        } else {
            list.SetFromBuffer(name.c_str(), 1);
            doc_.SetListMaster(0);
            list.Is_Active = true;
        }
        doc_.ListChanged(ImageDocument::SourceNewList);
    } else if (add) {
        const std::vector<std::string> files = ChooseImageFiles("Weitere Bilder auswählen (*.bmp)");
        if (files.empty())
            return false;
        list.AddPaths(files, DropIgnoreFolders);
    } else {
        if (SelectImages(std::string()) <= 0)
            return false;
        doc_.SetDescription(std::string());
    }
    if (list.HasMaster() && frame > 0) {
        // The entry is changed in a copy and handed back through PutEntry. Frames 0 and -1 skip
        // this and leave the master's stored frame index as it is.
        ImageListEntry master = *list.GetMaster();
        master.Frameindex = uint32_t(frame);
        list.PutEntry(list.Master_Index, master);
    }
    // Adding to a list that had entries ends here: the shown image stays, and bit 1 of flags has
    // no effect.
    if (hadEntries && add)
        return true;
    if (!doc_.ShowMasterImage(true))
        return false;
    // A list holding just this one image is switched off, since the image becomes local; a longer
    // list stays active. UseImageLocally runs only when a local image could be provided.
    if (flags & 2) {
        if (doc_.IsImageListActive() && list.Count() == 1)
            list.Is_Active = false;
        if (doc_.EnsureLocalImage())
            doc_.UseImageLocally();
    }
    return true;
}

void BitmapView::ServeScriptRequest(CmdPanelRequest& r)
{
    // The code has to be saved before status is cleared. From here on 0 is the answer of an
    // unknown code and of a case that breaks off early.
    const int32_t code = r.status;
    r.status = 0;
    r.argA = CmdRequestArg{};
    ImageDocument& doc = doc_;
    try {
        switch (code) {
        case 1013: {
            // Read before StateRequest changes it, because the answer is the previous state.
            const bool was = frame_ && (frame_->State() & CHILD_MODIFIED);
            if (frame_)
                frame_->StateRequest(r.argB.value != 0 ? 1 : 0);
            r.status = was ? 1 : 0;
            break;
        }
        case 1014:
            // The text is the whole answer; status stays 0.
            if (auto* out = Ptr<std::string>(r.argB))
                *out = doc.CurrentDescription();
            break;
        case 1015:
            doc.SetDescription(Ptr<const char>(r.argB) ? Ptr<const char>(r.argB) : "");
            MarkFrameModified();
            UpdateTitle();
            break;
        case 1016: {
            // Three doubles: item and index come in, the numeric answer goes out in the third.
            // Fractions are cut off, so 10.9 asks for item 10.
            auto* numbers = Ptr<double>(r.argC);
            if (!numbers)
                break;
            const int32_t item = static_cast<int32_t>(std::trunc(numbers[0]));
            const int32_t index = static_cast<int32_t>(std::trunc(numbers[1]));
            if (item == 10) {
                if (auto* out = Ptr<Arry>(r.argB)) {
                    // A local copy, so its ranges are valid only during the call below. A count of
                    // 0 means nothing is marked, and null is passed instead.
                    ImageSection marked = Mouse().MarkedRegion();
                    const bool hasMarked = marked.range[0].count != 0;
                    ScriptRegionInfo(doc, hasMarked ? marked.range : nullptr, *out);
                    numbers[2] = 1;
                }
            } else {
                const ScriptInfoAnswer a = ScriptGetInfo(doc, item, index);
                if (a.isText) {
                    if (auto* out = Ptr<std::string>(r.argB))
                        *out = a.text;
                }
                // For a pure text answer the caller's third number stays untouched.
                if (!a.isText || a.numberToo)
                    numbers[2] = a.number;
            }
            r.status = 1;
            break;
        }
        case 1017: {
            const char* name = Ptr<const char>(r.argB);
            // Null means success. An empty string is a failure without a message of its own, so
            // status becomes 0 but no box appears. The script counts from 1: 1 is passed as 0, and
            // 0 as -1.
            const char* error = doc.OpenProcessingFile(name ? name : "", static_cast<int32_t>(r.argC.value) - 1);
            if (error && *error)
                doc.Questions().Error(error, "Fehler:");
            r.status = error ? 0 : 1;
            if (!error)
                Redraw(true);
            break;
        }
        case 1021: {
            // Two integers, the frame counted from 1 and the flags: frame 3 is passed as 2.
            // Without them the call uses -1 and 0.
            const auto* pair = Ptr<const int32_t>(r.argC);
            const char* name = Ptr<const char>(r.argB);
            r.status = OpenImageByName(name ? name : "", pair ? pair[0] - 1 : -1, pair ? uint32_t(pair[1]) : 0) ? 1 : 0;
            break;
        }
        case 1022:
        case 1023: {
            // Only 1023 with a non-empty name changes the processing file; it must do so before
            // the save below. Otherwise the current name is kept.
            if (code == 1023 && Ptr<const char>(r.argB) && *Ptr<const char>(r.argB))
                doc.processingFile = Ptr<const char>(r.argB);
            r.status = frame_ && frame_->SaveProcessing() ? 1 : 0;
            break;
        }
        case 1025: {
            const auto* options = Ptr<const int32_t>(r.argC);
            const char* name = Ptr<const char>(r.argB);
            // Stands in for the three option words when the script passes none.
            const int zero[3] = {0, 0, 0};
            r.status = doc.SaveImageRequest(name ? name : "", options ? options : zero);
            break;
        }
        case 1027:
            r.status = frame_ && (frame_->State() & CHILD_MODIFIED) ? 1 : 0;
            break;
        case 1028: {
            // Options up to 100 are copies to the clipboard; above, the
            // router has put the other window's view in place of its id, or
            // nothing when the id names no image window.
            if (r.argC.ptr) {
                BitmapView* target = Ptr<BitmapView>(r.argC);
                // This document is the source and the other window's the target, so it is the
                // target that gets marked and redrawn.
                r.status = target->Document().CopyStateFrom(doc) ? 1 : 0;
                if (r.status) {
                    target->MarkFrameModified();
                    target->Redraw(true);
                }
            } else if (uint32_t(r.argC.value) <= 100) {
                // The unsigned cast turns a negative option into a very large one, so it fails the
                // limit and status stays 0.
                r.status = controllers_.clipboard.CopyByOption(uint32_t(r.argC.value)) ? 1 : 0;
            }
            break;
        }
        case 1029:
            r.status = controllers_.clipboard.PasteByMode(-1) ? 1 : 0;
            break;
        case 1030: {
            // Five integers: data set, data kind, Bayer and correction bits, fit mode and zoom.
            // Each has a value or range that leaves its setting unchanged.
            const auto* v = Ptr<const int32_t>(r.argB);
            if (!v)
                break;
            // True from v[0] = 0 upwards: 0 is passed as -1, 1 as the first index 0. If the choice
            // fails, the remaining settings are not applied and status stays 0.
            if (v[0] - 1 >= -1) {
                if (!DataSetCommandsOf(*this).ChooseDataSetToShow(v[0] - 1))
                    break;
            }
            if (v[1] >= 0 && v[1] <= 2)
                doc.ownParams.format = static_cast<uint16_t>((doc.ownParams.format & ~kFormatKindMask) | v[1]);
            // The low three bits are 0 for no Bayer data, or the pattern plus 1; bits 8 and 16
            // switch two correction flags. For 11, 11 & 7 is 3, so pattern 2 is stored as 0x40;
            // bit 8 sets flag 0x20 and the missing bit 16 clears flag 0x40.
            if (v[2] >= 0) {
                uint16_t f = doc.ownParams.format;
                if ((v[2] & 7) == 0) {
                    f = static_cast<uint16_t>(f & ~kFormatBayer);
                } else {
                    f = static_cast<uint16_t>((f & ~(kFormatBayer | kFormatPatternMask)) | kFormatBayer |
                                              ((((v[2] & 7) - 1) & 3) << 5));
                }
                doc.ownParams.format = f;
                uint16_t& c = doc.ownParams.correctionFlags;
                c = static_cast<uint16_t>((v[2] & 8) ? (c | 0x20) : (c & ~0x20));
                c = static_cast<uint16_t>((v[2] & 16) ? (c | 0x40) : (c & ~0x40));
                Redraw(true);
            }
            r.status = 1;
            // The unsigned comparison rejects negative values too. Both fit bits are cleared
            // before one is set, so they do not end up set together here; mode 2 leaves both off.
            if (uint32_t(v[3]) < 3) {
                static const uint32_t kFit[3] = {VIEW_FOLLOW_IMAGE, VIEW_ZOOM_TO_WINDOW, 0};
                viewFlags_ = (viewFlags_ & ~(VIEW_FOLLOW_IMAGE | VIEW_ZOOM_TO_WINDOW)) | kFit[v[3]];
                UpdateScroller();
                MarkFrameModified();
                UpdateTitle();
            }
            if (v[4] != 0) {
                // The zoom is in the bits above the low eight, in units of 1/256: 65536 gives 256,
                // which is scale 1. The limits 2 and 0x8000 stand for 1/128 and 128 times.
                uint32_t z = uint32_t(v[4]) >> 8;
                z = std::clamp<uint32_t>(z, 2, 0x8000);
                ApplyZoom(int(z));
            }
            break;
        }
        case 1031:
            r.text = doc.processingFile;
            r.status = doc.processingFileNamed ? 1 : 0;
            break;
        case 1032:
            doc.processingFile = Ptr<const char>(r.argB) ? Ptr<const char>(r.argB) : "";
            r.status = 1;
            break;
        case 1033: {
            // ~index shows that data set; an index copies its image as the
            // local image (the answer stays 0).
            if (r.argC.value < 0) {
                // The complement lets index 0 be sent as a negative number: -1 means 0 and -3
                // means 2.
                r.status = DataSetCommandsOf(*this).ChooseDataSetToShow(int32_t(~r.argC.value)) ? 1 : 0;
            } else if (const auto* set = Ptr<const QuelmoData>(r.argB); set && set->Z.Rank() == 2) {
                Arry copy;
                // The data set keeps its own array; the document receives the copy by move.
                copy.AssignCopy(set->Z, ArryCopyMode::Reset);
                doc.SetLocalImage(std::move(copy), true);
                doc.UseImageLocally();
                UpdateTitle();
            }
            break;
        }
        case 1034: {
            const auto* record = Ptr<const SetDataRecord>(r.argC);
            const uint32_t flags = record ? record->flags : 0;
            // This bit tells whether argB points to a number or to an array. Exactly one of the
            // two arguments below gets the pointer, the other is null.
            const bool isValue = (flags & 0x10000) != 0;
            r.status = ScriptSetData(doc, isValue ? nullptr : Ptr<const Arry>(r.argB),
                                     isValue ? Ptr<const double>(r.argB) : nullptr, flags,
                                     record ? record->text : nullptr);
            if (r.status)
                UpdateTitle();
            break;
        }
        case 1035: {
            const auto* pair = Ptr<const int32_t>(r.argC);
            auto* out = Ptr<Arry>(r.argB);
            // The pointers are tested first, so ScriptGetData runs only with both present;
            // otherwise the answer is 0.
            r.status = out && pair && ScriptGetData(doc, *out, uint32_t(pair[0]), pair[1]) ? 1 : 0;
            break;
        }
        case 1037:
            if (const auto* record = Ptr<const double>(r.argB))
                ScriptDim(doc, record);
            break;
        case 1038: {
            const auto* x = Ptr<const Arry>(r.argB);
            const auto* y = Ptr<const Arry>(r.argC);
            // Both axes are needed. If either is missing, the gradation is switched off and the
            // stored curve is left as it was.
            if (x && y) {
                doc.ownParams.curve.X.AssignCopy(*x, ArryCopyMode::Reset);
                doc.ownParams.curve.Y.AssignCopy(*y, ArryCopyMode::Reset);
                doc.ownParams.gradationType = kGradationCurve;
            } else {
                doc.ownParams.gradationType = kGradationOff;
            }
            Redraw(true);
            MarkFrameModified();
            r.status = 1;
            break;
        }
        case 1039: {
            auto* table = Ptr<Arry>(r.argB);
            const auto* params = Ptr<const double>(r.argC);
            if (table && params)
                r.status = doc.FindStars(*table, params, [this] { return Aligner().AutoMatchSetup(true, 2); }) >= 0;
            // The star search reports success with a value of 0 or more, stored here as 1. The
            // lambda gives the document access to the window's aligner setup.
            break;
        }
        case 1040: {
            const auto* table = Ptr<const Arry>(r.argB);
            const auto* params = Ptr<const double>(r.argC);
            if (table && params)
                doc.AddStars(*table, params);
            r.status = 1;
            break;
        }
        case 1041: {
            // Reference and result are required. Here, as in 1042, only a return of exactly 0 is
            // success, unlike the star search above.
            const auto* block = Ptr<const CmdMatchStarsBlock>(r.argC);
            if (block && block->reference && block->result)
                r.status = doc.MatchStarsToMaster(*block->result, *block->reference, block->colours, block->options,
                                                  block->radius) == 0;
            break;
        }
        case 1042: {
            const auto* block = Ptr<const CmdMapImageBlock>(r.argC);
            if (block && block->result && block->transform)
                r.status = doc.MapImage(*block->result, *block->transform, block->mode, block->options) == 0;
            break;
        }
        case 1044: {
            const auto* words = Ptr<const int32_t>(r.argB);
            if (!words)
                break;
            // -2 in the second word says that argC holds an array of regions; otherwise it is read
            // as doubles. Only the matching pointer is passed on.
            const bool regions = words[1] == -2;
            const int32_t tool = ScriptSetRange(doc, words, regions ? nullptr : Ptr<const double>(r.argC),
                                                regions ? Ptr<const Arry>(r.argC) : nullptr,
                                                Mouse().MarkedRegionForEdit().range);
            // A negative result keeps the current mouse tool, and 200 is translated to the region
            // marking tool. The repaint follows in both cases.
            if (tool >= 0)
                Mouse().SetMouseTool(tool == 200 ? kToolMarkRegion : tool);
            viewport()->update();
            break;
        }
        default:
            break;
        }
    } catch (...) {
        // Overrides a success that a case may have stored before it failed. Changes already made
        // to the document or window are not undone.
        r.status = 0;
        doc.ReportImageError(std::current_exception());
    }
}
