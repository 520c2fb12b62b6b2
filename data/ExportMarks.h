// The marks a data set takes once it was exported: the file it went to
// becomes its comment when it had none or had unsaved changes, and the
// unsaved mark goes.
#pragma once

#include <cstdint>
#include <functional>

class DataSetStore;
class IndexList;

// Called with a file that joins the recent data files.
using RecentFileSink = std::function<void(const char* path)>;

// A set without comment, or with unsaved changes, takes path as its comment
// and path goes to recent; then its modified mark is cleared.
void MarkSetExported(DataSetStore& store, int32_t n, const char* path, const RecentFileSink& recent);
void MarkSetsExported(DataSetStore& store, const IndexList& sets, const char* path, const RecentFileSink& recent);
