// Reading one diagram of a plot file (see DiagramFromFile.h).
#include "diagram/DiagramFromFile.h"

#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"

// Opens the file, settles which diagram is meant, reads it and closes the file again. A result
// with neither diagram nor error means that the choice was cancelled.
DiagramFromFile ReadDiagramFromFile(const char* path, uint32_t parts, int32_t index,
                                    const std::function<int32_t(int32_t count)>& choose)
{
    DiagramFromFile result;
    XtdDataFile f;
    if (const char* error = f.Open(path, 0)) {
        result.error = error;
        return result;
    }
    const int32_t count = static_cast<int32_t>(f.CountEntries(XdfDiagram));
    if (count == 0) {
        result.error = "Die Datei enthält keine Diagramme!";
    } else if (index >= count) {
        result.error = "Die Datei enthält das gewünschte Diagramm nicht!";
    } else {
        // With three diagrams, -1 asks, while -2, or -1 without choose, takes index 2.
        if (index == -1 && count > 1 && choose)
            index = choose(count);
        else if (index < 0)
            index = count - 1;
        // Checked again because choose may answer -1 or a number the file does not have.
        if (index >= 0 && index < count) {
            auto d = std::make_unique<Diagram>();
            if (const char* error = ReadDiagram(f, index, *d, parts, nullptr, false))
                result.error = error;
            else
                result.diagram = std::move(d);
        }
    }
    (void)f.Close(false);
    return result;
}
