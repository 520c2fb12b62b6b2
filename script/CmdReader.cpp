// Reading the lines of command files and texts (see CmdReader.h).
#include "script/CmdReader.h"

#include <cerrno>

#include "data/FileIo.h"

namespace {

// Shared by all readers in the process, but compared with the position only when the source is a
// file; a negative value switches the fault off.
int64_t g_faultAt = -1;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

}  // namespace

CmdReader::~CmdReader()
{
    if (file_)
        std::fclose(file_);
}

std::unique_ptr<CmdReader> CmdReader::OpenFile(const std::string& path)
{
    // Opening a FIFO would wait for its writer: only files and folders
    // (whose first read fails) are opened.
    if (IsSpecialFile(path.c_str()))
        return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::unique_ptr<CmdReader> reader(new CmdReader);
    reader->file_ = file;
    return reader;
}

std::unique_ptr<CmdReader> CmdReader::FromText(const std::string& text)
{
    std::unique_ptr<CmdReader> reader(new CmdReader);
    reader->text_ = text;
    return reader;
}

void CmdReader::SetReadFaultAt(int64_t offset)
{
    g_faultAt = offset;
}

// At the end or on a failure position_ stays where it is. A failure is sticky: after one -2,
// further calls give -2 until SeekTo clears failed_.
int CmdReader::Get()
{
    if (failed_)
        return -2;
    if (!file_) {
        if (position_ >= static_cast<int64_t>(text_.size()))
            return -1;
        // The cast keeps bytes from 128 up out of the negative range, which is reserved for -1 and
        // -2; byte 0xFF comes back as 255.
        return static_cast<unsigned char>(text_[static_cast<size_t>(position_++)]);
    }
    if (g_faultAt >= 0 && position_ >= g_faultAt) {
        failed_ = true;
        return -2;
    }
    const int c = std::fgetc(file_);
    if (c == EOF) {
        if (std::ferror(file_)) {
            failed_ = true;
            return -2;
        }
        return -1;
    }
    ++position_;
    return c;
}

// Undoes the one step Get made, both in the stream and in position_. On -1 or -2 nothing was
// consumed, so there is nothing to undo.
int CmdReader::Peek()
{
    const int c = Get();
    if (c < 0)
        return c;
    if (file_)
        std::ungetc(c, file_);
    --position_;
    return c;
}

int64_t CmdReader::Tell() const
{
    return position_;
}

void CmdReader::SeekTo(int64_t offset)
{
    failed_ = false;
    if (offset < 0)
        offset = 0;
    // A text offset is cut to the text size, while a file may be positioned past its end, where
    // the next Get reports the end. If fseek fails, position_ keeps its old value.
    if (file_) {
        std::clearerr(file_);
        if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
            failed_ = true;
            return;
        }
    } else if (offset > static_cast<int64_t>(text_.size())) {
        offset = static_cast<int64_t>(text_.size());
    }
    position_ = offset;
}

// Appends to line without clearing it, so the limit covers a whole joined line. Once the line is
// full, the unread rest of the source line becomes the next line.
CmdReader::Status CmdReader::ReadPhysical(std::string& line)
{
    bool any = false;
    while (static_cast<int32_t>(line.size()) < kMaxLine) {
        const int c = Get();
        if (c == -2)
            return Status::Failed;
        if (c == -1)
            return any ? Status::Line : Status::End;
        any = true;
        if (c == '\n' || c == '\r') {
            // CR LF and LF CR are one line end.
            const int next = Peek();
            if (next == -2)
                return Status::Failed;
            // Two equal characters are two line ends, so in LF LF the second is left to form an
            // empty line.
            if ((next == '\n' || next == '\r') && next != c)
                Get();
            return Status::Line;
        }
        // Either byte ends the line and is consumed without being stored.
        if (c == 0 || c == 26)
            return Status::Line;
        line.push_back(static_cast<char>(c));
    }
    return Status::Line;
}

CmdReader::Status CmdReader::ReadLine(std::string& line)
{
    line.clear();
    lineStart_ = Tell();
    bool first = true;
    for (;;) {
        const Status status = ReadPhysical(line);
        if (status == Status::Failed)
            return status;
        // Trimming comes before the backslash test, so a backslash followed by blanks still joins
        // lines.
        while (!line.empty() && IsBlank(line.back()))
            line.pop_back();
        // Only the first pass may report End; if the source ends after a continuation, the text
        // gathered so far is still returned as a line.
        if (status == Status::End && first && line.empty())
            return Status::End;
        first = false;
        if (line.empty() || line.back() != '\\' || !CmdLineContinues(line))
            return Status::Line;
        // Distance from the line start to the next source line. For AB, backslash, LF it is 4: the
        // backslash goes, AB is padded to 4 characters and the next text lands at offset 4. With
        // CR LF it would be 5. At the length limit the backslash stays in the line.
        const int64_t next = Tell() - lineStart_;
        if (next >= kMaxLine || status == Status::End)
            return Status::Line;
        // The joined line keeps every character at its offset in the source.
        line.pop_back();
        line.resize(static_cast<size_t>(next), ' ');
    }
}

// The line must not be empty and must end in the backslash, as its last index is taken as the
// backslash's place.
bool CmdLineContinues(const std::string& line)
{
    const size_t backslash = line.size() - 1;
    const size_t comment = backslash >= 2 ? line.rfind("//", backslash - 2) : std::string::npos;
    if (comment == std::string::npos)
        return true;
    const size_t quote = line.find('"');
    if (quote == std::string::npos || quote > comment)
        return false;
    const size_t later = line.find('"', comment + 2);
    return later != std::string::npos && later < backslash;
}
