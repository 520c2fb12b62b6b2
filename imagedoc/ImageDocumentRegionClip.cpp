// The region list through the clipboard: copied as its table (an array
// record with its name as text beside it) and pasted from the first 4-row
// table found, extending or replacing the list as the user answers.
#include "imagedoc/ImageDocument.h"

#include "data/ClipFormat.h"
#include "data/XdfEntryType.h"
#include "data/XtdClipbdFile.h"

#include <memory>

namespace {

constexpr uint16_t kArrayClipKey = 11201;

} // namespace

const char* ImageDocument::CopyRegionListTo(ClipboardPort& port) const
{
    Arry table;
    std::string name;
    if (!CopyRegionList(table, name))
        return nullptr;
    XtdClipbdFile file;
    if (const char* error = file.WriteArray(table, 0, kArrayClipKey))
        return error;
    return file.PutOnClipboard(port, name.c_str(), ClipArray);
}

const char* ImageDocument::PasteRegionList(ClipboardPort& port)
{
    const int32_t format = GetPastableClipFormat(port);
    if (format < 0)
        return nullptr;
    std::unique_ptr<Arry> table;
    {
        XtdClipbdFile file(port, format);
        if (const char* busy = file.CheckOpen())
            return busy;
        const uint32_t n = file.CountEntries(XdfArray);
        for (uint32_t i = 0; i < n && !table; ++i) {
            Arry* read = nullptr;
            if (const char* error = file.ReadArray(static_cast<int32_t>(i), read, 0, -1))
                return error;
            std::unique_ptr<Arry> owned(read);
            if (owned && owned->Rank() == 2 && owned->GetDimSize(0) == 4)
                table = std::move(owned);
        }
    }
    if (!table)
        return "Die Zwischenablage enthält keine Bereichsliste!";
    bool append = true;
    if (regions.Count() > 0) {
        const MasterQuestions::Answer answer =
            questions_.Ask("Soll die Bereichsliste erweitert statt ersetzt werden?", "Bereichsliste einfügen:",
                           MasterQuestions::YesNoCancel);
        if (answer == MasterQuestions::Cancel)
            return nullptr;
        append = answer == MasterQuestions::Yes;
    }
    if (SetRegionsFromTable(*table, append))
        MarkModified();
    return nullptr;
}
