// One diagram read from a plot file (a page's diagram or one of a diagram
// file), as the new-diagram dialog's template and the plot window's loaders
// take it: the last one, or one the user picks among several.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Diagram;

struct DiagramFromFile {
    std::unique_ptr<Diagram> diagram;
    // The message for the user; empty with a diagram or when the choice
    // was cancelled.
    std::string error;
};

// Reads diagram index (counted from 0) of the plot file at path with the
// parts mask of the diagram reader. A negative index takes the last
// diagram; -1 first asks through choose(count), which answers the index or
// -1 to cancel.
DiagramFromFile ReadDiagramFromFile(const char* path, uint32_t parts, int32_t index,
                                    const std::function<int32_t(int32_t count)>& choose);
