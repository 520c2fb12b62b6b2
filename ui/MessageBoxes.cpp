// Message boxes (see MessageBoxes.h).
#include "ui/MessageBoxes.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <QDialog>

#include "platform/QtPrompts.h"
#include "platform/WinDefs.h"
#include "ui/ControlFuncs.h"
#include "ui/DialogCatalog.h"

namespace {

// Shows error, warning and file messages through MsgBoxHelp, with standard captions where the
// caller gives none. Except for MessageBoxPadded, the box functions show nothing for a null or
// empty text. Short texts in the boxes without a help topic are first widened with spaces by
// PadMessageText, while the help and file boxes pass theirs on unpadded. FileMessageBox only
// chooses between the file error and the file warning box.
const char* const kErrorCaption = "Fehler:";
const char* const kWarningCaption = "Achtung:";
const char* const kNoFileName = "Kein Dateiname angegeben!";

bool IsEmpty(const char* text) { return !text || !*text; }

// Length in characters of a UTF-8 text: continuation bytes are not counted.
size_t CharCount(const char* text)
{
    size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if ((*p & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string FileText(const char* fileName, const char* text)
{
    return std::string(fileName) + " :\n\n" + text;
}

} // namespace

// Null is treated as an empty text, and 40 or more characters come back unchanged.
std::string PadMessageText(const char* text)
{
    if (!text)
        text = "";
    int len = static_cast<int>(CharCount(text));
    if (len >= 40)
        return text;
    // 20 characters give pad 28, so 16 spaces go before and 40 after, 76 in all. The length is at
    // most 39 here, so pad is at least 18 and the pad - 12 below cannot turn negative.
    int pad = (76 - len) / 2;
    std::string out;
    out.reserve(80);
    out.append(static_cast<size_t>(pad - 12), ' ');
    out += text;
    // The cap of 42 takes effect for texts under 15 characters: an empty one has pad 38 and would
    // otherwise get 50 spaces.
    out.append(static_cast<size_t>(std::min(pad + 12, 42)), ' ');
    return out;
}

int MessageBoxPadded(QWidget* window, const char* text, const char* caption, unsigned style)
{
    // A caption of 40 or more characters switches the padding off; a null caption counts as short.
    bool pad = !caption || CharCount(caption) < 40;
    std::string shown = pad ? PadMessageText(text) : std::string(text ? text : "");
    return MsgBoxHelp(window, 0, shown.c_str(), caption, style);
}

void ErrorBox(QWidget* window, const char* text)
{
    if (!IsEmpty(text))
        MsgBoxHelp(window, 0, PadMessageText(text).c_str(), kErrorCaption, MB_ICONERROR);
}

void WarningBox(QWidget* window, const char* text)
{
    if (!IsEmpty(text))
        MsgBoxHelp(window, 0, PadMessageText(text).c_str(), kWarningCaption, MB_ICONWARNING);
}

int ErrorBoxCaption(QWidget* window, const char* text, const char* caption)
{
    // With no text no box appears, and the caller gets 1, the value of IDOK, as if the user had
    // confirmed.
    if (IsEmpty(text))
        return 1;
    return MessageBoxPadded(window, text, caption, MB_ICONERROR);
}

void ErrorBoxHelp(QWidget* window, const char* text, int helpTopic)
{
    if (!IsEmpty(text))
        MsgBoxHelp(window, helpTopic, text, kErrorCaption, MB_ICONERROR);
}

int ErrorBoxCaptionHelp(QWidget* window, const char* text, const char* caption, int helpTopic)
{
    if (IsEmpty(text))
        return 1;
    return MsgBoxHelp(window, helpTopic, text, caption, MB_ICONERROR);
}

void FileErrorBox(QWidget* window, const char* fileName, const char* text, const char* caption,
                  int helpTopic)
{
    if (IsEmpty(text))
        return;
    // An empty caption is replaced here just like a null one; FileWarningBox replaces only null
    // and keeps an empty caption.
    const char* cap = IsEmpty(caption) ? kErrorCaption : caption;
    std::string shown = IsEmpty(fileName) ? std::string(kNoFileName) : FileText(fileName, text);
    MsgBoxHelp(window, helpTopic, shown.c_str(), cap, MB_ICONERROR);
}

void FileWarningBox(QWidget* window, const char* fileName, const char* text, const char* caption,
                    int helpTopic)
{
    if (IsEmpty(text))
        return;
    const char* cap = caption ? caption : kWarningCaption;
    // Without a file name two boxes follow each other: first the notice about the missing name
    // under the standard caption, then the text itself under the chosen one.
    if (IsEmpty(fileName)) {
        MsgBoxHelp(window, helpTopic, kNoFileName, kWarningCaption, MB_ICONWARNING);
        MsgBoxHelp(window, helpTopic, text, cap, MB_ICONWARNING);
        return;
    }
    MsgBoxHelp(window, helpTopic, FileText(fileName, text).c_str(), cap, MB_ICONWARNING);
}

void FileMessageBox(QWidget* window, const char* fileName, const char* text, bool warning,
                    int helpTopic)
{
    // The null caption lets each function use its own standard caption.
    if (warning)
        FileWarningBox(window, fileName, text, nullptr, helpTopic);
    else
        FileErrorBox(window, fileName, text, nullptr, helpTopic);
}

namespace {

// The box as the platform's prompts show it: a question with three answers,
// and an error with its padded short text.
void RunBox(QWidget* parent, const std::string& text, const char* caption, unsigned style)
{
    // The box is owned here and deleted once it has been closed.
    std::unique_ptr<QDialog> box(MakeMessageBoxDialog(parent, text, caption, style));
    box->exec();
}

// One constant enters both samples; because of the &&, the second is entered only if the first
// call returned true.
[[maybe_unused]] const bool kListedMessageBoxes = ListDialog("message_question", [](QWidget* p) {
    RunBox(p, "Soll das Master-Dark vor der Dekodierung noch gesichert werden?", "Master-Dark berechnen",
           MB_YESNOCANCEL | MB_ICONQUESTION);
}) && ListDialog("message_error", [](QWidget* p) {
    RunBox(p, PadMessageText("Kein Bild ausgewählt!"), kErrorCaption, MB_OK | MB_ICONERROR);
});

} // namespace
