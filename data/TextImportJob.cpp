// TextImportJob: one text file read by its settings, step by step, and
// ImportTextData, which runs the dialog and the job until the file is read.
#include "data/TextImportJob.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/ProgressInfo.h"
#include "data/AsciiFile.h"
#include "data/DataFileError.h"
#include "data/XFileData.h"

namespace {

// Carries one text import from the settings to the caller's set. Preparation configures and
// rewinds the reader, skips the comment lines and begins the column reader if the layout needs it.
// Each step then reads either one block of lines or, for the other layouts, the rest of the file
// at once. A non-empty error text is what makes a run fail, wherever it was set. Arrays gather in
// a private result, and a bit mask of the layout decides which of them are swapped into the
// caller's set after success. The outer loop builds a new job per attempt.
uint32_t WrittenArrays(int32_t layout)
{
    switch (layout) {
    case TextRows:
    case TextColumns:
        return 3;
    case TextMatrix:
        return 4;
    case TextFree:
        return 2;
    default:
        // The XY matrix and both triple layouts fill all three arrays: 1 + 2 + 4 = 7.
        return 7;
    }
}

}  // namespace

TextImportJob::TextImportJob(AsciiFile& reader, const TextImportSettings& settings, TextImportUi* ui)
    : reader_(reader), settings_(settings), ui_(ui)
{
}

void TextImportJob::OnPrepare()
{
    result_.ClearArrays();
    succeeded_ = false;
    error_.clear();
    freeLines_ = 0;
    written_ = WrittenArrays(settings_.layout);
    // The decimal character and placeholder must reach the reader before the first number is
    // parsed; the rewind and the skipping of comment lines come before the column reader begins,
    // which starts at the current position.
    ApplyTextSettings(reader_, settings_);
    (void)reader_.SeekTo(0);
    length_ = reader_.Length();
    (void)reader_.SkipLines(settings_.CommentCount());
    if (progress_)
        progress_->SetRange(0, kProgressRange);
    columnArrays_.clear();
    if (settings_.layout == TextColumns) {
        // An error from beginning is only stored here; the next Step reports it as a failure.
        error_ = columns_.BeginColumns(reader_, settings_.x, settings_.y, ordinates_, ui_);
        // One array for X plus one per ordinate, so 3 ordinates need 4 arrays; triples need one
        // more for Y.
        columnArrays_.resize(size_t(1 + ordinates_));
    } else if (settings_.layout == TextTripleColumns) {
        error_ = columns_.BeginTriples(reader_, settings_.x, settings_.y, settings_.z, ordinates_, ui_);
        columnArrays_.resize(size_t(2 + ordinates_));
    }
}

StepResult TextImportJob::Position()
{
    if (length_ <= 0)
        return 1;
    // Position 12500 of 50000 gives 250. Position 20 gives 0 by integer division and is raised to
    // 1, so progress is never returned as less than 1.
    const int64_t at = std::clamp<int64_t>(reader_.SeekBy(0), 0, length_);
    return static_cast<StepResult>(std::max<int64_t>(1, at * kProgressRange / length_));
}

StepResult TextImportJob::ReadWhole()
{
    d2DSet& s = result_;
    switch (settings_.layout) {
    case TextRows:
        error_ = TextImportSettings::ReadTwoRows(reader_, settings_.x, settings_.y, s, ui_);
        break;
    case TextMatrixXY:
    case TextMatrix:
        error_ = TextImportSettings::ReadMatrix(&settings_, reader_, settings_.x, s,
                                                settings_.layout == TextMatrixXY, ui_);
        break;
    case TextTripleRows: {
        Arry* arrays[3] = {&s.X, &s.Y, &s.Z};
        error_ = TextImportSettings::ReadThreeRows(reader_, settings_.x, settings_.y, settings_.z, arrays, ui_);
        // MakeGrid returns null on success, otherwise the error text; it runs only on rows that
        // were read completely.
        if (error_.empty())
            if (const char* grid = s.MakeGrid())
                error_ = grid;
        break;
    }
    case TextFree:
        error_ = TextImportSettings::ReadFree(reader_, settings_.x, s, &freeLines_);
        // No error together with a line count of 0 is reported as too many points, but the run
        // still finishes as a success.
        if (error_.empty() && freeLines_ == 0 && ui_)
            ui_->ShowMessage(TooManyPointsText(), TextImportErrorCaption());
        break;
    // The column layouts do not get here, since Step sends them to the column reader; this catches
    // layout values outside the enumeration.
    default:
        error_ = "Das gewählte Dateiformat kann hier nicht verarbeitet werden!";
        break;
    }
    return error_.empty() ? StepFinished : StepFailed;
}

