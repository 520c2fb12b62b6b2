// Text files read as sheets, piece by piece and decoded (see
// TextSheetSource.h).
#include "spreadsheet/TextSheetSource.h"

#include "spreadsheet/TextSheetLayout.h"
#include "spreadsheet/TextSheetReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Bounds one read, not the piece handed out: 1 MiB of UTF-16 is 524,288 units, and at three UTF-8
// bytes each they decode to about 1.5 MiB.
constexpr size_t kPieceBytes = 1 << 20;

// write may take only part of the text, so the loop goes on from done until all of it is out. An
// interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
// spinning.
bool WriteWhole(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

// Appends code as one to four UTF-8 bytes: the lead byte carries the top bits, each later byte six
// more. U+20AC takes three: E2, 82, AC.
void Utf16Decoder::Put(uint32_t code, std::string& out)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Input may be cut anywhere, even inside a unit or a surrogate pair: odd_ keeps a lone first byte
// (-1 for none) and high_ a waiting high surrogate (0 for none) until the next call.
void Utf16Decoder::Feed(const char* data, size_t size, std::string& out)
{
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (odd_ < 0) {
            odd_ = byte;
            continue;
        }
        const uint32_t unit = bigEndian_ ? (uint32_t(odd_) << 8 | byte) : (uint32_t(byte) << 8 | uint32_t(odd_));
        odd_ = -1;
        if (high_ != 0) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // Each half gives ten bits: D83D and DE00 make 0x10000 + 0xF400 + 0x200 = U+1F600.
                Put(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00), out);
                high_ = 0;
                continue;
            }
            // The waiting high surrogate has no partner and becomes U+FFFD; the current unit is
            // still handled below, and may itself be a high surrogate.
            Put(0xFFFD, out);
            high_ = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            high_ = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            Put(0xFFFD, out);
        else
            Put(unit, out);
    }
}

// Input that ends inside a character leaves one U+FFFD, even when both a high surrogate and an odd
// byte are pending.
void Utf16Decoder::Finish(std::string& out)
{
    if (high_ != 0 || odd_ >= 0)
        Put(0xFFFD, out);
    high_ = 0;
    odd_ = -1;
}

// 1 for a little-endian mark (FF FE), 2 for a big-endian one (FE FF), 0 for neither or for fewer
// than two bytes.
int Utf16MarkAt(const char* data, size_t size)
{
    if (size < 2)
        return 0;
    const auto a = static_cast<unsigned char>(data[0]);
    const auto b = static_cast<unsigned char>(data[1]);
    return a == 0xFF && b == 0xFE ? 1 : a == 0xFE && b == 0xFF ? 2 : 0;
}

TextSheetSource::TextSheetSource(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
        size_ = uint64_t(st.st_size);
}

TextSheetSource::~TextSheetSource()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// False means that nothing more comes, and piece is then empty. A read error ends the text just as
// the end of the file does, so a caller tells them apart by comparing BytesRead with Size.
bool TextSheetSource::Next(std::string& piece)
{
    piece.clear();
    if (fd_ < 0 || finished_)
        return false;
    // A read can decode to nothing yet, such as the mark alone or half a unit; reading on keeps an
    // empty piece from being returned as text.
    while (piece.empty()) {
        buffer_.resize(kPieceBytes);
        ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            finished_ = true;
            // The decoder's leftover may still make a last piece; the call after it stops at
            // finished_.
            if (mark_ > 0)
                decoder_.Finish(piece);
            return !piece.empty();
        }
        read_ += uint64_t(n);
        size_t skip = 0;
        // Only the first read is searched for a mark, while mark_ is negative. The mark itself is
        // not decoded; without one, bytes pass unchanged.
        if (mark_ < 0) {
            mark_ = Utf16MarkAt(buffer_.data(), size_t(n));
            decoder_ = Utf16Decoder(mark_ == 2);
            skip = mark_ > 0 ? 2 : 0;
        }
        if (mark_ > 0)
            decoder_.Feed(buffer_.data() + skip, size_t(n) - skip, piece);
        else
            piece.assign(buffer_.data(), size_t(n));
    }
    return true;
}

namespace {

// The bytes of a text file as the office is handed them (see
// WriteTextSheetCopy), piece by piece: a field waits until its end, unless
// it is too long to be a number.
class CopyText {
public:
    explicit CopyText(const TextSheetLayout& layout) : layout_(layout) {}

