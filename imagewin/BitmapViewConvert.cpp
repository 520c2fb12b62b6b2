// The image window's convert command: the options dialog (shown again after
// a refused combination), the convert job's set-up (frames, calibration,
// scale, Bayer output, section), the target type and folder, and the
// modeless dialog that runs the job.
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"

#include <exception>
#include <memory>

#include "data/XFileData.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ConvertCommand.h"
#include "imagedoc/ConvertJob.h"
#include "imagedoc/ImageFileChoice.h"
#include "imagedoc/StackPassDecisions.h"
#include "imagedoc/StackResultText.h"
#include "imagedoc/StackSetup.h"
#include "imagewin/CnvProgressDialog.h"
#include "imagewin/ConvertDialog.h"
#include "platform/PWindow.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "stack/StackOptions.h"
#include "ui/MessageBoxes.h"

// Does nothing on an empty list. ConvertImages relies on this check, since without a master it
// takes list entry 0 for the target's name.
void BitmapView::CmConvertImages(int, int, QObject*)
{
    if (doc_.List().Count() == 0)
        return;
    ConvertImages();
}

// Works in three stages: the options are settled first, then the job is set up from them, and last
// the target is chosen and the job is handed to its dialog. A return before the hand-over starts
// no conversion, but options stored by then stay in the remembered record.
void BitmapView::ConvertImages()
{
    ImageList& list = doc_.List();
    ConvertWindowState window;
    window.sectionActive = doc_.Sections().HasActiveSubField();
    window.rawDataImage = doc_.IsRawDataImage();
    const uint16_t format = doc_.EffectiveFormat();
    window.bayerMosaic = (format & 0x10) != 0;

    ConvertOptionsRecord& record = RememberedDialogs().convert;
    ConvertDialogValues values;
    PrepareConvertDialog(list, doc_.View().ownParams, window, doc_.View().jpegQuality, record, values);
    bool asBayer = false;
    double s = 1.0;
    // A refused scale brings the dialog back with the record and values of the last round, as
    // PrepareConvertDialog is not run again. Only an accepted combination or a result other than 1
    // ends the loop.
    for (;;) {
        if (RunConvertDialog(this, record, values) != 1)
            return;
        StoreConvertDialog(record, values, list, doc_.View().jpegQuality);
        s = StackScaleFactor(list.StackScaling);
        // The remembered tick alone is not enough: for an image without a Bayer mosaic, a tick
        // kept from an earlier one has no effect.
        asBayer = window.bayerMosaic && (record.checked & ConvertOptSaveAsBayer);
        const char* refused = CheckConvertScale(window.bayerMosaic, asBayer, s);
        if (!refused)
            break;
        ErrorBoxCaption(this, refused, ConvertJob::kScaleRefusedCaption);
    }

    // The unique_ptr owns the job until the dialog takes it, so the returns further down delete
    // it.
    auto job = std::make_unique<ConvertJob>(list, doc_.View().ownParams);
    ResetMasterEntry(doc_);
    job->SetReference(StackReferenceEntry(doc_), !doc_.LocalImage().IsEmpty());
    job->jpegQuality = static_cast<uint16_t>(doc_.View().jpegQuality);
    job->BuildFrameList();
    const bool negative = ConvertAllowsNegative(doc_.View().ownParams, window.rawDataImage, list.ZeroOffset);
    doc_.SetupCorrIter(job->calibration, negative ? 1 : 0);
    job->SetScale(s, asBayer);

    if (list.StackOptions & ConvertOptSection) {
        const Arry* image = doc_.GetImageArray();
        if (!image || image->Rank() != 2) {
            ErrorBox(this, kConvertNoImageText);
            return;
        }
        const uint32_t w = static_cast<uint32_t>(image->GetDimSize(0));
        const uint32_t h = static_cast<uint32_t>(image->GetDimSize(1));
        const SubFieldRange* active = doc_.Sections().GetActiveSubField();
        // An active section of the window comes before the section stored first in the list.
        SubFieldRange section[2] = {active ? active[0] : list.Sections[0][0],
                                    active ? active[1] : list.Sections[0][1]};
        ClipConvertSection(section, w, h);
        // The section is clipped before the pattern test, so that the test sees the rows really
        // used. The question comes up only for Bayer output, and any answer but Yes leaves the
        // section as it is.
        if (asBayer && SectionChangesBayerPattern(section, h) &&
            AppPrompts().MessageBox(this, kConvertPatternQuestion, kConvertCaption, MB_YESNO | MB_ICONQUESTION) ==
                IDYES)
            KeepBayerPattern(section, h);
        job->SetSection(w, h, section);
    }

    XFileData target;
    target.SetOwner(&controllers_.saver.FileQuestions());
    const int32_t named = list.HasMaster() ? list.Master_Index : 0;
    target.SetName(list.Name(named).c_str(), XFileData::kSetEmpty);
    target.SetFileNamePart(kConvertTargetName);
    // Only the folder and the type count: the name is never written, so
    // there is nothing to ask about an existing file of that name.
    const int kind = ChooseConversionFileType(target, 1, kConvertTargetCaption);
    if (kind == 0)
        return;
    job->targetKind = kind;
    job->target = target.GetName();

    QWidget* main = AppMainWindow();
    // The job's ownership passes to the dialog here, and the local pointer is empty from then on.
    auto* dialog = new CnvProgressDialog(main ? main : this, job.release(), true);
    dialog->ShowModeless();
}
