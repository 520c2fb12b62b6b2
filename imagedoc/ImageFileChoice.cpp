// The file-type choice of the image saves and the stack export (see
// ImageFileChoice.h).
#include "imagedoc/ImageFileChoice.h"

#include "data/FileQuestions.h"
#include "data/NumberedFileNames.h"
#include "data/XFileData.h"
#include "image/ImageFileType.h"
#include "stack/StackExport.h"

#include <string>

// Turns a save request into a confirmed name and a type code. The preset becomes a dialog mode
// here, ChooseImageFileType repeats the dialog until the name yields a type, and ConfirmSaveName
// then settles numbering before anything is written. The shared state is the XFileData object,
// whose name, mode and filter index each step reads or changes, so the filter must be set before
// the dialog and the name read after confirmation.
uint32_t SaveDialogMode(int preset)
{
    switch (preset) {
    case 0: return 6;
    case 1: return 1;
    case 2: return 7;
    default: return 5;
    }
}

int ChooseImageFileType(XFileData& file, int preset, const char* caption, const char* const* list, int count)
{
    const uint32_t mode = SaveDialogMode(preset);
    for (;;) {
        const int asked = file.Prompt(mode, caption);
        file.SetDisplayName(nullptr);
        if (!asked)
            return 0;
        const std::string chosen = file.GetName();
        const FileTypeChoice choice = ChooseFileTypeByName(chosen, file.FilterIndex(), list, count);
        if (choice.code != 0) {
            if (choice.name == chosen)
                return choice.code;
            // The extension was added: the question for an existing file
            // belongs to the completed name.
            file.SetName(choice.name.c_str(), XFileData::kSetEmpty);
            // The mode is set again for the completed name before it is resolved; a refusal there
            // returns 0, just like a cancelled dialog.
            file.SetMode(mode);
            return file.ResolveMode() ? choice.code : 0;
        }
        // Without an owner no message appears, but the dialog is still shown again.
        if (FileQuestions* owner = file.Owner())
            owner->ShowError(choice.message, caption);
    }
}

int ChooseConversionFileType(XFileData& file, int preset, const char* caption)
{
    file.SetFilter(kImageSaveFilter);
    const int code = ChooseImageFileType(file, preset, caption, kImageSaveExtensions, 8);
    if (code == 0)
        return 0;
    // Only the code comes back from the dialog, so the choice is rebuilt and marked as made by
    // extension for the 8-bit correction.
    FileTypeChoice choice;
    choice.code = code;
    choice.byExtension = true;
    return EightBitCorrection(choice, file.FilterIndex(), 0);
}

bool ConfirmSaveName(XFileData& file)
{
    NumberedFileNames numbers(file, 3);
    const char* message = numbers.Confirm();
    // Null means the name may be written, an empty message means stop silently, and any other text
    // is shown first.
    if (!message)
        return true;
    if (*message)
        file.ShowError(message);
    return false;
}

std::string MasterFileProposal(const std::string& currentName, int32_t weight)
{
    const size_t slash = currentName.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string stem = currentName.substr(start);
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.erase(dot);
    // "dark_012.fit" with weight 20 becomes "dark_S20", and "flat_S16.tif" with 32 becomes
    // "flat_S32", so repeated saves do not pile up suffixes.
    size_t end = stem.size();
    while (end > 0 && stem[end - 1] >= '0' && stem[end - 1] <= '9')
        --end;
    // Keeps one digit of a purely numeric stem, "0123" giving "0_S20"; otherwise only the suffix
    // would remain.
    if (end == 0 && !stem.empty()) {
        // Separators are removed only if digits followed them; "dark_" keeps its underscore.
        end = 1;
    } else if (end < stem.size()) {
        if (end >= 2 && stem.compare(end - 2, 2, "_S") == 0)
            end -= 2;
        else if (end >= 1 && (stem[end - 1] == '-' || stem[end - 1] == '_'))
            end -= 1;
    }
    stem.erase(end);
    return currentName.substr(0, start) + stem + "_S" + std::to_string(weight);
}

int ExportStackAs(XFileData& file, int preset, int flags, const StackAccumulator& accumulator,
                  int32_t normalisation, double factor, const std::string& comment)
{
    file.SetFilter(kStackExportFilter);
    const int type = ChooseImageFileType(file, preset, "Bilder-Stack exportieren:", kStackExportExtensions, 4);
    // A cancelled dialog skips the confirmation, and the name is fetched only afterwards because
    // numbering may have changed it.
    if (type == 0 || !ConfirmSaveName(file))
        return 0;
    const StackExportResult r =
        ExportStack(type, file.GetName(), accumulator, normalisation, factor, (flags & 1) != 0, comment.c_str());
    if (r.result == 0)
        file.ShowError(r.message ? r.message : kDispatchMemoryText);
    return r.result;
}
