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
#include "script/CmdFileOps.h"
#include "script/CmdProcessPort.h"
#include "script/CmdRun.h"
#include "script/CmdStrings.h"
#include "script/CmdTextFiles.h"
#include "script/CmdWindowRequests.h"

namespace {

// Runs command sources through a stack of readers: a source is pushed, RunReaders fetches its
// lines, and RunStatements cuts each line into statements and hands them to CmdRunText with this
// document as the host. Statements call back into the document, which may push another reader and
// run it to its end before the outer line goes on. blocks_ carries the brace and loop state across
// lines, and CloseBlock moves the reader back for another pass. Stop, pause and close requests are
// only noted by the callbacks; the run loops act on them afterwards.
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
    // The separator stays on, so a file name can be appended directly: "a/b.txt" gives "a/", and a
    // bare "b.txt" gives an empty string.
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

// reader_ is the source being read and suspended_ holds the outer ones, innermost last. A null
// reader_ means that nothing runs, which the callers use to recognise an outermost run.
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
    // While a pause is pending no new run may start, as the paused one still owns the readers and
    // the block state.
    if (waiting_)
        return 0;
    // Only an outermost run clears the nesting error; a nested one must leave it for the runs
    // around it.
    if (!reader_)
        tooDeep_ = false;
    PushReader(CmdReader::FromText(text));
    return RunReaders(true, silent);
}

// Tries the name as given, then its bare file name in the directory of the last opened command
// file, then asks the user. With lastDirectory_ "m/" the name "x/a.txt" is also looked for as
// "m/a.txt". An empty name or one with wildcards goes straight to the dialog, and an empty result
// means that nothing was chosen.
std::string CmdDocument::Resolve(const std::string& name, bool* chosenInDialog, CmdFileSearch search)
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
    // Only a NamedMacro search hands the missing name on to the chooser; other searches open it
    // without one.
    const bool named = search == CmdFileSearch::NamedMacro && !name.empty() && !wildcard;
    std::string chosen = port_.ChooseCommandFile(named ? name : std::string());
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
    // Set only after a successful open, so a failed one keeps the directory that Resolve searches.
    lastDirectory_ = DirectoryOf(path);
    PushReader(std::move(reader));
    return true;
}

// The return value tells whether the file was picked in the dialog, not whether it ran well; the
// run's code goes to *result, which stays 0 when nothing ran. *chosen is filled even if the picked
// file then fails to open.
bool CmdDocument::RunFile(const std::string& name, bool silent, std::string* chosen, int32_t* result,
                          CmdFileSearch search)
{
    if (result)
        *result = 0;
    if (waiting_)
        return false;
    bool inDialog = false;
    const std::string path = Resolve(name, &inDialog, search);
    if (path.empty())
        return false;
    if (inDialog && chosen)
        *chosen = path;
    if (!reader_)
        tooDeep_ = false;
    if (!OpenCommandFile(path))
        return inDialog;
    // Files found by name alone, and silent runs, do not enter the recent list.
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
    // A FIFO or device is left unopened, since opening or reading it could block; the closed
    // stream then leads to the read error below.
    if (!IsSpecialFile(path.c_str()))
        file.open(path, std::ios::binary);
    std::ostringstream bytes;
    if (file.is_open() && file)
        bytes << file.rdbuf();
    // The test looks at file, not at bytes: inserting an empty buffer sets the fail bit of bytes
    // only, so an empty file loads as empty text.
    if (!file.is_open() || !file || file.bad()) {
        port_.FileError(path, kReadFailed);
        return false;
    }
    text = DecodeFileText(bytes.str());
    return true;
}

// Keeps the window served until the deadline set by Pause has passed or the run is stopped.
// Returns true only for a stop, which tells RunStatements to give up the line.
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
    // The blocks are reset first and the stop flag set after it, so the flag holds whatever the
    // reset does to the flags.
    blocks_.Reset();
    blocks_.Set(CMD_RUN_STOP, true);
    return true;
}

void CmdDocument::WriteTextLine(const std::string& line)
{
    // The first dot only marks the line as text; each further one writes a line break, so
    // "..Hello" prints a break and then Hello.
    size_t i = 1;
    while (i < line.size() && line[i] == '.') {
        Write("\n");
        ++i;
    }
    std::string text = line.substr(i);
    // Quotes around the text are taken off, which lets it begin with a dot or end in blanks. The
    // closing quote may be missing.
    if (!text.empty() && text.front() == '"') {
        text.erase(0, 1);
        if (!text.empty() && text.back() == '"')
            text.pop_back();
    }
    text = Decoded(text);
    // Escapes are converted last, so a quote made by an escape is not taken for an enclosing one.
    CmdConvertEscapes(text, true);
    Write(text);
}

