// The reading of one text file by its import settings as a stepped job:
// the column layouts read a block of lines per step, so that a progress
// dialog shows the position and can stop; the other layouts read in one
// step. The arrays read are handed over only when the whole file was read,
// so that a cancel or an error leaves no half table anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/SteppedJob.h"
#include "data/TextColumnReader.h"
#include "data/TextImportSettings.h"
#include "data/d2DSet.h"

class AsciiFile;

class TextImportJob : public SteppedJob {
public:
    // Lines read per step of the column layouts.
    static constexpr uint32_t kLinesPerStep = 20000;
    // The progress range: the position in the file in thousandths.
    static constexpr int kProgressRange = 1000;

    // The reader must outlive the job; the settings are copied.
    TextImportJob(AsciiFile& reader, const TextImportSettings& settings, TextImportUi* ui);

    StepResult Step() override;

    // The column layouts read this many Y (or Z) columns, and the triples
    // are ordered into a grid only for one column (ImportTextData).
    // With multiSet the columns stay in Columns() and no grid is made.
    void SetOrdinateCount(int32_t n, bool multiSet)
    {
        ordinates_ = n < 1 ? 1 : n;
        multiSet_ = multiSet;
    }
    // After a finished run of a column layout: X, then the Y columns (or
    // X, Y, then the Z columns); empty arrays for columns without data.
    std::vector<Arry>& Columns() { return columnArrays_; }

    // After a finished run: the arrays read (those the layout writes).
    d2DSet& Result() { return result_; }
    // Which of X, Y, Z (bits 1, 2, 4) the layout writes.
    uint32_t Written() const { return written_; }
    bool Succeeded() const { return succeeded_; }
    const std::string& Error() const { return error_; }
    // Lines the free arrangement completed.
    uint32_t FreeLines() const { return freeLines_; }
    // Moves the arrays read into the set (only those the layout writes).
    void StoreInto(d2DSet& set);

protected:
    void OnPrepare() override;
    void OnFinish(int endCode) override;

private:
    StepResult ReadWhole();
    StepResult Position();

    AsciiFile& reader_;
    TextImportSettings settings_;
    TextImportUi* ui_;
    TextColumnReader columns_;
    d2DSet result_;
    int32_t ordinates_ = 1;
    bool multiSet_ = false;
    std::vector<Arry> columnArrays_;
    uint32_t written_ = 0;
    bool succeeded_ = false;
    uint32_t freeLines_ = 0;
    int64_t length_ = 0;
    std::string error_;
};
