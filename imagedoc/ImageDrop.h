// Files dropped on an image window, routed as the keys and the drop dialog
// decide: a command file is run, darks or flats go to the master builder,
// a single master file is loaded, light frames replace or extend the list.
// The window supplies the dialogs and services through DropHost.
#pragma once

#include <string>
#include <vector>

class ImageDocument;

struct DropRequest {
    std::vector<std::string> items; // the dropped names, shortcuts resolved
    bool shift = false;             // the keys when the drop arrived
    bool ctrl = false;
};

// The drop dialogs' check boxes, kept for the program run.
struct DropOptions {
    bool settingsAfterFirst = true;      // open the settings after the first image of an empty window
    bool overwriteWithoutSaving = false; // replace a modified list without the save question
};

// Results of the drop dialogs.
enum DropAction {
    DropCancel = 0, DropLights = 1, DropAddLights = 2, DropDarks = 3, DropFlats = 4,
    DropMasterDark = 5, DropMasterBias = 6, DropMasterFlat = 7,
};

class DropHost {
public:
    virtual ~DropHost() = default;
    // Dialog "Bild laden:" (one item) or "Bilder laden:"; enableMask bit 0
    // enables the settings box, bit 1 the overwrite box. A DropAction.
    virtual int AskDropAction(bool oneItem, unsigned enableMask, DropOptions& options) = 0;
    virtual void RunCommandFile(const std::string& path) = 0;
    // Master kind 0 dark, 1 flat; add: extend the present master.
    virtual bool BuildMasterFromFiles(int kind, const std::vector<std::string>& files, bool add,
                                      bool openSettings) = 0;
    // Master kind 0 dark, 1 flat, 2 bias, from one file.
    virtual bool LoadMasterFile(int kind, const std::string& path) = 0;
    // The window's opening of one file: -1 failed, 0 an image, 1 a session or list.
    virtual int OpenImagePath(const std::string& path) = 0;
    virtual bool AskSaveBeforeListChange() = 0;
    virtual bool IsModified() const = 0;
    virtual void ClearModified() = 0;
    virtual bool ReducedMenus() const = 0;
    virtual void OpenSettings() = 0;
    virtual void ShowError(const std::string& text) = 0;
    // Yes 1, No 0, Cancel -1.
    virtual int AskYesNoCancel(const std::string& text, const std::string& caption) = 0;
};

// True when the drop was handled.
bool HandleDrop(ImageDocument& doc, const DropRequest& drop, DropHost& host, DropOptions& options);
