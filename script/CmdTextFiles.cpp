// Reading parts of text files and saving texts (see CmdTextFiles.h).
#include "script/CmdTextFiles.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>
#include <vector>

#include "base/TextEncoding.h"
#include "data/DataFile.h"
#include "data/FileIo.h"
#include "data/FileNames.h"
#include "data/FileReplacement.h"
#include "data/XFileData.h"

namespace {

const char kNotFound[] = "Datei nicht gefunden!";
const char kTextReadFailed[] = "Fehler beim Lesen der Datei!";

// Skips n lines from the stream's position (a line ends with LF, CR LF or a
// lone CR); false when the end of the file came first.
bool SkipLines(std::istream& in, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i) {
        int c = in.get();
        if (c == EOF)
            return false;
        while (c != EOF && c != '\n' && c != '\r')
            c = in.get();
        if (c == '\r' && in.peek() == '\n')
            in.get();
    }
    return true;
}

}  // namespace

int32_t CmdReadTextPart(const std::string& path, int subCode, int32_t first, int32_t count, std::string& text,
                        std::string* error)
{
    // Only regular files: opening a FIFO would wait for its writer.
    std::ifstream in;
    if (IsRegularFile(path.c_str()))
        in.open(path, std::ios::binary);
    if (!in.is_open() || !in) {
        *error = kNotFound;
        return -1;
    }
    in.seekg(0, std::ios::end);
    const int64_t size = static_cast<int64_t>(in.tellg());
    in.seekg(0);
    int64_t start = 0;
    int64_t length = 0;
    if (subCode == 1) {
        start = first < 0 ? 0 : first;
        const int64_t left = size > start ? size - start : 0;
        length = count < 0 ? left : std::min<int64_t>(count, left);
    } else if (first < 1 || SkipLines(in, static_cast<uint64_t>(first))) {
        in.clear();
        start = static_cast<int64_t>(in.tellg());
        SkipLines(in, static_cast<uint32_t>(count));
        in.clear();
        length = static_cast<int64_t>(in.tellg()) - start;
    }
    text.clear();
    if (length < 1)
        return 0;
    if (length > INT32_MAX) {
        *error = kTextReadFailed;
        return -1;
    }
    std::vector<char> bytes(static_cast<size_t>(length));
    in.clear();
    in.seekg(start);
    in.read(bytes.data(), length);
    const std::streamsize got = in.gcount();
    if (got < 1) {
        *error = kTextReadFailed;
        return -1;
    }
    text = DecodeFileText(std::string_view(bytes.data(), static_cast<size_t>(got)));
    return static_cast<int32_t>(got);
}

bool CmdSaveTextFile(const std::string& path, const std::string& text, std::string* error)
{
    FileReplacement replacement;
    int fd = -1;
    if (replacement.Begin(path.c_str(), &fd) != 0) {
        *error = "Fehler beim Schreiben der Datei";
        return false;
    }
    if (WriteHandleCode(fd, text.data(), static_cast<uint32_t>(text.size())) != 0) {
        replacement.Abort(fd);
        *error = "Fehler beim Schreiben der Datei";
        return false;
    }
    if (replacement.Commit(fd) != 0) {
        *error = "Fehler beim Schreiben der Datei";
        return false;
    }
    return true;
}

int32_t CmdSaveTextThrough(XFileData& data, const std::string& proposed, const std::string& text, int saveMode)
{
    static const char kWriteFailed[] = "Fehler beim Schreiben der Datei";
    // Save mode 0 and 3 up: ask between appending and overwriting when the
    // file exists; 1: overwrite; 2: append to a file that exists.
    static const uint32_t kActions[] = {3, 1, 4};
    const uint32_t action = saveMode >= 0 && saveMode < 3 ? kActions[saveMode] : 3;
    const uint32_t oldKind = data.GetKind();
    data.SetFileKind(XFileData::kBinary);
    if (!proposed.empty()) {
        // A plain name stands as it is: no dialog.
        if (IsPlainFileName(proposed.c_str()))
            data.SetDisplayName(proposed.c_str());
        else
            data.SetName(proposed.c_str(), 0);
    }
    std::unique_ptr<DataFile> file;
    int32_t result = 0;
    if (data.OpenInto(file, action | XFileData::kOpenNow, "Text-Datei speichern (*.txt)") && file) {
        bool failed = false;
        for (size_t done = 0; done < text.size() && !failed;) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(text.size() - done, size_t(1) << 30));
            failed = file->WriteChecked(text.data() + done, n) != nullptr;
            done += n;
        }
        // A file that replaces another takes its place only when whole.
        const char* closeError = file->Close(!failed);
        if (failed || closeError)
            data.ShowError(kWriteFailed);
        else
            result = 1;
    }
    data.SetFileKind(oldKind);
    return result;
}
