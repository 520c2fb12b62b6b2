// Copying or moving files into one folder as a stepped job, one block of
// one file per step, so that the progress dialog can pause and cancel it.
// A move within one file system is a rename; otherwise, and for every copy,
// the file is written to a temporary file in the target folder, flushed to
// disk and renamed to its name, and only then is a moved source deleted. A
// cancelled or failed file leaves its source whole and no partial target;
// an existing target is only replaced when the question allows it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/SteppedJob.h"

class FileTransferJob : public SteppedJob {
public:
    // Asked when the target exists: true replaces it.
    using ReplaceQuestion = std::function<bool(const std::string& target)>;

    FileTransferJob(std::vector<std::string> sources, std::string targetDir, bool move, ReplaceQuestion replace);
    ~FileTransferJob() override;

    StepResult Step() override;

    // Bytes copied per step.
    void SetBlockSize(uint32_t bytes) { block_ = bytes; }
    // Makes every rename of a move fail as between two file systems.
    void ForceCrossDevice(bool on) { forceCrossDevice_ = on; }

    // After the run: the sources that reached the target (moved ones are
    // gone from their place), and whether a file failed.
    const std::vector<std::string>& Done() const { return done_; }
    bool AnyFailed() const { return failed_; }
    std::string TargetOf(const std::string& source) const;

protected:
    void OnPrepare() override;
    void OnFinish(int endCode) override;

private:
    // Starts file next_; false when it was settled without copying.
    bool StartFile();
    // Ends the file being copied: renamed into place (and the source
    // deleted when moving) when whole, else the temporary file removed.
    void EndFile(bool whole);
    void DropTemporary();

    std::vector<std::string> sources_;
    std::string targetDir_;
    bool move_;
    ReplaceQuestion replace_;
    uint32_t block_ = 8u << 20;
    bool forceCrossDevice_ = false;

    size_t next_ = 0;
    int in_ = -1;
    int out_ = -1;
    std::string temp_;
    std::vector<std::string> done_;
    bool failed_ = false;
};