    void Feed(const std::string& piece, std::string& out)
    {
        for (const char c : piece) {
            // lineStart_ stays true here, so the whole run of leading blanks is dropped, also
            // across pieces.
            if (lineStart_ && layout_.trimLeadingBlanks && (c == ' ' || c == '\t'))
                continue;
            lineStart_ = false;
            const bool newline = c == '\n' || c == '\r';
            if (c == '"') {
                // A doubled quote inside a quoted field toggles twice and so leaves the state as
                // it was. Separators and newlines within quotes don't end the field.
                quoted_ = !quoted_;
            } else if (!quoted_ && (newline || Separates(c))) {
                EndField(out);
                lineStart_ = newline;
                out += c;
                continue;
            }
            if (passing_) {
                out += c;
            } else {
                field_ += c;
                // At the 513th byte the held text goes out and the rest of the field follows
                // directly, which bounds the memory an unclosed quote can take.
                if (field_.size() > kFieldHeld) {
                    out += field_;
                    field_.clear();
                    passing_ = true;
                }
            }
        }
    }

    void Finish(std::string& out) { EndField(out); }

private:
    // Longer fields are no numbers.
    static constexpr size_t kFieldHeld = 512;

    bool Separates(char c) const
    {
        return layout_.separator == ' ' ? c == ' ' || c == '\t' : c == layout_.separator;
    }

    void EndField(std::string& out)
    {
        if (!passing_ && layout_.plainNumbers)
            Plain(field_);
        if (!passing_)
            out += field_;
        field_.clear();
        passing_ = false;
    }

    // The number in the field, between blanks and perhaps in quotes,
    // written plainly; quoted fields stay as they are where they are texts.
    void Plain(std::string& field) const
    {
        size_t b = field.find_first_not_of(" \t");
        if (b == std::string::npos)
            return;
        size_t e = field.find_last_not_of(" \t") + 1;
        if (e - b >= 2 && field[b] == '"' && field[e - 1] == '"') {
            if (layout_.quotedAsText)
                return;
            ++b;
            --e;
            // The closing quote now stands at e, so a hit before it is an inner quote and the
            // field is left alone.
            if (field.find('"', b) < e)
                return;
            while (b < e && (field[b] == ' ' || field[b] == '\t'))
                ++b;
            while (e > b && (field[e - 1] == ' ' || field[e - 1] == '\t'))
                --e;
        }
        std::string plain;
        // Only the number is replaced; quotes and blanks around it stay. With a decimal comma,
        // "1.234,50" in quotes becomes "1234,50" in quotes.
        if (e > b && TextSheetNumberWritten(field.data() + b, e - b, layout_.decimal, &plain, nullptr))
            field.replace(b, e - b, plain);
    }

    // Held by reference: the layout must outlive this object.
    const TextSheetLayout& layout_;
    std::string field_;
    bool lineStart_ = true;
    bool quoted_ = false;
    bool passing_ = false;
};

}  // namespace

bool WriteTrimmedTextSheetCopy(const std::string& path, const std::string& copy)
{
    TextSheetLayout layout;
    layout.trimLeadingBlanks = true;
    return WriteTextSheetCopy(path, copy, layout);
}

bool WriteTextSheetCopy(const std::string& path, const std::string& copy, const TextSheetLayout& layout)
{
    TextSheetSource source(path);
    if (!source.IsOpen())
        return false;
    // O_EXCL makes an existing copy a failure instead of overwriting it; mode 0600 keeps the text
    // to its owner.
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    CopyText text(layout);
    std::string piece;
    std::string out;
    while (ok && source.Next(piece)) {
        out.clear();
        text.Feed(piece, out);
        ok = WriteWhole(fd, out);
    }
    out.clear();
    // The last field has no separator or newline after it when the file ends without one, and is
    // still held until here.
    text.Finish(out);
    ok = ok && WriteWhole(fd, out);
    // Catches a read that failed midway, and a file whose length changed during copying.
    ok = ok && source.BytesRead() == source.Size();
    // The call stands before ok so that it runs after a failure too; the same order below makes
    // sure fd is closed.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

TextSheetCopy::~TextSheetCopy()
{
    Remove();
}

void TextSheetCopy::Remove()
{
    // The folder is this object's own, made by mkdtemp: whatever the
    // office left in it goes with it.
    if (!folder_.empty()) {
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // matters as the destructor comes through here.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    folder_.clear();
    path_.clear();
}

bool TextSheetCopy::Make(const std::string& path, const TextSheetLayout& layout)
{
    // An earlier copy goes first, so the object owns at most one folder.
    Remove();
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty())
        base = "/tmp";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> name(base.begin(), base.end());
    const std::string pattern = "/orvanex-text-XXXXXX";
    name.insert(name.end(), pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        return false;
    // Set before the copy is written, so that Remove can delete the folder and a partial copy if
    // writing fails.
    folder_ = name.data();
    path_ = folder_ + "/" + std::filesystem::path(path).filename().string();
    if (!WriteTextSheetCopy(path, path_, layout)) {
        Remove();
        return false;
    }
    return true;
}
