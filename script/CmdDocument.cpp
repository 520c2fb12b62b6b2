// The run of command files and texts line by line, the statements of a line
// and their blocks, and the requests the document serves (see CmdDocument.h).
#include "script/CmdDocument.h"

#include <fstream>
#include <sstream>

#include "base/Arry.h"
#include "base/NewStr.h"
#include "base/TextEncoding.h"
#include "data/FileIo.h"
#include "script/CmdContext.h"
#include "script/CmdProcessPort.h"
#include "script/CmdRun.h"
#include "script/CmdStrings.h"
#include "script/CmdTextFiles.h"

namespace {

const char kBraceExpected[] = "\n'{' erwartet";
const char kReadFailed[] = "Fehler beim Lesen der Datei!";
// Command files and texts run from a running one nest at most this deep.
constexpr size_t kMaxNesting = 64;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Text of a statement or text line: lines that are not UTF-8 come from
// Windows and are read as Windows-1252.
std::string Decoded(const std::string& text)
{
    return IsValidUtf8(text) ? text : Cp1252ToUtf8(text);
}

std::string DirectoryOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string FileNameOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool CanOpen(const std::string& path)
{
    // A FIFO or device is found but never opened here: opening it reports.
    if (IsSpecialFile(path.c_str()))
        return true;
    std::ifstream file(path, std::ios::binary);
    return file.good();
}

}  // namespace

CmdDocument::CmdDocument(CmdWindowPort& port, CmdContext* context) : port_(port), context_(context) {}

CmdDocument::~CmdDocument() = default;

void CmdDocument::PushReader(std::unique_ptr<CmdReader> reader)
{
    if (reader_)
        suspended_.push_back(std::move(reader_));
    reader_ = std::move(reader);
}

void CmdDocument::PopReader()
{
    reader_.reset();
    if (!suspended_.empty()) {
        reader_ = std::move(suspended_.back());
        suspended_.pop_back();
    }
}

int32_t CmdDocument::RunText(const std::string& text, bool silent)
{
    if (waiting_)
        return 0;
    if (!reader_)
        tooDeep_ = false;
    PushReader(CmdReader::FromText(text));
    return RunReaders(true, silent);
}

std::string CmdDocument::Resolve(const std::string& name, bool* chosenInDialog)
{
    *chosenInDialog = false;
    const bool wildcard = name.find_first_of("*?") != std::string::npos;
    if (!name.empty() && !wildcard) {
        if (CanOpen(name))
            return name;
        if (!lastDirectory_.empty()) {
            const std::string joined = lastDirectory_ + FileNameOf(name);
            if (CanOpen(joined))
                return joined;
        }
    }
    std::string chosen = port_.ChooseCommandFile(wildcard ? std::string() : name);
    *chosenInDialog = !chosen.empty();
    return chosen;
}

bool CmdDocument::OpenCommandFile(const std::string& path)
{
    if (path.empty() || waiting_)
        return false;
    std::unique_ptr<CmdReader> reader = CmdReader::OpenFile(path);
    if (!reader) {
        port_.FileError(path, "Kann Befehlsdatei nicht öffnen!");
        return false;
    }
    lastDirectory_ = DirectoryOf(path);
    PushReader(std::move(reader));
    return true;
}

bool CmdDocument::RunFile(const std::string& name, bool silent, std::string* chosen, int32_t* result)
{
    if (result)
        *result = 0;
    if (waiting_)
        return false;
    bool inDialog = false;
    const std::string path = Resolve(name, &inDialog);
    if (path.empty())
        return false;
    if (inDialog && chosen)
        *chosen = path;
    if (!reader_)
        tooDeep_ = false;
    if (!OpenCommandFile(path))
        return inDialog;
    if (inDialog && !silent)
        port_.AddRecentCommandFile(path);
    const int32_t code = RunReaders(true, silent);
    if (result)
        *result = code;
    return inDialog;
}

