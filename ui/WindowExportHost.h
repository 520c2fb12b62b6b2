// The window side of the data exports: the error boxes and the comment
// dialogs that the Qt-free exports ask for; files that join the recent data
// files go to a callback of the owning client.
#pragma once

#include <QPointer>
#include <functional>

#include "data/SetExports.h"

class QWidget;

class WindowExportHost : public SetExportHost {
public:
    explicit WindowExportHost(QWidget* owner);

    void ShowError(const char* text, const char* caption) override;
    // Four lines of 80 bytes; with tab the box "&Tabulator als Trennzeichen
    // verwenden".
    bool EditComments(const char* caption, std::string lines[4], bool* tab) override;
    // One line of 80 bytes with the box "&Nur den aktuellen Ausschnitt
    // speichern"; with offerAllOk the third button reads "&Alle Ok".
    int EditSetComment(const char* caption, std::string& line, bool& visibleOnly, bool offerAllOk) override;
    void AddRecentDataFile(const char* path) override;
    // One line of 80 bytes with the note as a greyed box beneath it.
    bool EditExportComment(const char* caption, std::string& line, const char* note) override;

    std::function<void(const char*)> onRecentFile;

private:
    QPointer<QWidget> owner_;
};
