// DataFile: open modes, checked reads and writes over a POSIX handle, safe
// replacement of existing files, compression settings.
#include "data/DataFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "data/FileNames.h"
#include "data/FileReplacement.h"

namespace {

int32_t g_compressionLevel = 1;
uint32_t g_compressionLimit = 1024;
DataFile::CloseFailureReporter g_closeFailureReporter = nullptr;

bool IsRegularOrMissing(const char* path)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return true;
    return S_ISREG(st.st_mode);
}

}  // namespace

DataFile::DataFile() = default;

DataFile::~DataFile()
{
    // A derived class has finished and closed its own file in its destructor;
    // what is left here gets the base class's (empty) finish.
    CloseOnDestruction();
}

DataFile::CloseFailureReporter DataFile::SetCloseFailureReporter(CloseFailureReporter reporter)
{
    CloseFailureReporter previous = g_closeFailureReporter;
    g_closeFailureReporter = reporter;
    return previous;
}

void DataFile::ReportLostFailure(const char* text) const
{
    if (!text)
        return;
    if (g_closeFailureReporter)
        g_closeFailureReporter(path_, text);
    else
        std::fprintf(stderr, "%s : %s\n", path_.c_str(), text);
}

void DataFile::CloseOnDestruction()
{
    // A destructor cannot hand a failure to its caller: the reporter tells
    // the user that the file is not whole.
    if (IsOpen())
        ReportLostFailure(Close(modified_ != 0));
}

bool DataFile::IsOpen() const
{
    return handle_ > 0;
}

int64_t DataFile::SeekTo(uint32_t offset)
{
    if (handle_ <= 0)
        return -1;
    return ::lseek(handle_, static_cast<off_t>(offset), SEEK_SET);
}

int64_t DataFile::SeekBy(int32_t distance)
{
    if (handle_ <= 0)
        return -1;
    return ::lseek(handle_, static_cast<off_t>(distance), SEEK_CUR);
}

int64_t DataFile::Length()
{
    struct stat st;
    if (handle_ <= 0 || ::fstat(handle_, &st) != 0)
        return -1;
    return st.st_size;
}

int32_t DataFile::WriteCode(const void* bytes, uint32_t count)
{
    if (handle_ <= 0)
        return EBADF;
    int32_t code = WriteHandleCode(handle_, bytes, count);
    NoteWriteError(code);
    return code;
}

const char* DataFile::WriteChecked(const void* bytes, uint32_t count)
{
    return DataFileErrorText(WriteCode(bytes, count));
}

int32_t DataFile::ReadCode(void* buffer, uint32_t count)
{
    if (handle_ <= 0)
        return EBADF;
    return ReadHandleCode(handle_, buffer, count);
}

const char* DataFile::ReadChecked(void* buffer, uint32_t count)
{
    return DataFileErrorText(ReadCode(buffer, count));
}

bool DataFile::ShouldCompress(uint32_t count) const
{
    return count >= g_compressionLimit && g_compressionLevel != 0;
}

const char* DataFile::Close(bool finish)
{
    if (handle_ <= 0)
        return nullptr;
    int32_t code = finish ? Finish() : 0;
    if (code == 0 && finish)
        code = writeError_;
    if (replacement_) {
        // Only a whole file replaces the old one: no write failed, and a file
        // that a writer marked as needing its finish got it.
        if (code == 0 && writeError_ == 0 && (finish || !modified_))
            code = replacement_->Commit(handle_);
        else
            replacement_->Abort(handle_);
        replacement_.reset();
    } else {
        ::close(handle_);
    }
    handle_ = 0;
    return DataFileErrorText(code);
}

int32_t DataFile::Finish()
{
    return 0;
}

void DataFile::NoteWriteError(int32_t code)
{
    if (code != 0 && writeError_ == 0)
        writeError_ = code;
}

const char* DataFile::CloseCurrent()
{
    const char* error = IsOpen() ? Close(modified_ != 0) : nullptr;
    modified_ = 0;
    writeError_ = 0;
    return error;
}