bool CmdDocument::LoadCommandFile(const std::string& name, std::string& text)
{
    bool inDialog = false;
    const std::string path = Resolve(name, &inDialog);
    if (path.empty())
        return false;
    std::ifstream file;
    if (!IsSpecialFile(path.c_str()))
        file.open(path, std::ios::binary);
    std::ostringstream bytes;
    if (file.is_open() && file)
        bytes << file.rdbuf();
    if (!file.is_open() || !file || file.bad()) {
        port_.FileError(path, kReadFailed);
        return false;
    }
    text = DecodeFileText(bytes.str());
    return true;
}

bool CmdDocument::WaitWhilePaused()
{
    port_.Pump();
    while (waiting_ && !IsStopped()) {
        if (std::chrono::steady_clock::now() >= waitUntil_) {
            waiting_ = false;
            break;
        }
        port_.Pump();
    }
    waiting_ = false;
    if (!IsStopped())
        return false;
    blocks_.Reset();
    blocks_.Set(CMD_RUN_STOP, true);
    return true;
}

void CmdDocument::WriteTextLine(const std::string& line)
{
    size_t i = 1;
    while (i < line.size() && line[i] == '.') {
        Write("\n");
        ++i;
    }
    std::string text = line.substr(i);
    if (!text.empty() && text.front() == '"') {
        text.erase(0, 1);
        if (!text.empty() && text.back() == '"')
            text.pop_back();
    }
    text = Decoded(text);
    CmdConvertEscapes(text, true);
    Write(text);
}

int32_t CmdDocument::RunReaders(bool mayClose, bool silent)
{
    if (context_)
        context_->ResetChanged();
    const bool savedEcho = echo_;
    if (silent)
        echo_ = false;
    int32_t result = 0;
    std::string line;
    while (reader_ && result >= 0) {
        const CmdReader::Status status = reader_->ReadLine(line);
        if (status == CmdReader::Status::Failed) {
            // A source that cannot be read is an error, never a normal end.
            Write("\n");
            Write(kReadFailed);
            result = CMD_RUN_OTHER_ERROR;
            break;
        }
        if (status == CmdReader::Status::End) {
            PopReader();
            if (reader_) {
                if (silent)
                    echo_ = savedEcho;
                return result;
            }
            result = kCmdRunEnded;
            break;
        }
        lastLine_ = line;
        if (static_cast<int32_t>(line.size()) >= CmdReader::kMaxLine) {
            const std::string question = "Die Zeile:\n '" + line.substr(0, 50) +
                                         "...'\nenthält mehr als 4000 Zeichen und kann deshalb nicht korrekt "
                                         "ausgeführt werden!\nSoll die Ausführung trotzdem fortgesetzt werden?";
            if (!port_.AskYesNo("Zeile in Befehlsdatei zu lang:", question)) {
                result = kCmdRunEnded;
                break;
            }
        }
        if (!line.empty() && line[0] == '.') {
            if (blocks_.Has(CMD_RUN_EXECUTING))
                WriteTextLine(line);
        } else {
            result = RunStatements(line, echo_);
            if (result < 0 && result != kCmdRunEnded)
                blocks_.Reset();
            if (closeRequested_)
                break;
        }
        port_.Pump();
        if (result >= 0 && IsStopped())
            result = kCmdRunEnded;
    }
    PostViewUpdates();
    if (closeRequested_) {
        if (mayClose)
            port_.CloseAfterRun();
        if (silent)
            echo_ = savedEcho;
        return result;
    }
    while (reader_)
        PopReader();
    if (IsStopped()) {
        blocks_.Reset();
        blocks_.Set(CMD_RUN_STOP, true);
        // A stop at the nesting limit is an error, not a normal end.
        result = tooDeep_ ? CMD_RUN_OTHER_ERROR : kCmdRunEnded;
    } else if (result == kCmdRunEnded && blocks_.StackEmpty() &&
               (blocks_.Current().phase == 2 || blocks_.Current().phase == 5)) {
        blocks_.Reset();
        Write(kBraceExpected);
        result = -1;
    } else if (result == kCmdRunEnded && !blocks_.StackEmpty()) {
        blocks_.Reset();
        Write("\nUngepaartes '{'");
        result = -3;
    }
    if (result < 0 && result != kCmdRunEnded) {
        blocks_.Reset();
        blocks_.Set(CMD_RUN_STOP, true);
    }
    if (!echo_ && result != kCmdRunEnded && !lastLine_.empty())
        Write("\n in Zeile: " + lastLine_);
    if (silent && !echo_ && (result >= 0 || result == kCmdRunEnded)) {
        echo_ = savedEcho;
        return result;
    }
    Write("\n>");
    if (silent)
        echo_ = savedEcho;
    return result;
}

