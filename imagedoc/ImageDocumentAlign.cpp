// The image document's side of an alignment run: each frame the job opens
// is matched to the master's stars, rated in the job's log and stored into
// its entry of the document's own list, found again by name, frame index and
// order number since the list may be edited while the job runs.
#include "imagedoc/ImageDocument.h"

#include "align/MatchToMaster.h"
#include "align/StarReports.h"
#include "image/ColourPlaneIter.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "imagedoc/ImageQuestions.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntryTrans.h"

namespace {

constexpr const char* kNoImageText = "Enthält kein Bild!";
constexpr const char* kAmbiguousCaption = "Fehler beim Ausrichten von:";
constexpr const char* kAmbiguousText =
    ":\n\nDieser Eintrag befindet sich nicht mehr an seiner ursprünglichen Position und ist zudem mehrfach "
    "vorhanden, so dass er nicht mehr eindeutig identifiziert werden kann!\n\nAusrichtungsdaten in den ersten "
    "gefunden Eintrag übernehmen?";

} // namespace

int ImageDocument::AlignFrame(AlignJob& job)
{
    // A grey frame's stars are found in its samples, not in packed pixels.
    const std::optional<PlaneSource> frame = PlaneSource::OfFrame(job.Frame());
    if (!frame) {
        job.log += kNoImageText;
        return AlignGoOn;
    }
    const ImageListEntry jobEntry = job.list->GetEntry(job.index);
    const std::string name = job.list->Name(job.index);

    // The result takes the job's template, else keeps the entry's own
    // distortion correction, else has none.
    const bool withTemplate = job.distortionTemplate.Rank() == 2;
    if (withTemplate)
        job.settings.result.trans.FromDistortionTemplate(job.distortionTemplate);
    else
        job.settings.result.trans.CopyDistortion(jobEntry.Trans, true);

    // The match runs beside the search for the next frame's stars.
    std::string message;
    const int32_t formatWord = GetImageDataFormat(job.params, jobEntry.Format);
    StarList* found = nullptr;
    int rc = 1;
    if (UseMasterSection(job.settings, job.masterStars, message) > 0) {
        int32_t count = 0;
        StarList& stars = job.FindStars(*frame, formatWord, count);
        if (count <= 0) {
            SetNoStarsMessage(message);
        } else {
            found = &stars;
            job.MatchBeside([&] { rc = stars.MatchToMaster(job.masterStars, job.settings, message); });
        }
    }
    const bool matched = AppendMatchReport(job.log, job.settings, rc == 0 ? nullptr : message.c_str());

    bool allKeys = true;
    int32_t p = List().FindEntry(jobEntry, name, 0, 0x4 | 0x8);
    if (p < 0) {
        allKeys = false;
        p = List().FindEntry(jobEntry, name, 0, 0x4);
    }
    if (p < 0)
        return AlignGoOn;
    ImageListEntry entry = List().GetEntry(p);
    if (!matched || rc != 0) {
        // A frame that failed still gets the template it was meant to have.
        if (allKeys && (withTemplate || (alignment_.matchSettings.flags & MatchFlagUnselectBad))) {
            if (withTemplate)
                entry.Trans.FromDistortionTemplate(job.distortionTemplate);
            if (alignment_.matchSettings.flags & MatchFlagUnselectBad)
                entry.Select &= static_cast<uint16_t>(~ImageListEntry::kMarked);
            List().PutEntry(p, entry);
        }
        return AlignGoOn;
    }
    if (!allKeys && List().FindEntry(jobEntry, name, p + 1, 0x4) >= 0) {
        const ImageQuestions::Answer a = questions_.Ask(name + kAmbiguousText, kAmbiguousCaption, ImageQuestions::YesNo);
        if (a == ImageQuestions::No)
            return AlignGoOn;
        if (a != ImageQuestions::Yes)
            return AlignStop;
    }
    StoreMatchResult(*found, entry, job.settings, entry.Select, entry.Mismatch);
    List().PutEntry(p, entry);
    AppendSelectMark(job.log, entry.IsMarked());
    found->AppendShapeText(job.log, false);
    Redraw(false);
    return AlignGoOn;
}

void ImageDocument::TakeMasterStars(const ImageListEntry& master, const std::string& name)
{
    int32_t p = List().FindEntry(master, name, 0, 0x4 | 0x8);
    if (p < 0)
        p = List().FindEntry(master, name, 0, 0x4);
    if (p < 0)
        return;
    ImageListEntry entry = List().GetEntry(p);
    entry.Nsub = master.Nsub;
    entry.N = master.N;
    entry.FWHM = master.FWHM;
    entry.Ex = master.Ex;
    entry.phi = master.phi;
    entry.Chi2 = master.Chi2;
    entry.Drift = master.Drift;
    List().PutEntry(p, entry);
}

void ImageDocument::ShowAlignResult(const std::string& text)
{
    if (observer_)
        observer_->AlignResultReady(text);
}

void ImageDocument::TakeAlignedEntry(const ImageListEntry& aligned, const std::string& name)
{
    int32_t p = List().FindEntry(aligned, name, 0, 0x4 | 0x8);
    if (p < 0)
        p = List().FindEntry(aligned, name, 0, 0x4);
    if (p < 0)
        return;
    ImageListEntry e = List().GetEntry(p);
    if (e.Mismatch != 0 || !e.IsIdentity())
        return;
    e.X = aligned.X;
    e.Y = aligned.Y;
    e.Angle = aligned.Angle;
    e.Scaling = aligned.Scaling;
    e.Trans = aligned.Trans;
    e.Mismatch = aligned.Mismatch;
    e.Nsub = aligned.Nsub;
    e.N = aligned.N;
    e.FWHM = aligned.FWHM;
    e.Ex = aligned.Ex;
    e.phi = aligned.phi;
    e.Chi2 = aligned.Chi2;
    e.Drift = aligned.Drift;
    e.Format = aligned.Format;
    e.Reserved = aligned.Reserved;
    // The mark follows the rating; the matched flag is only ever added.
    e.Select = static_cast<uint16_t>((e.Select & ~ImageListEntry::kMarked) | (aligned.Select & ImageListEntry::kMarked) |
                                     (aligned.Select & ImageListEntry::kMatched));
    List().PutEntry(p, e);
    Redraw(false);
}
