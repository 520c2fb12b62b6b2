// The client's imports of data files into sets: the loader's file dialogs,
// questions and notices wired to the client, the commands of the import
// menu, and large text files read under the progress dialog.
#include "app/Quelmo.h"

#include <QApplication>
#include <QCursor>

#include "app/ClientEvents.h"
#include "app/ImageImportDialog.h"
#include "app/ProductBoxes.h"
#include "base/SteppedJob.h"
#include "data/UnknownFile.h"
#include "platform/WinDefs.h"
#include "shell/LoadFileRequest.h"
#include "shell/RecentMenu.h"
#include "spreadsheet/SheetSetWriter.h"
#include "ui/ProgressDialog.h"

namespace {

// Files from this size on are read under the progress dialog.
constexpr int64_t kProgressBytes = 4 * 1024 * 1024;

}  // namespace

// Joins the loader and the import and export hosts to this client. The callbacks capture the
// client, so it must outlive their use, and this has to run before the first import.
void Quelmo::SetupImports()
{
    loader_.SetFile().SetOwner(&fileQuestions_);
    loader_.ImportFile().SetOwner(&fileQuestions_);
    loader_.ProjectFile().SetOwner(&fileQuestions_);
    importHost_.onBusy = [this](bool busy) { SetBusy(busy); };
    importHost_.onDataView = [this](uint32_t flags) { ShowInDataView(flags); };
    importHost_.onSetNotice = [this](int32_t set, bool after) { AnnounceSetData(after, set); };
    importHost_.onLayerNames = [this](const std::vector<std::string>& names) {
        // Names count from 0 and layers from 1, so names[0] goes to layer 1; names after the ninth
        // are ignored. The menu bar is rebuilt once, after the last name.
        for (size_t k = 0; k < names.size() && k < 9; ++k)
            SetLayerName(static_cast<int>(k) + 1, names[k]);
        BuildMenuBar(ActiveChild(), true);
    };
    importHost_.onUserButton = [this](xdfile& file, uint32_t entry) -> const char* {
        ClientEvents* events = ClientEvents::Of(this);
        if (!events)
            return nullptr;
        const char* error = events->Buttons().LoadObject(file, entry);
        events->PostUserButtons();
        return error;
    };
    importHost_.onRecentFile = [](const char* path) { TheRecentMenus().AddFile(RL_DATA, path); };
    // Copies the callback assigned just above, so that assignment has to come first.
    exportHost_.onRecentFile = importHost_.onRecentFile;
    exports_.SetBitmaps(&bitmaps_);
    exports_.SetSheets(&WorkbookSheetWriter());
    importHost_.onSheetImport = [this](ImportRequest& request) { ImportSpreadsheet(request); };
    bitmaps_.make = [this](const d2DSet& set) {
        std::unique_ptr<Dib> dib = ::DataSetToDib(set);
        // A null bitmap is reported as lack of memory only if the set has an image array; a set
        // without one gives null silently.
        if (!dib && DataSetImageArray(set))
            ShowProductError(this, "Nicht genug Speicher verfügbar!");
        return dib;
    };
    importHost_.onImageImport = [this](ImportRequest& request, const char* path, uint32_t options) {
        const char* given = request.fileName;
        // The path stands in for the request's file name only during this import and the caller's
        // pointer is put back afterwards. The answer is the number of sets this file added: 3 read
        // before and 5 after give 2.
        request.fileName = path;
        const int32_t before = request.setsRead;
        const std::optional<std::string> result = ImportImageFile(request, options, FileKindUnknown);
        request.fileName = given;
        if (result)
            request.result = *result;
        return request.setsRead - before;
    };
    loader_.SetJobRunner([this](SteppedJob& job, int64_t bytes) -> int {
        // Below 4194304 bytes the job runs in a plain loop without a dialog. From that size on it
        // is prepared first and then driven by the dialog, where any end other than IDOK counts as
        // failed.
        if (bytes < kProgressBytes)
            return RunJobLoop(job);
        job.Prepare();
        ProgressDialog dialog(this, 0, "Textdatei importieren", &job);
        return dialog.Execute() == IDOK ? StepFinished : StepFailed;
    });
    loader_.SetProjectOpener([this](const std::string& name) { OpenProject(*this, name, false); });
}

std::optional<std::string> Quelmo::ImportImageFile(ImportRequest& request, uint32_t flags, uint16_t kind)
{
    ClientImageImportUi ui(*this, [this](const char* fileName) {
        return CreateImageWindow(-1, fileName, false, nullptr) != nullptr;
    });
    return RunImageImport(loader_, request, ui, flags, kind);
}

std::unique_ptr<Dib> Quelmo::DataSetToDib(int32_t n)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. The bitmap comes
    // from the callback set in SetupImports, so that must have run.
    const QuelmoData* set = n >= 0 ? sets_.GetSet(static_cast<uint32_t>(n)) : nullptr;
    return set ? bitmaps_.make(*set) : nullptr;
}

void Quelmo::EvLoadFile(int what, const LoadFileRequest& request)
{
    if (what == 1) {
        loader_.LoadDataFileByName(10, request.fileName.c_str(), -1);
    } else if (what == 0) {
        // Kind 2 loads the one object at the given index; other kinds load the file by name.
        // Values of what other than 0 and 1 do nothing.
        if (request.kind == 2)
            loader_.LoadObject(request.fileName.c_str(), request.index);
        else
            loader_.LoadDataFileByName(12, request.fileName.c_str(), -1);
    }
}