bool CmdDocument::CloseBlock()
{
    CmdBlockState::Level& c = blocks_.Current();
    const bool executing = blocks_.Has(CMD_RUN_EXECUTING);
    bool loop = false;
    if (c.mode == CMD_BLOCK_WHILE && c.phase == 2 && blocks_.Has(CMD_RUN_CONDITION) && executing) {
        loop = true;
    } else if (c.mode == CMD_BLOCK_LOOP && c.forEach) {
        c.forEach->WriteBack();
        loop = c.forEach->Next();
        if (!loop) {
            c.ClearLoop();
            c.mode = CMD_BLOCK_NONE;
            c.phase = 0;
        }
    } else if (c.mode == CMD_BLOCK_LOOP && c.pixels) {
        c.pixels->Store();
        loop = c.pixels->Next();
        if (loop) {
            c.pixels->Load();
        } else {
            c.ClearLoop();
            c.mode = CMD_BLOCK_NONE;
            c.phase = 0;
        }
    }
    const int64_t position = c.position;
    blocks_.Advance();
    if (loop && reader_)
        reader_->SeekTo(position);
    return loop && reader_;
}

int32_t CmdDocument::RunStatements(const std::string& line, bool echoSwitch)
{
    blocks_.Set(CMD_RUN_STOP, false);
    blocks_.Set(CMD_RUN_RUNNING, true);
    int32_t result = 0;
    bool echoed = false;
    const size_t n = line.size();
    size_t i = 0;
    while (i <= n) {
        // Leading blanks and '@' (which turns the echo of this statement off).
        bool echo = echoSwitch;
        size_t s = i;
        while (s < n && (IsSpace(line[s]) || line[s] == '@')) {
            if (line[s] == '@')
                echo = false;
            ++s;
        }
        // The statement ends at ';', '{', '}' or "//" outside quotes.
        size_t e = s;
        bool quoted = false;
        while (e < n) {
            const char c = line[e];
            if (quoted) {
                if (c == '"' && e + 1 < n && line[e + 1] == '"')
                    ++e;
                else if (c == '"')
                    quoted = false;
            } else if (c == '"') {
                quoted = true;
            } else if (c == ';' || c == '{' || c == '}' || (c == '/' && e + 1 < n && line[e + 1] == '/')) {
                break;
            }
            ++e;
        }
        const char terminator = e < n ? line[e] : '\0';
        size_t last = e;
        while (last > s && IsSpace(line[last - 1]))
            --last;
        const std::string statement = line.substr(s, last - s);
        const int32_t phase = blocks_.Current().phase;
        if (!statement.empty()) {
            if (phase == 2 || phase == 5) {
                Write(kBraceExpected);
                result = -1;
                break;
            }
            if (blocks_.Has(CMD_RUN_EXECUTING)) {
                if (echo) {
                    std::string shown = line.substr(i, last - i);
                    if (terminator == ';')
                        shown += ";";
                    else if (terminator == '/')
                        shown += line.substr(e);
                    Write(Decoded(shown));
                    echoed = true;
                }
                const std::string text = Decoded(statement);
                const int32_t code = CmdRunText(text.c_str(), context_, this, false);
                if (code < 0) {
                    result = code;
                    break;
                }
                if (IsStopped() || !reader_) {
                    result = kCmdRunEnded;
                    break;
                }
                CmdBlockState::Level& c = blocks_.Current();
                if (c.phase == 1 && (c.mode == CMD_BLOCK_DO || c.mode == CMD_BLOCK_WHILE || c.mode == CMD_BLOCK_LOOP))
                    c.position = reader_->LineStart() + static_cast<int64_t>(c.mode == CMD_BLOCK_LOOP ? e : s);
                if (c.phase == 11 && blocks_.Has(CMD_RUN_EXECUTING) && blocks_.Has(CMD_RUN_CONDITION)) {
                    c.mode = CMD_BLOCK_NONE;
                    c.phase = 0;
                    reader_->SeekTo(c.position);
                    break;
                }
            }
            if (blocks_.Advance() < 0) {
                Write("\ndo {...} ohne while()");
                result = -5;
                break;
            }
        }
        if (waiting_ && WaitWhilePaused()) {
            result = kCmdRunEnded;
            break;
        }
        if (terminator == '\0' || terminator == '/')
            break;
        const int32_t now = blocks_.Current().phase;
        if ((now == 2 || now == 5) && terminator != '{') {
            Write(kBraceExpected);
            result = -1;
            break;
        }
        if (terminator == '}') {
            if (echo && blocks_.Has(CMD_RUN_EXECUTING))
                Write("}");
            if (!blocks_.PopBlock()) {
                Write("\nUngepaartes '}'");
                result = -3;
                break;
            }
            if (CloseBlock())
                break;
        } else if (terminator == '{') {
            blocks_.PushBlock();
            if (echo && blocks_.Has(CMD_RUN_EXECUTING))
                Write("{");
        }
        i = e + 1;
    }
    if (echoed)
        Write("\n");
    blocks_.Set(CMD_RUN_RUNNING, false);
    return result;
}