StepResult TextImportJob::Step()
{
    // A driver that did not prepare the run gets it prepared here, never a
    // reader that was not set up.
    if (!Prepared())
        Prepare();
    // Covers an error left by preparation, before the column reader is stepped.
    if (!error_.empty())
        return StepFailed;
    if (settings_.layout != TextColumns && settings_.layout != TextTripleColumns)
        return ReadWhole();
    switch (columns_.Step(kLinesPerStep)) {
    case TextColumnReader::More:
        return Position();
    case TextColumnReader::Failed:
        error_ = columns_.Error();
        return StepFailed;
    case TextColumnReader::Done:
        break;
    }
    // The pointers follow the order of columnArrays_, X first, which is the order TakeArrays
    // fills.
    std::vector<Arry*> arrays;
    for (Arry& a : columnArrays_)
        arrays.push_back(&a);
    columns_.TakeArrays(arrays.data());
    if (multiSet_)
        return StepFinished;
    // Indexes 0 and 1 exist because the ordinate count is at least 1; the triple layout has sized
    // the vector for index 2 as well.
    result_.X.Swap(columnArrays_[0]);
    result_.Y.Swap(columnArrays_[1]);
    if (settings_.layout == TextTripleColumns)
        result_.Z.Swap(columnArrays_[2]);
    if (settings_.layout == TextTripleColumns)
        if (const char* grid = result_.MakeGrid()) {
            error_ = grid;
            return StepFailed;
        }
    return StepFinished;
}

void TextImportJob::OnFinish(int endCode)
{
    // Both conditions count: a cancelled run may have no error text, and its end code alone tells
    // that it did not finish.
    succeeded_ = endCode == StepFinished && error_.empty();
    if (!succeeded_) {
        result_.ClearArrays();  // nothing of a cancelled or failed read stays
        columnArrays_.clear();
    }
}

void TextImportJob::StoreInto(d2DSet& set)
{
    // Swapping avoids copying the numbers. Arrays outside the mask stay as they were: the free
    // arrangement (mask 2) replaces Y and leaves X and Z alone. The old arrays of the set land in
    // result_ and are cleared at the end, so a second call has nothing left to hand over.
    if (written_ & 1)
        set.X.Swap(result_.X);
    if (written_ & 2)
        set.Y.Swap(result_.Y);
    if (written_ & 4) {
        set.Z.Swap(result_.Z);
        set.twoD = set.Z.IsEmpty() ? 1 : 0;
    }
    result_.ClearArrays();
}

bool ImportTextData(AsciiFile& reader, d2DSet& set, TextImportSettings& settings, TextImportUi* ui,
                    std::string* error)
{
    for (;;) {
        if (!settings.RunDialog(true, ui))
            return false;
        // The job copies the settings, so each round needs a new one to see what the dialog
        // changed.
        TextImportJob job(reader, settings, ui);
        if (ui)
            ui->SetBusy(true);
        int end = StepFailed;
        // An exception ends the import at once, even where a dialog exists, whereas an error text
        // from the job leads to another round.
        try {
            end = RunJobLoop(job);
        } catch (const AnyError& e) {
            job.Finish(StepFailed);
            if (ui)
                ui->SetBusy(false);
            if (error)
                *error = ExceptionFileMessage(e);
            return false;
        }
        if (ui)
            ui->SetBusy(false);
        if (end == StepFinished && job.Succeeded()) {
            job.StoreInto(set);
            return true;
        }
        // No success and no error text means that the run was stopped from outside.
        const std::string text = job.Error().empty() ? "Import abgebrochen!" : job.Error();
        // Without a dialog the same error would come back for ever.
        if ((settings.flags & TextImportSettings::kNoDialog) || !ui) {
            if (error)
                *error = text;
            return false;
        }
        const char* name = settings.owner ? settings.owner->GetName() : "";
        ui->FileError(name, text.c_str(), TextImportErrorCaption());
        (void)reader.SeekTo(0);
    }
}