// Runs the current reader to its end. A nested call returns to the outer line as soon as its own
// source is used up; errors and stops instead fall through to the end part, which drops every
// reader, so the outer calls find none and finish too. With silent the echo is off for the run,
// and each way out has to restore it.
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
            // An outer source goes on, so the checks for open blocks and the prompt are left to
            // the outermost run.
            if (reader_) {
                if (silent)
                    echo_ = savedEcho;
                return result;
            }
            result = kCmdRunEnded;
            break;
        }
        lastLine_ = line;
        // The user may let the cut line run anyway; a no ends the run as a normal end, without an
        // error.
        if (static_cast<int32_t>(line.size()) >= CmdReader::kMaxLine) {
            const std::string question = "Die Zeile:\n '" + line.substr(0, 50) +
                                         "...'\nenthält mehr als 4000 Zeichen und kann deshalb nicht korrekt "
                                         "ausgeführt werden!\nSoll die Ausführung trotzdem fortgesetzt werden?";
            if (!port_.AskYesNo("Zeile in Befehlsdatei zu lang:", question)) {
                result = kCmdRunEnded;
                break;
            }
        }
        // Text lines bypass the statement parser, so braces and semicolons in them mean nothing.
        // In a skipped block they are not printed.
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
        // Serving the window after each line lets a stop request arrive even in a loop without
        // pauses.
        port_.Pump();
        if (result >= 0 && IsStopped())
            result = kCmdRunEnded;
    }
    PostViewUpdates();
    // On a close request the readers stay and no prompt is written; the enclosing runs leave their
    // loops by the same flag.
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
        // Results other than kCmdRunEnded that are below zero count as errors from here on, so
        // they raise the stop flag and name the line.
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
    // With the echo off the failing line was never shown, so the message adds it.
    if (!echo_ && result != kCmdRunEnded && !lastLine_.empty())
        Write("\n in Zeile: " + lastLine_);
    // A silent run without error writes no prompt; one that failed does.
    if (silent && !echo_ && (result >= 0 || result == kCmdRunEnded)) {
        echo_ = savedEcho;
        return result;
    }
    Write("\n>");
    if (silent)
        echo_ = savedEcho;
    return result;
}