void CmdDocument::ServeExec(CmdRequest& request)
{
    const char* name = request.argA.Ref<const char>();
    const std::string text = name ? name : "";
    if (request.argB.value < 0) {
        std::string loaded;
        const bool ok = LoadCommandFile(text, loaded);
        if (auto* out = request.argC.Ref<NewStr>(); ok && out)
            out->Assign(loaded.c_str());
        request.status = ok ? 1 : 0;
        return;
    }
    const int32_t mode = static_cast<int32_t>(request.argB.value & 255);
    const int32_t flags = static_cast<int32_t>(request.argB.value >> 8);
    const bool silent = (flags & 0x01) == 0;
    if (mode <= 2 && suspended_.size() >= kMaxNesting) {
        // A file or text that runs itself would nest until the stack ends.
        Write("\nZu tief verschachtelte Befehlsdateien!");
        tooDeep_ = true;
        Stop();
        request.status = 0;
        return;
    }
    if (mode == 0) {
        RunFile(text, silent);
        request.status = 1;
    } else if (mode == 1 || mode == 2) {
        if (!text.empty()) {
            PushReader(CmdReader::FromText(text));
            RunReaders(true, silent);
        }
        request.status = 1;
    } else if (processPort_) {
        CmdProgramStart start;
        start.program = text;
        const char* parameters = request.argC.Ref<const char>();
        start.parameters = parameters ? parameters : "";
        start.mode = mode;
        start.flags = flags;
        // The wait keeps the window alive, and Esc ends it.
        request.status = processPort_->Start(start, [this] {
            port_.Pump();
            return !IsStopped();
        });
    } else {
        port_.ForwardRequest(request);
    }
}

