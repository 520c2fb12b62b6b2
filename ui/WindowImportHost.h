// The window side of the data import: the questions, boxes and dialogs that
// the Qt-free import layer asks for, answered with the program's message
// boxes, the number input, the row list and the text import dialog; the set
// notices and the busy cursor go to callbacks of the owning client.
#pragma once

#include <QPointer>
#include <functional>

#include "data/ImportRequest.h"
#include "data/TextImportSettings.h"

class QWidget;

class WindowImportHost : public ImportHost, public TextImportUi {
public:
    explicit WindowImportHost(QWidget* owner);

    int32_t AskIndex(const char* caption, const char* prompt, int32_t highest, int32_t proposal,
                     const char* checkText, bool* checked) override;
    int AskYesNoCancel(const char* text, const char* caption) override;
    bool AskYesNo(const char* text, const char* caption) override;
    void ShowError(const char* text, const char* caption) override;
    void FileError(const char* name, const char* text, const char* caption) override;
    void FileNotice(const char* name, const char* text, const char* caption) override;
    bool ChooseRows(const char* caption, const char* prompt, const std::vector<std::string>& rows,
                    IndexList& chosen) override;
    void SetBusy(bool busy) override;
    void AnnounceSetChange(int32_t set) override;
    void AnnounceSetData(int32_t set) override;
    void AddRecentDataFile(const char* path) override;
    void ShowInDataView(uint32_t importFlags) override;
    bool ReplaceLayerNames(const std::vector<std::string>& names) override;
    bool LoadUserButton(xdfile& file, uint32_t entry, const char** error) override;
    int EditBinaryFormat(BinImportFormat& format, RandomFile* file, const char* fileName) override;
    int32_t ImportImageFile(ImportRequest& request, const char* path, uint32_t options) override;
    bool ImportSpreadsheet(ImportRequest& request) override;

    // TextImportUi.
    bool RunDialog(TextImportSettings& settings) override;
    void ShowMessage(const char* text, const char* caption) override;

    // What the client does for the callbacks (each may be empty).
    std::function<void(bool)> onBusy;
    std::function<void(int32_t, bool)> onSetNotice;  // set, after the change
    std::function<void(const char*)> onRecentFile;
    std::function<void(uint32_t)> onDataView;
    std::function<void(const std::vector<std::string>&)> onLayerNames;
    // A user-button record: the reading's error or null.
    std::function<const char*(xdfile&, uint32_t)> onUserButton;
    // The image import (see ImportHost::ImportImageFile); empty: none.
    std::function<int32_t(ImportRequest&, const char*, uint32_t)> onImageImport;
    // The workbook import (see ImportHost::ImportSpreadsheet); empty: none.
    std::function<void(ImportRequest&)> onSheetImport;

private:
    QPointer<QWidget> owner_;
};
