// A master build of the image document (see MasterCreation.h).
#include "imagedoc/MasterCreation.h"

#include "calib/MasterText.h"
#include "data/DroppedFiles.h"
#include "data/UnknownFile.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/MasterSumJob.h"
#include "stack/ImageList.h"

// With neither chosen files nor a usable list, files_ stays null and the build takes the current
// image; FromCurrentImage() tests just that.
MasterCreation::MasterCreation(ImageDocument& doc, int kind, bool add, const DroppedFiles* files)
    : doc_(doc), kind_(kind), add_(add), files_(files)
{
    MasterFrame& master = doc_.Masters().GetMaster(Record());
    existingWeight_ = add_ && master.HasImage() ? master.weight : 0.0;

    if (!files_ && doc_.IsImageListActive() && doc_.List().Count() > 0) {
        files_ = &doc_.List();
        const int32_t n = doc_.List().CountSelected(false);
        // The only marked entry being the (unmarked) master is no selection.
        const bool onlyMaster = n == 1 && doc_.List().HasMaster() &&
                                !doc_.List().GetEntry(doc_.List().Master_Index).IsMarked();
        // A selection covering the whole list counts as none: 3 of 10 entries give 3, while 0 or
        // 10 of 10 leave selection_ at -1.
        if (n > 0 && n < doc_.List().Count() && !onlyMaster)
            selection_ = n;
    }

    const uint16_t format = doc_.View().currentParams->format;
    pattern_ = (format & kFormatBayer) ? (format & kFormatPatternMask) >> 5 : -1;

    if (files_ && files_ != &doc_.List()) {
        // The first file stands for all chosen files; the kinds of the others are not looked at.
        const uint16_t fileKind = files_->Count() > 0 ? GetFileKind(files_->Name(0).c_str(), nullptr) : 0;
        if (fileKind == FileKindUnknown || fileKind == FileKindMlv)
            sourceFlags_ = 0x0F;
        else if (fileKind == FileKindTiff || fileKind == FileKindFits)
            sourceFlags_ = 0x01;
    } else {
        // The bits add up here: a deep image that is also camera raw gets 0x01 | 0x0E = 0x0F, the
        // value set above for chosen files of the first two kinds.
        if (doc_.IsDeepFileImage())
            sourceFlags_ |= 0x01;
        if (doc_.IsCameraRawImage())
            sourceFlags_ |= 0x0E;
        if (doc_.IsCameraRawFile() && (doc_.View().currentParams->rawFlags & 0x80))
            sourceFlags_ |= 0x10;
    }
}

MasterCreation::~MasterCreation() = default;

void MasterCreation::Prepare()
{
    // WeightUsable, Finish, Messages and Params dereference build_, so they must not be called
    // before this line has run.
    build_.emplace(acc_, kind_ == MasterKind::Flat ? flat.pattern : pattern_);
    acc_.topChannel = 2;
    if (kind_ == MasterKind::Dark) {
        build_->PrepareDark(dark);
    } else if (kind_ == MasterKind::HotPixel) {
        acc_.topChannel = pattern_ >= 0 ? 0 : 2;
    }
    // The count is overwritten, so a later Prepare with useSelection set does not bring it back.
    if (!useSelection)
        selection_ = -1;
    if (rawMaster && kind_ == MasterKind::Dark) {
        const ImageViewParams& p = *doc_.View().currentParams;
        AppendRawText(build_->params, p.rawFlags, p.whiteScale, p.blackOffset);
    }
}

bool MasterCreation::SumCurrentImage()
{
    const Arry* image = doc_.GetImageArray();
    // AddArray returns null on success.
    return image && acc_.AddArray(*image) == nullptr;
}

std::unique_ptr<MasterSumJob> MasterCreation::MakeSumJob(MasterSumHost* host)
{
    // Needs a list: files_ is null when FromCurrentImage() is true, and SumCurrentImage takes the
    // place of the job then.
    auto job = std::make_unique<MasterSumJob>(*files_, acc_, selection_, *doc_.View().currentParams, host);
    doc_.Masters().SetBadPixelMap(job->reader);
    // Dark frames are read without the raw dark, which is attached for flats alone and only if the
    // option asks for it.
    if (kind_ == MasterKind::Flat && flat.darkByReader)
        doc_.Masters().SetRawDark(job->reader, true);
    return job;
}

// Prepare and the summing must be done before. The weight w counts for flats and darks; the
// hot-pixel branch ignores it.
void MasterCreation::Finish(double w, BuildProgress* progress)
{
    const int r = Record();
    MasterFrame& master = doc_.Masters().GetMaster(r);
    MasterSource source;
    source.currentImage = FromCurrentImage();
    source.windowDescription = doc_.CurrentDescription();
    if (files_ && files_->Count() > 0)
        source.firstPath = files_->Name(0);

    if (kind_ == MasterKind::HotPixel) {
        if (hot.options & 0x12)
            doc_.Masters().UpdateScaledDark();
        // A hot-pixel image replaces the dark unless it is added into it.
        if (!(hot.options & 0x02) || !master.HasImage()) {
            const Arry* shape = doc_.GetImageArray();
            // Declared outside the inner block because shape may point to it until
            // PrepareDarkForAdding has run. It stands in with the summed size when the current
            // image is missing or differs in size.
            Arry blank;
            if (!shape || !acc_.MatchesSize(*shape)) {
                const int32_t ext[2] = {int32_t(acc_.Width()), int32_t(acc_.Height())};
                blank.InitN(ArryElemType::Double, 2, ext);
                shape = &blank;
            }
            doc_.Masters().PrepareDarkForAdding(shape);
        }
        // The number returned by MakeHotPixels becomes the weight, cut to an integer, instead of a
        // frame weight.
        master.weight = int32_t(build_->MakeHotPixels(master.image, hot));
        DescribeHotPixelMaster(master, source, hot, master.weight);
    } else {
        if (kind_ == MasterKind::Flat)
            build_->FinishFlat(flat, progress);
        else
            build_->FinishDark(dark, progress);
        // The post-processing above comes before the merge, and the description needs the count
        // the merge returns.
        const int32_t count = build_->Merge(master, w);
        DescribeMaster(master, source, w, count, build_->params);
    }
    // The scaled dark derives from the dark's image, which has just changed. The record is tested,
    // not the kind, so any kind with kind & 7 equal to Dark is covered.
    if (r == MasterKind::Dark)
        doc_.Masters().dark.DropScaled();

    const bool raw = rawMaster && kind_ != MasterKind::Flat;
    SetMasterRawMark(master, raw);
    ImageViewParams& params = *doc_.View().currentParams;
    if (raw) {
        if (doc_.IsCameraRawImage())
            params.rawFlags |= MasterSet::kRawDark;
    } else if (kind_ != MasterKind::Flat && (sourceFlags_ & 0x01)) {
        // A raw master leaves the bit alone if the image is not camera raw, and a non-raw one
        // clears it only with source flag 0x01.
        params.rawFlags &= uint16_t(~MasterSet::kRawDark);
    }
    // Installed last, once image, weight, description and raw mark are complete; an exception from
    // an earlier step skips it.
    doc_.Masters().InstallMaster(r, true, 1);
    doc_.MarkModified();
}
