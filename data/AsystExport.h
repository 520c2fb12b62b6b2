// The ASYST export of data sets: each set with X and Y becomes one data
// record of its X, Y (and Z) arrays; the first comment line holds the
// export's comment, the second names the program that wrote a new file.
#pragma once

#include <functional>

class DataSetStore;
class IndexList;

// Writes the sets into the file: a new file (or one that replaces an old
// one only when it is whole), or with add the records join an existing
// file. With exactly one set its title becomes the comment. Errors go to
// showError with their caption, once; false then. Sets written lose their
// modified mark; sets without X or Y are left out, which is said.
bool ExportSetsAsAsyst(const char* path, bool add, DataSetStore& store, const IndexList& sets, const char* comment,
                       const std::function<void(const char* text, const char* caption)>& showError);