// Called after PopBlock, so the current level is the one that owns the closed block. Decides
// whether that block runs again and returns true only if the reader was moved back; the caller
// must then drop the rest of its line.
bool CmdDocument::CloseBlock()
{
    CmdBlockState::Level& c = blocks_.Current();
    const bool executing = blocks_.Has(CMD_RUN_EXECUTING);
    bool loop = false;
    if (c.mode == CMD_BLOCK_WHILE && c.phase == 2 && blocks_.Has(CMD_RUN_CONDITION) && executing) {
        loop = true;
    } else if (c.mode == CMD_BLOCK_LOOP && c.forEach) {
        // Write back before Next, while the state still refers to the element that the body has
        // just changed.
        c.forEach->WriteBack();
        loop = c.forEach->Next();
        if (!loop) {
            c.ClearLoop();
            c.mode = CMD_BLOCK_NONE;
            c.phase = 0;
        }
    } else if (c.mode == CMD_BLOCK_LOOP && c.pixels) {
        // The same order for pixels: store the current one, step on, and load the new one only if
        // there is one.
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
    // Copied before Advance, which may change the level that holds it.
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
    // The test includes n, so an empty line and the empty rest after a final ';' take one pass and
    // leave through the '\0' terminator.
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
                // A doubled quote inside a string stands for one and does not end it, so the ';'
                // in "a"";b" does not split the statement.
                if (c == '"' && e + 1 < n && line[e + 1] == '"')
                    ++e;
                else if (c == '"')
                    quoted = false;
            } else if (c == '"') {
                // Separators count only outside quotes. A string left open swallows the rest of
                // the line into the statement.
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
            // A statement stands where only '{' may follow. This is tested before running it, so
            // the misplaced statement has no effect.
            if (phase == 2 || phase == 5) {
                Write(kBraceExpected);
                result = -1;
                break;
            }
            if (blocks_.Has(CMD_RUN_EXECUTING)) {
                if (echo) {
                    // The echo shows the source from its leading blanks on, and a comment after
                    // it, while only the trimmed statement is run.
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
                // The statement may have stopped the run, or started another source whose failure
                // dropped all readers; reader_ must not be used below in that case.
                if (IsStopped() || !reader_) {
                    result = kCmdRunEnded;
                    break;
                }
                // A loop starts again at its statement with the blanks and
                // '@' before it, so a statement kept unseen stays unseen on
                // every pass; FOREACH and the pixel loops at their brace.
                CmdBlockState::Level& c = blocks_.Current();
                // WHILE must run again to test its condition, so it returns to i; the other loops
                // keep their state and return to e, past their statement. With a line start of 100
                // and the brace at index 11, the latter resume at 111.
                if (c.phase == 1 && (c.mode == CMD_BLOCK_DO || c.mode == CMD_BLOCK_WHILE || c.mode == CMD_BLOCK_LOOP))
                    c.position = reader_->LineStart() + static_cast<int64_t>(c.mode == CMD_BLOCK_LOOP ? e : i);
                // The condition closing a do block was true: go back to the stored DO and leave
                // this line, whose remainder is read again after the next pass.
                if (c.phase == 11 && blocks_.Has(CMD_RUN_EXECUTING) && blocks_.Has(CMD_RUN_CONDITION)) {
                    c.mode = CMD_BLOCK_NONE;
                    c.phase = 0;
                    reader_->SeekTo(c.position);
                    break;
                }
            }
            // Advance also runs for statements that were skipped, so the block state keeps in step
            // with the text.
            if (blocks_.Advance() < 0) {
                Write("\ndo {...} ohne while()");
                result = -5;
                break;
            }
        }
        // Pause only sets the deadline; the waiting happens here, once the statement is complete
        // and before the next one starts.
        if (waiting_ && WaitWhilePaused()) {
            result = kCmdRunEnded;
            break;
        }
        // Leaving before the brace check below lets the '{' stand on a following line.
        if (terminator == '\0' || terminator == '/')
            break;
        const int32_t now = blocks_.Current().phase;
        if ((now == 2 || now == 5) && terminator != '{') {
            Write(kBraceExpected);
            result = -1;
            break;
        }
        if (terminator == '}') {
            // Echoed before the block is popped, and '{' after it is pushed, so both braces follow
            // the state inside the block.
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

// On failure the caller's text stays as it was and the result is 0.
int32_t CmdDocument::LoadCommandText(const std::string& name, std::string& text)
{
    std::string loaded;
    const bool ok = LoadCommandFile(name, loaded);
    // The caller reads the text up to its first NUL.
    if (ok)
        text = loaded.c_str();
    return ok ? 1 : 0;
}

int32_t CmdDocument::Exec(const CmdExecForm& form)
{
    const int32_t mode = form.mode;
    // Bit 0 of the flags asks for a visible run; without it the run is silent.
    const bool silent = (form.flags & 0x01) == 0;
    // The limit covers modes 0 to 2, which push readers here; other modes start programs. The mark
    // in tooDeep_ makes RunReaders report the stop as an error.
    if (mode <= 2 && suspended_.size() >= kMaxNesting) {
        // A file or text that runs itself would nest until the stack ends.
        Write("\nZu tief verschachtelte Befehlsdateien!");
        tooDeep_ = true;
        Stop();
        return 0;
    }
    // Returns 1 whatever the file's run gave; an error inside it reaches the outer run through the
    // stop flag and the dropped readers.
    if (mode == 0) {
        RunFile(form.what, silent);
        return 1;
    }
    if (mode == 1 || mode == 2) {
        if (!form.what.empty()) {
            PushReader(CmdReader::FromText(form.what));
            RunReaders(true, silent);
        }
        return 1;
    }
    CmdProcessPort* programs = Ports().programs;
    // CmdNotServed must not return, as the pointer is used right after.
    if (!programs)
        CmdNotServed();
    CmdProgramStart start;
    start.program = form.what;
    start.parameters = form.parameters;
    start.mode = mode;
    start.flags = form.flags;
    // The wait keeps the window alive, and Esc ends it.
    return programs->Start(start, [this] {
        port_.Pump();
        return !IsStopped();
    });
}

// Returns the count from the reader, 0 when access is denied, the code is unknown or no file was
// chosen, and -1 after a reported read error. text changes only on success.
int32_t CmdDocument::ReadText(int32_t code, const std::string& name, const int32_t* range, std::string& text)
{
    if (!port_.FileAccess())
        return 0;
    if (code == CMD_TEXT_ASK_PIPE)
        return AskPipe(name, range, text);
    if (code != CMD_TEXT_READ_LINES && code != CMD_TEXT_READ_BYTES)
        return 0;
    std::string path = name;
    if (path.empty() || path.find_first_of("*?") != std::string::npos)
        path = port_.AskTextFile("Text-Datei einlesen (*.txt)", path);
    if (path.empty())
        return 0;
    std::string error;
    std::string read;
    // Without a range the part begins at 0 and the end is passed as -1.
    const int32_t count = CmdReadTextPart(path, code, range ? range[0] : 0, range ? range[1] : -1, read, &error);
    if (count < 0) {
        port_.FileError(path, error);
        return -1;
    }
    text = read;
    return count;
}

int32_t CmdDocument::WriteText(int32_t code, const std::string& name, const std::string& text, int32_t mode)
{
    if (!port_.FileAccess())
        return 0;
    if (code == CMD_TEXT_WRITE_PIPE)
        return WritePipe(name, text);
    if (code != CMD_TEXT_SAVE)
        return 0;
    // If the port supplies client file data, the save goes through it, without a dialog here, and
    // only the low byte of mode is passed on: 0x103 becomes 3. The local save below ignores mode.
    if (XFileData* data = port_.ClientFileData())
        return CmdSaveTextThrough(*data, name, text, mode & 0xFF);
    std::string path = name;
    if (path.empty() || path.find_first_of("*?") != std::string::npos)
        path = port_.AskTextFile("Text-Datei speichern (*.txt)", path);
    if (path.empty())
        return 0;
    std::string error;
    if (!CmdSaveTextFile(path, text, &error)) {
        port_.FileError(path, error);
        return 0;
    }
    return 1;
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
    // Nothing is posted when neither the data sets nor an argument changed since the flags were
    // last reset.
    if (sets || !args.empty())
        port_.PostViewUpdates(sets, args);
}

int32_t CmdDocument::Block(CmdBlockStatement statement, bool condition)
{
    return blocks_.Serve(statement, condition);
}

int32_t CmdDocument::ForEach(CmdForEachState& state)
{
    return blocks_.StartForEach(state);
}

int32_t CmdDocument::ForRgb(CmdPixelLoopState& state)
{
    return blocks_.StartPixelLoop(state);
}

int32_t CmdDocument::Exit()
{
    // Set besides the stop so that RunReaders closes the window afterwards; Quit sends the stop
    // alone and leaves it open.
    closeRequested_ = true;
    Stop();
    return 1;
}

int32_t CmdDocument::Quit()
{
    Stop();
    return 1;
}

void CmdDocument::ReportError(const std::string& text)
{
    Write("\n");
    Write(text);
}

int32_t CmdDocument::Print(const std::string& text)
{
    Write(text);
    return 1;
}

int32_t CmdDocument::Echo(int32_t on)
{
    const int32_t before = echo_ ? 1 : 0;
    // A negative value only asks for the current state. The result is the state before the call,
    // so a script can restore it later.
    if (on >= 0)
        echo_ = on != 0;
    return before;
}

int32_t CmdDocument::Clear()
{
    port_.ClearText();
    return 1;
}

int32_t CmdDocument::PrintArray(Arry& array, const char* format)
{
    array.Print(format);
    return 1;
}

// The data views show the program's changes while a box or dialog is open
// or the program pauses: each of these first posts the view updates.
int32_t CmdDocument::Pause(int32_t ms)
{
    PostViewUpdates();
    // Returns at once; RunStatements sees the flag after this statement and waits there. Until
    // then RunText and RunFile refuse to start.
    waiting_ = true;
    waitUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return 1;
}

int32_t CmdDocument::MessageBox(const CmdMessageBoxForm& form)
{
    PostViewUpdates();
    return CmdServeMessageBox(form, Services(), *this);
}

int32_t CmdDocument::InputNumbers(const CmdInputForm& form, const std::vector<double*>& values)
{
    PostViewUpdates();
    return CmdServeInputNumbers(form, values, Services(), *this);
}

int32_t CmdDocument::InputText(const CmdInputForm& form, std::string& text)
{
    PostViewUpdates();
    return CmdServeInputText(form, text, Services(), *this);
}

int32_t CmdDocument::InputArray(const CmdInputForm& form, Arry& array)
{
    PostViewUpdates();
    return CmdServeInputArray(form, array, Services(), *this);
}

int32_t CmdDocument::InputSet(const CmdInputForm& form, int32_t set)
{
    PostViewUpdates();
    return CmdServeInputSet(form, set, Services(), *this);
}

int32_t CmdDocument::FileDialog(const CmdFileDialogForm& form, std::string& name)
{
    PostViewUpdates();
    // Pipes have their own chooser; other kinds go to the common file dialog.
    if (form.kind == CmdFileDialogKind::Pipe)
        return ChoosePipe(form, name);
    return CmdServeFileDialog(form, name, Services(), *this);
}

int32_t CmdDocument::WindowKindOffset(int32_t id)
{
    return Services().WindowKindOffset(id);
}

CmdWindowServices& CmdDocument::Services()
{
    CmdWindowServices* services = port_.Services();
    // Callers get a reference and do not test it, so a port without services has to end in
    // CmdNotServed.
    if (!services)
        CmdNotServed();
    return *services;
}
