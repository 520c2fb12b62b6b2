// The convert job (see ConvertJob.h).
#include "imagedoc/ConvertJob.h"

#include "base/ProgressInfo.h"
#include "calib/DebayerIter.h"
#include "data/UnknownFile.h"
#include "image/ImageFileType.h"
#include "imagedoc/ConvertCommand.h"
#include "imagedoc/JobQuestions.h"
#include "stack/StackOptions.h"

#include <cstdio>
#include <unistd.h>

std::string ConvertOutputName(const std::string& target, const std::string& frameName, uint32_t frameIndex)
{
    const size_t targetSlash = target.find_last_of("/\\");
    const std::string dir = targetSlash == std::string::npos ? "" : target.substr(0, targetSlash + 1);
    const std::string targetFile = targetSlash == std::string::npos ? target : target.substr(targetSlash + 1);
    const size_t targetDot = targetFile.rfind('.');
    const std::string ext = targetDot == std::string::npos ? "" : targetFile.substr(targetDot);

    const size_t slash = frameName.find_last_of("/\\");
    std::string stem = slash == std::string::npos ? frameName : frameName.substr(slash + 1);
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.erase(dot);
    if (frameIndex != 0) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%04u", frameIndex);
        stem += suffix;
    }
    return dir + stem + ext;
}

const char* CheckConvertScale(bool bayerMosaic, bool saveAsBayer, double scale)
{
    return bayerMosaic && saveAsBayer && scale != 1.0 ? ConvertJob::kScaleRefusedText : nullptr;
}

ConvertJob::ConvertJob(ImageList& source, const ImageViewParams& view) : ListFrameJob(source, view)
{
    accumulator.InitDebayer(&view, false);
}

void ConvertJob::SetScale(double s, bool asBayer)
{
    scale = s;
    const uint32_t o = Options();
    accumulator.interpolation = (o & StackOptNoInterpolation) ? -1 : (o & StackOptLimitInterpolation) ? 1 : 0;
    if (s <= 0.51)
        accumulator.debayer.sizeMode = -1;
    accumulator.scale = s;
    saveAsBayer = asBayer;
    if (asBayer) {
        accumulator.debayer.SetPassThrough(false);
        accumulator.debayer.SetBayerInput(true);
    }
}

void ConvertJob::SetSection(uint32_t w, uint32_t h, const SubFieldRange section[2])
{
    SubFieldRange s[2] = {section[0], section[1]};
    ClipConvertSection(s, w, h);
    accumulator.SetSizeSection(w, h, static_cast<int32_t>(s[0].start), static_cast<int32_t>(s[1].start), s[0].count,
                               s[1].count, scale);
    // Output cell (0, 0) lies on the section's Bayer cell.
    accumulator.debayer.SetCellOrigin(s);
    sectionSet = true;
}

void ConvertJob::OnPrepare()
{
    const int32_t n = CountFrames();
    if (progress_)
        progress_->SetCountText(kProgressTemplate, n);
    converted_ = 0;
    Rewind();
}

bool ConvertJob::ReadFrame(const ImageListEntry& entry, const std::string& name)
{
    calibration.SetRawCorrection(reader);
    metadata_.Free();
    reader.infoText = &metadata_;
    // A mosaic to be interpolated is read row by row where its file allows
    // (a PNG not interlaced, a JPEG), never held whole.
    const DebayerIter& bayer = accumulator.debayer;
    const bool rows = entry.Frameindex == 0 && !(bayer.flags & DebayerIter::kPassThrough) && bayer.sizeMode > 0;
    if (rows ? !reader.OpenStreamed(name.c_str(), FileKindUnknown)
             : !reader.Open(name.c_str(), static_cast<int32_t>(entry.Frameindex), true, FileKindUnknown))
        return false;
    // A streamed frame's size is only its header's claim: its rows are read
    // through once (one row held, the decode finished) before anything is
    // made that size, so a damaged file is refused at its first bad row.
    if (reader.StreamsRows() && reader.height > 0 && !reader.MakeRowAvailable(uint32_t(reader.height - 1)))
        return false;
    if (!sectionSet) {
        const bool streamed = reader.StreamsRows();
        accumulator.SetSize(streamed ? uint32_t(reader.width) : reader.Columns(),
                            streamed ? uint32_t(reader.height) : reader.Rows(), scale);
    }
    accumulator.Clear(false);
    // Each frame is written as it is: its alignment plays no part.
    ImageListEntry e = entry;
    e.ResetAlignment();
    if (accumulator.AddFrame(reader, e, &calibration, backgroundLimit, nullptr))
        reader.SetError(nullptr);
    if (reader.ErrorText()[0] != '\0')
        return false;
    accumulator.Normalize(list->ZeroOffset, 1.0);
    return true;
}

std::string ConvertJob::WriteFrame(const std::string& outName, const ImageListEntry& entry)
{
    // Never replace a file: the user deletes it first.
    if (access(outName.c_str(), F_OK) == 0)
        return kExistsText;
    Arry result;
    if (accumulator.GetResult(0, 1.0, result) == 0)
        return kUnreadText;
    // A frame that names its kind may be a colour frame among mosaics: only
    // mosaics are written as Bayer images.
    const bool mosaic = (entry.Format & 0x1) ? (entry.Format & 0x2) != 0 : true;
    const bool asBayer = saveAsBayer && mosaic;
    const char* error = WriteImageFile(targetKind, outName.c_str(), result, false, jpegQuality, asBayer,
                                       metadata_.Text());
    return error ? error : "";
}

StepResult ConvertJob::Step()
{
    for (;;) {
        if (!NextFrame(false))
            return StepFinished;
        const ImageListEntry e = list->GetEntry(index);
        const std::string name = list->Name(index);
        if (!ReadFrame(e, name)) {
            const std::string text = reader.ErrorText()[0] ? reader.ErrorText() : kUnreadText;
            if (fileErrors)
                fileErrors->FileError(name, text);
            return StepPaused;
        }
        const std::string outName = ConvertOutputName(target, name, e.Frameindex);
        const std::string error = WriteFrame(outName, e);
        if (error.empty())
            return ++converted_;
        const JobQuestions::ReadChoice choice =
            questions ? questions->AskReadError(outName + " :\n\n" + error, kWriteErrorCaption)
                      : JobQuestions::ReadAbort;
        if (choice == JobQuestions::ReadAbort)
            return StepFailed;
        if (choice == JobQuestions::ReadRetry)
            --cursor;
    }
}