void CmdDocument::ServeTextFile(CmdRequest& request)
{
    const int32_t subCode = request.status;
    if (!port_.FileAccess()) {
        request.status = 0;
        return;
    }
    if (subCode == 2 || subCode == 4) {
        if (!ServeFileRequest(request))
            port_.ForwardRequest(request);
        return;
    }
    request.status = 0;
    if (subCode != 0 && subCode != 1 && subCode != 3)
        return;
    const bool save = subCode == 3;
    const char* proposed = request.argB.Ref<const char>();
    if (save) {
        if (XFileData* data = port_.ClientFileData()) {
            const char* text = request.argA.Ref<const char>();
            request.status = CmdSaveTextThrough(*data, proposed ? proposed : "", text ? text : "",
                                                static_cast<int>(request.argC.value & 0xFF));
            return;
        }
    }
    std::string path = proposed ? proposed : "";
    if (path.empty() || path.find_first_of("*?") != std::string::npos)
        path = port_.AskTextFile(save ? "Text-Datei speichern (*.txt)" : "Text-Datei einlesen (*.txt)", path);
    if (path.empty())
        return;
    std::string error;
    if (save) {
        const char* text = request.argA.Ref<const char>();
        if (!CmdSaveTextFile(path, text ? text : "", &error)) {
            port_.FileError(path, error);
            return;
        }
        request.status = 1;
        return;
    }
    const auto* range = request.argC.Ref<const int32_t>();
    std::string text;
    const int32_t read = CmdReadTextPart(path, subCode, range ? range[0] : 0, range ? range[1] : -1, text, &error);
    if (read < 0) {
        port_.FileError(path, error);
        request.status = -1;
        return;
    }
    if (auto* out = request.argA.Ref<NewStr>())
        out->Assign(text.c_str());
    request.status = read;
}

void CmdDocument::PostViewUpdates()
{
    if (!context_)
        return;
    const bool sets = context_->DataSets() && context_->Changed();
    std::vector<int32_t> args;
    for (int32_t i = 0; i < context_->ArgCount(); ++i)
        if (context_->IsArgChanged(i))
            args.push_back(i);
    if (sets || !args.empty())
        port_.PostViewUpdates(sets, args);
}

void CmdDocument::HandleRequest(CmdRequest& request)
{
    // The data views show the program's changes while a box or dialog is
    // open or the program pauses.
    switch (request.type) {
    case CRQ_MSGBOX:
    case CRQ_PAUSE:
    case CRQ_INPUTNUMBERS:
    case CRQ_INPUTARRAY:
    case CRQ_INPUTSET:
    case CRQ_INPUTTEXT:
    case CRQ_OPENDLG:
    case CRQ_SAVEDLG:
    case CRQ_PIPEDLG: PostViewUpdates(); break;
    default: break;
    }
    switch (request.type) {
    case CRQ_IF:
    case CRQ_ELSIF:
    case CRQ_ELSE:
    case CRQ_WHILE:
    case CRQ_DO:
    case CRQ_BREAK:
    case CRQ_CONTINUE:
    case CRQ_FOREACH:
    case CRQ_FORRGB:
        blocks_.Serve(request);
        return;
    case CRQ_EXIT:
        closeRequested_ = true;
        Stop();
        request.status = 1;
        return;
    case CRQ_QUIT:
        Stop();
        request.status = 1;
        return;
    case CRQ_REPORTERROR:
    case CRQ_PRINT:
        if (request.type == CRQ_REPORTERROR)
            Write("\n");
        if (const char* text = request.argA.Ref<const char>())
            Write(text);
        request.status = 1;
        return;
    case CRQ_ECHO:
        request.status = echo_ ? 1 : 0;
        if (request.argA.value >= 0)
            echo_ = request.argA.value != 0;
        return;
    case CRQ_CLEAR:
        port_.ClearText();
        request.status = 1;
        return;
    case CRQ_PRINTARRAY:
        if (auto* array = request.argA.Ref<Arry>())
            array->Print(request.argB.Ref<const char>());
        request.status = 1;
        return;
    case CRQ_PAUSE:
        waiting_ = true;
        waitUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.argA.value);
        request.status = 1;
        return;
    case CRQ_EXEC:
        ServeExec(request);
        return;
    case CRQ_TEXTIO:
        ServeTextFile(request);
        return;
    default:
        if (!ServeFileRequest(request))
            port_.ForwardRequest(request);
        return;
    }
}
