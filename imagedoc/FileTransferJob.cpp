// Copying and moving files as a stepped job (see FileTransferJob.h).
#include "imagedoc/FileTransferJob.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ProgressInfo.h"
#include "data/FileIo.h"

namespace {

// Accepts both kinds of slash, so "a\b/c.fit" gives "c.fit"; a path without one is returned whole.
std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// lstat does not follow links, so a link whose target is gone still counts as existing and is not
// replaced without the question.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

FileTransferJob::FileTransferJob(std::vector<std::string> sources, std::string targetDir, bool move,
                                 ReplaceQuestion replace)
    : sources_(std::move(sources)), targetDir_(std::move(targetDir)), move_(move), replace_(std::move(replace))
{
    // TargetOf adds its own slash. A lone "/" is kept, as the root folder would otherwise become
    // an empty string.
    while (targetDir_.size() > 1 && (targetDir_.back() == '/' || targetDir_.back() == '\\'))
        targetDir_.pop_back();
}

FileTransferJob::~FileTransferJob()
{
    DropTemporary();
}

std::string FileTransferJob::TargetOf(const std::string& source) const
{
    return targetDir_ + "/" + NameOf(source);
}

void FileTransferJob::OnPrepare()
{
    DropTemporary();
    next_ = 0;
    done_.clear();
    failed_ = false;
    // Step reports next_ + 1: with 3 files the values run from 1 to 4, hence the range of one more
    // than the file count.
    if (progress_)
        progress_->SetRange(0, static_cast<int>(sources_.size()) + 1);
}

void FileTransferJob::OnFinish(int)
{
    // A file cut off by a cancel leaves nothing behind.
    DropTemporary();
}

void FileTransferJob::DropTemporary()
{
    // The value -1 and an empty name mean nothing is held, which makes repeated calls harmless.
    // EndFile relies on this when it clears temp_ after the rename, so that the finished target is
    // not deleted.
    if (in_ >= 0)
        ::close(in_);
    if (out_ >= 0)
        ::close(out_);
    in_ = out_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

bool FileTransferJob::StartFile()
{
    const std::string& source = sources_[next_];
    const std::string target = TargetOf(source);
    // Without a question function an existing target is kept. A file skipped here is neither
    // listed as done nor counted as failed.
    if (Exists(target) && !(replace_ && replace_(target))) {
        ++next_;
        return false;
    }
    if (move_ && !forceCrossDevice_) {
        if (::rename(source.c_str(), target.c_str()) == 0) {
            done_.push_back(source);
            ++next_;
            return false;
        }
        // Only EXDEV, a target on another file system, leads on to copying; any other rename error
        // settles the file as failed.
        if (errno != EXDEV) {
            failed_ = true;
            ++next_;
            return false;
        }
    }
    in_ = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    // The temporary file lies in the target folder so that the final rename stays within one file
    // system. mkstemp writes the real name over the X's in pattern.
    std::string pattern = targetDir_ + "/." + NameOf(source) + ".XXXXXX";
    out_ = in_ >= 0 ? ::mkstemp(pattern.data()) : -1;
    if (out_ < 0) {
        failed_ = true;
        DropTemporary();
        ++next_;
        return false;
    }
    // Set only once mkstemp has succeeded, so DropTemporary never unlinks a name this job did not
    // create.
    temp_ = pattern;
    // The copy keeps the source's permissions.
    struct stat st;
    // mkstemp creates the file for its owner alone. If the mode cannot be read or set, the copy
    // still goes on.
    if (::fstat(in_, &st) == 0)
        ::fchmod(out_, st.st_mode & 07777);
    return true;
}

void FileTransferJob::EndFile(bool whole)
{
    const std::string& source = sources_[next_];
    ++next_;
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (whole && ::fsync(out_) != 0)
        whole = false;
    if (whole) {
        ::close(out_);
        // Cleared at once, so that a failed rename does not make DropTemporary close the same
        // descriptor again.
        out_ = -1;
        whole = ::rename(temp_.c_str(), TargetOf(source).c_str()) == 0;
        if (whole)
            temp_.clear();
    }
    if (!whole) {
        failed_ = true;
        DropTemporary();
        return;
    }
    ::close(in_);
    in_ = -1;
    // The source goes only now that its copy is whole in its place.
    if (move_ && ::unlink(source.c_str()) != 0)
        failed_ = true;
    // Reached even when the source could not be deleted: the file then counts as done and
    // AnyFailed is true as well.
    done_.push_back(source);
}

StepResult FileTransferJob::Step()
{
    // An open in_ means a file is in progress. Otherwise files settled by skipping, renaming or
    // failing are passed in one go until one needs copying.
    if (in_ < 0) {
        while (next_ < sources_.size() && !StartFile()) {
        }
        if (next_ >= sources_.size())
            return StepFinished;
    }
    std::vector<char> buffer(block_);
    const ssize_t got = ::read(in_, buffer.data(), buffer.size());
    if (got < 0) {
        EndFile(false);
    } else if (got == 0) {
        // The end of a file takes a step of its own. An empty source arrives here on its first
        // read and gives an empty target.
        EndFile(true);
    } else if (WriteHandleCode(out_, buffer.data(), static_cast<uint32_t>(got)) != 0) {
        EndFile(false);
    }
    return static_cast<StepResult>(next_ + 1);
}
