// The image-processing files of an image window: opening (17843) and saving
// (17845, the save dialog's choice and the frame's save when it closes) of
// .qim files with their file-name object, and the path change of the list's
// files (18130), and the objects of files that the file-information dialog
// hands the window (UM_LOADFILE). It adds its rows to the window's commands.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "data/XFileData.h"
#include "imagewin/PromptQuestions.h"
#include "shell/CommandTable.h"
#include "ui/WindowFileQuestions.h"

class BitmapView;
struct LoadFileRequest;
class QObject;

class ProcessingController {
public:
    explicit ProcessingController(BitmapView& view);

    static const CommandTable<ProcessingController> kTable;

    // The file-name object of the image-processing files.
    XFileData& Files();
    // Writes the image processing: saveAs asks for the name, kind 3 saves
    // nothing, withDescription lets the user edit the description first.
    bool Save(bool saveAs, int kind, bool withDescription);
    // Opens an image-processing file (null path: asked) and loads record
    // index; askFirst offers to save the present state first.
    bool Open(const char* path, int32_t index, bool askFirst);
    // Before an image-processing file opens (name, when given, the file):
    // the file the window shows, changed, is reopened only when the user
    // gives the changes up; other changes may be saved first. False when
    // the user stays.
    bool AskSaveBeforeOpen(const char* name);
    // A recent directory: a file chosen there opens; cancelled, the
    // directory may become the folder of the image files.
    void OpenInDirectory(const std::string& dir);
    // After a record was loaded from name: the frame is unmodified, the
    // file heads the recent files and a list's master is shown.
    void Loaded(const std::string& name);
    // New paths for the list's files, asked starting at the entry with the
    // number (-1 the master); update marks and redraws. Entries changed.
    int ChangeImagePath(int32_t number, bool update);
    // UM_LOADFILE: what 0 takes the object into the window, 2 copies it to
    // the clipboard (1 when it was put there).
    int OnLoadFile(int what, const LoadFileRequest& request);
    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

private:
    void CmOpen(int id, int code, QObject* sender);
    void CmSaveAs(int id, int code, QObject* sender);
    void CmFileInfo(int id, int code, QObject* sender);
    void CmChangeImagePath(int id, int code, QObject* sender);
    void CeListActive(CommandEnabler& ce);
    // Loads record index of the file the file-name object names.
    bool LoadChosen(int32_t index);

    static const CommandRow<ProcessingController> kRows[];

    BitmapView& view_;
    PromptQuestions questions_;
    WindowFileQuestions fileQuestions_;
    XFileData files_;
};
