// Writing a page into a project, a plot file or a diagram file, and loading
// a page (or a file of diagrams without page) back into a window.
#include "plot/PlotPageFile.h"

#include <memory>

#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "diagram/DiagList.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"

namespace {

// Errors are plain text pointers with null for success, so a literal can be returned and nobody
// has to free it.
constexpr const char* kPageNoSettingsText = "Die Datei enthält keine Plot-Einstellungen!";
constexpr const char* kPageNoDiagramsText = "Die Datei enthält keine Diagramme!";

// Writes into a fresh file that replaces path only once it is finished.
template <class Write>
const char* SaveFile(const char* path, Write write)
{
    XtdDataFile out;
    if (const char* error = out.Create(path, 0, "", 1))
        return error;
    const char* error = write(out);
    if (error) {
        // The failed write may already have closed the file, hence the test. The result of this
        // close is dropped so that the caller gets the first error, the one that explains the
        // failure.
        if (out.IsOpen())
            (void)out.Close(false);
        return error;
    }
    // Finishing the file can fail too, so its answer is the answer of the whole save.
    return out.Close(true);
}

// The n-th diagram record as a new diagram at the end of the page.
const char* AppendDiagram(xdfile& f, DiagWindow& window, DiagList& list, int32_t n, bool link)
{
    // The diagram is held here until it has been read completely; a failed read destroys it and
    // leaves the list as it was.
    auto d = std::make_unique<Diagram>();
    std::string name;
    if (const char* error = ReadDiagram(f, n, *d, PlotFile::kEverything, &name, link))
        return error;
    list.Insert(d.release(), true, name, -1);
    return nullptr;
}

// Expects result.error to be final, since both the modified mark and the damaged flag are taken
// from it. SetModified comes after DiagramChanged so that its value is the one that stays.
void MarkLoaded(DiagWindow& window, PlotLoadResult& result)
{
    window.DiagramChanged(nullptr);
    window.SetModified(result.error != nullptr);
    result.damaged = result.error != nullptr;
}

}  // namespace

// Stops at the first error and leaves the records already written in the stream; when called
// through SaveFile, the unfinished file is then given up.
const char* WritePlot(xdfile& f, const DiagWindow& window, const DiagList& diagrams)
{
    if (const char* error = WritePage(f, window.Page(), diagrams.Count(), PlotFile::kPageKey))
        return error;
    for (int i = 0; i < diagrams.Count(); ++i) {
        const DiagListNode* node = diagrams.Node(i);
        if (node->diagram)
            if (const char* error = WriteDiagram(f, *node->diagram, PlotFile::kPageDiagramKey, node->name))
                return error;
    }
    return nullptr;
}

const char* SavePlotFile(const char* path, const DiagWindow& window, const DiagList& diagrams)
{
    return SaveFile(path, [&](xdfile& f) { return WritePlot(f, window, diagrams); });
}

const char* SaveDiagramFile(const char* path, const DiagList& diagrams, const std::vector<int>& indices,
                            uint16_t key)
{
    return SaveFile(path, [&](xdfile& f) -> const char* {
        for (int i : indices) {
            // Indices outside the list are passed over without an error, as are nodes without a
            // diagram.
            const DiagListNode* node = i >= 0 && i < diagrams.Count() ? diagrams.Node(i) : nullptr;
            if (node && node->diagram)
                if (const char* error = WriteDiagram(f, *node->diagram, key, node->name))
                    return error;
        }
        return nullptr;
    });
}

const char* ReadDiagrams(xdfile& f, DiagWindow& window, DiagList& list, int32_t first, int32_t count, bool link)
{
    // A page without diagrams is a valid page, so an empty range counts as success.
    if (first < 0 || count <= 0)
        return nullptr;
    // Records are numbered on from first: first 4 and count 3 read records 4, 5 and 6.
    for (int32_t i = 0; i < count; ++i)
        if (const char* error = AppendDiagram(f, window, list, first + i, link))
            return error;
    return nullptr;
}

const char* ReadSelectedDiagrams(xdfile& f, DiagWindow& window, DiagList& list, const std::vector<int32_t>& indices,
                                 bool link)
{
    // The diagrams are appended in the order of the selection, and an index given twice is read
    // twice.
    for (int32_t n : indices)
        if (n >= 0)
            if (const char* error = AppendDiagram(f, window, list, n, link))
                return error;
    return nullptr;
}

int32_t PlotPageToLoad(int32_t count, int32_t index, bool* ask)
{
    *ask = false;
    // With 3 pages, index 1 or 2 is taken as it is. Index 0 and other values out of range give
    // page 2, the last one, with ask set, except that -2 gives the last page without asking.
    if (index >= 1 && index < count)
        return index;
    *ask = index != -2;
    return count - 1;
}

PlotLoadResult LoadPlotPage(xdfile& f, DiagWindow& window, DiagList& list, bool settingsOnly, int32_t index,
                            bool link)
{
    PlotLoadResult result;
    if (f.CountEntries(XdfPlot) > 0) {
        PlotPageCounts counts;
        // An error here returns before the list is cleared, so the old diagrams stay and the
        // result is not marked damaged.
        if ((result.error = ReadPage(f, index, window.Page(), counts)) != nullptr)
            return result;
        result.pageRead = true;
        if (!settingsOnly) {
            list.Clear();
            result.error = ReadDiagrams(f, window, list, counts.first, counts.diagrams, link);
        }
        MarkLoaded(window, result);
        return result;
    }
    if (settingsOnly) {
        result.error = kPageNoSettingsText;
        return result;
    }
    const int32_t all = static_cast<int32_t>(f.CountEntries(XdfDiagram));
    // Tested before the list is cleared, so a file without diagrams does not cost the user the
    // present ones.
    if (all == 0) {
        result.error = kPageNoDiagramsText;
        return result;
    }
    list.Clear();
    // pageRead stays false on this path, because no page settings came from the stream.
    result.error = ReadDiagrams(f, window, list, 0, all, link);
    MarkLoaded(window, result);
    return result;
}
