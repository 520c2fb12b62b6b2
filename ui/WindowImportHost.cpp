// WindowImportHost: the import layer's questions as the program's boxes and
// dialogs.
#include "ui/WindowImportHost.h"

#include <QWidget>

#include "platform/WinDefs.h"
#include "ui/BinFmtDialog.h"
#include "ui/InputDialogs.h"
#include "ui/ListSelDialog.h"
#include "ui/MessageBoxes.h"
#include "ui/TextInDialog.h"

// Answers the import layer's questions, either with a modal dialog owned by the window or by
// passing them to a callback of the client. The callbacks are optional: notices without one are
// dropped, while requests that need an answer report that nobody took them, with false or -1. The
// importer can therefore run with only some of them set.
WindowImportHost::WindowImportHost(QWidget* owner) : owner_(owner) {}

int32_t WindowImportHost::AskIndex(const char* caption, const char* prompt, int32_t highest, int32_t proposal,
                                   const char* checkText, bool* checked)
{
    InputDescr descr;
    descr.SetText(caption, prompt, nullptr, checkText, IDF_SCROLL);
    // The check box starts with the caller's state; descr then carries the user's state back
    // through the same flag.
    if (checkText)
        descr.SetFlag(IDF_OPTION, checked && *checked);
    // The number shown is the one after "current".
    const int32_t choice = AskIndexWithDescr(owner_, descr, proposal, highest);
    if (checkText && checked)
        *checked = (descr.flags & IDF_OPTION) != 0;
    // Every negative result is reduced to -1, so callers have one value to test for.
    return choice < 0 ? -1 : choice;
}

int WindowImportHost::AskYesNoCancel(const char* text, const char* caption)
{
    const int answer = MessageBoxPadded(owner_, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION);
    // Whatever is neither Yes nor No counts as cancel.
    return answer == IDYES ? kAnswerYes : answer == IDNO ? kAnswerNo : kAnswerCancel;
}

bool WindowImportHost::AskYesNo(const char* text, const char* caption)
{
    return MessageBoxPadded(owner_, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void WindowImportHost::ShowError(const char* text, const char* caption)
{
    if (caption)
        (void)ErrorBoxCaption(owner_, text, caption);
    else
        ErrorBox(owner_, text);
}

void WindowImportHost::FileError(const char* name, const char* text, const char* caption)
{
    FileErrorBox(owner_, name, text, caption, 0);
}

void WindowImportHost::FileNotice(const char* name, const char* text, const char* caption)
{
    FileWarningBox(owner_, name, text, caption, 0);
}

bool WindowImportHost::ChooseRows(const char* caption, const char* prompt, const std::vector<std::string>& rows,
                                  IndexList& chosen)
{
    StringListGenerator generator(rows, 0);
    ListSelDialog dialog(owner_, chosen, generator, caption, prompt, 0, 0);
    // Ok with nothing selected is reported like a cancel, so true guarantees at least one chosen
    // row.
    return dialog.Execute() == IDOK && chosen.Count() > 0;
}

void WindowImportHost::SetBusy(bool busy)
{
    if (onBusy)
        onBusy(busy);
}

// Uses the same callback as AnnounceSetData; the second argument is false here, before the change,
// and true there, after it.
void WindowImportHost::AnnounceSetChange(int32_t set)
{
    if (onSetNotice)
        onSetNotice(set, false);
}

void WindowImportHost::AnnounceSetData(int32_t set)
{
    if (onSetNotice)
        onSetNotice(set, true);
}

void WindowImportHost::AddRecentDataFile(const char* path)
{
    if (onRecentFile && path)
        onRecentFile(path);
}

void WindowImportHost::ShowInDataView(uint32_t importFlags)
{
    if (onDataView)
        onDataView(importFlags);
}

// The dialog works directly on settings, so even a false result can leave small changes in it,
// such as the cleared kOkForAll flag.
bool WindowImportHost::RunDialog(TextImportSettings& settings)
{
    TextInDialog dialog(owner_, settings);
    return dialog.Execute() == IDOK;
}

void WindowImportHost::ShowMessage(const char* text, const char* caption)
{
    (void)ErrorBoxCaption(owner_, text, caption);
}

// False tells the importer that no client took the names.
bool WindowImportHost::ReplaceLayerNames(const std::vector<std::string>& names)
{
    if (!onLayerNames)
        return false;
    onLayerNames(names);
    return true;
}

// The result says only whether a reader is present. Whether the reading worked is told by *error,
// which is null on success and is not set when false is returned.
bool WindowImportHost::LoadUserButton(xdfile& file, uint32_t entry, const char** error)
{
    if (!onUserButton)
        return false;
    *error = onUserButton(file, entry);
    return true;
}

int WindowImportHost::EditBinaryFormat(BinImportFormat& format, RandomFile* file, const char* fileName)
{
    return BinFmtDialog(owner_, format, file, fileName).Execute() == IDOK ? 1 : 0;
}

int32_t WindowImportHost::ImportImageFile(ImportRequest& request, const char* path, uint32_t options)
{
    // Without a callback the answer is -1; otherwise the client's result is passed on unchanged.
    return onImageImport ? onImageImport(request, path, options) : -1;
}

// True means the request was handed to the client, not that the import succeeded, since the
// callback returns nothing.
bool WindowImportHost::ImportSpreadsheet(ImportRequest& request)
{
    if (!onSheetImport)
        return false;
    onSheetImport(request);
    return true;
}
