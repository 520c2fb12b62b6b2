// Saving data sets into an xdf file: one data-set record per set, each
// after its comment dialog when asked, the sets written then marked as
// saved in that file.
#pragma once

#include <string>

class DataSetStore;
class IndexList;

// What saving asks of the window layer.
class XdfSaveHost {
public:
    // Answers of the comment dialog.
    static constexpr int kOk = 1, kCancel = 2, kAllOk = 3;

    virtual ~XdfSaveHost() = default;
    virtual void ShowError(const char* text, const char* caption) = 0;
    // The comment dialog of one set: its line (80 characters) and the box
    // "&Nur den aktuellen Ausschnitt speichern" in and out; offerAllOk shows
    // the button "&Alle Ok". kOk, kCancel or kAllOk.
    virtual int EditSetComment(const char* caption, std::string& line, bool& visibleOnly, bool offerAllOk) = 0;
};

// Writes the sets as data-set records into the file: a new file, one that
// replaces the old one only when it is whole, or with add the records join
// an existing file. "Abbrechen" stops before its set; the sets written so
// far are kept. Failures are shown once; false then. The sets written lose
// their modified mark and take the file as their comment and file mark.
bool WriteXdfDataSets(const char* path, bool add, DataSetStore& store, const IndexList& sets, bool ask,
                      XdfSaveHost& host);
