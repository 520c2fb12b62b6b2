// One source of lines of a command file or text: reads physical lines of at
// most 4,001 characters, joins lines that end in a backslash (so that every
// character of a joined line keeps its byte offset from the line start) and
// can be positioned back to an offset, which the loops of the block machine
// use to run a block again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class CmdReader {
public:
    // The line buffer of the program holds 4,002 characters: at most 4,001
    // are read into one line.
    static constexpr int32_t kBufferSize = 4002;
    static constexpr int32_t kMaxLine = kBufferSize - 1;

    enum class Status { Line, End, Failed };

    ~CmdReader();
    CmdReader(const CmdReader&) = delete;
    CmdReader& operator=(const CmdReader&) = delete;

    // Null when the file cannot be opened.
    static std::unique_ptr<CmdReader> OpenFile(const std::string& path);
    // A reader over a private copy of text.
    static std::unique_ptr<CmdReader> FromText(const std::string& text);

    // The next line (trailing white space cut, continuation lines joined).
    // End: the source ended before any character of this line; Failed: the
    // source could not be read (the line is then not to be run).
    Status ReadLine(std::string& line);
    // Positions the source at offset (clearing its end and error state).
    void SeekTo(int64_t offset);
    // Offset at which the line last read began.
    int64_t LineStart() const { return lineStart_; }

    // Tests: every file read fails from its byte at offset on (-1: never).
    static void SetReadFaultAt(int64_t offset);

private:
    CmdReader() = default;
    // The next byte, -1 at the end, -2 on a read failure.
    int Get();
    // The next byte without consuming it, as Get.
    int Peek();
    int64_t Tell() const;
    // Reads characters into line until it is full, a line end, the end of
    // the source or a failure.
    Status ReadPhysical(std::string& line);

    std::FILE* file_ = nullptr;
    std::string text_;
    int64_t position_ = 0;
    int64_t lineStart_ = 0;
    bool failed_ = false;
};

// True when a line that ends in a backslash continues on the next line: the
// backslash does not stand in a "//" comment.
bool CmdLineContinues(const std::string& line);