const char* DataFile::OpenRead(const char* path, uint8_t readWrite)
{
    if (const char* error = CloseCurrent())
        return error;
    int fd = -1;
    const char* error = OpenFileHandle(path, readWrite, &fd);
    if (error)
        return error;
    handle_ = fd;
    path_ = path ? path : "";
    return nullptr;
}

const char* DataFile::OpenWrite(const char* path, int32_t mode)
{
    // The old file's failure is reported before the probe below closes it.
    if (const char* error = CloseCurrent())
        return error;
    // A FIFO or device exists without being opened for the probe (a FIFO
    // would wait for its writer); it is written in place.
    const bool special = path && IsSpecialFile(path);
    bool exists = special || OpenRead(path, 0) == nullptr;
    if (exists) {
        if (IsOpen())
            (void)Close(false);  // only probed
        if (!IsDeviceName(FileNamePart(path))) {
            if (mode == 0)
                return DataFileErrorText(DFE_TargetExists);
            if (special)
                return OpenCreate(path, mode);
            if (mode == 2 || mode == 3) {
                const char* error = OpenRead(path, 1);
                if (!error && ::lseek(handle_, 0, SEEK_END) < 0) {
                    int32_t code = FileErrorCode(errno);
                    (void)Close(false);
                    error = DataFileErrorText(code);
                }
                return error;
            }
        }
    } else if (mode == 3) {
        return DataFileErrorText(ENOENT);
    }
    return OpenCreate(path, mode);
}

// Creates the file, or replaces a regular one through a temporary file.
const char* DataFile::OpenCreate(const char* path, int32_t mode)
{
    bool device = IsDeviceName(FileNamePart(path));
    if (!device && mode != 0 && mode != 2 && IsRegularOrMissing(path)) {
        auto replacement = std::make_unique<FileReplacement>();
        int fd = -1;
        int32_t code = replacement->Begin(path, &fd);
        if (code != 0)
            return DataFileErrorText(code);
        handle_ = fd;
        path_ = path;
        replacement_ = std::move(replacement);
        return nullptr;
    }
    // A new file (mode 0 must not take over one that appeared meanwhile), a
    // device, or a special file that is written in place.
    int flags = O_RDWR | O_CREAT | O_CLOEXEC;
    if (mode == 0 && !device)
        flags |= O_EXCL;
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd <= 0)
        return DataFileErrorText(FileErrorCode(errno));
    handle_ = fd;
    path_ = path;
    return nullptr;
}

int32_t DataFile::KeepBackup(const char* backupPath)
{
    if (!replacement_ || !backupPath)
        return ENOENT;
    return replacement_->KeepBackup(backupPath);
}

const char* DataFile::Attach(int32_t handle)
{
    if (const char* error = CloseCurrent())
        return error;
    if (handle <= 0)
        return DataFileErrorText(ENOENT);
    handle_ = handle;
    path_.clear();
    (void)SeekTo(0);  // a pipe cannot seek: reading starts where it stands
    return nullptr;
}

const char* DataFile::Detach()
{
    int32_t code = 0;
    if (IsOpen() && modified_)
        code = Finish();
    if (replacement_) {
        // The caller keeps the handle; nothing replaces the target.
        replacement_.reset();
    }
    handle_ = 0;
    return DataFileErrorText(code);
}

const char* DataFile::HandOver(DataFile& target)
{
    if (&target == this)
        return nullptr;
    const char* error = target.CloseCurrent();
    target.handle_ = handle_;
    target.modified_ = modified_;
    target.writeError_ = writeError_;
    target.path_ = path_;
    target.replacement_ = std::move(replacement_);
    handle_ = 0;
    writeError_ = 0;
    return error;
}

int32_t DataFile::SetCompressionLevel(int32_t level)
{
    int32_t previous = g_compressionLevel;
    g_compressionLevel = level < -1 ? -1 : (level > 9 ? 9 : level);
    return previous;
}

uint32_t DataFile::SetCompressionLimit(uint32_t bytes)
{
    uint32_t previous = g_compressionLimit;
    g_compressionLimit = bytes;
    return previous;
}

int32_t DataFile::CompressionLevel()
{
    return g_compressionLevel;
}

uint32_t DataFile::CompressionLimit()
{
    return g_compressionLimit;
}
