// The master-creation commands of an image window: the frames from a file
// dialog, the image list or the current image, the option dialog of the
// kind, the summing job in the progress dialog, the weight question and the
// boxes of the build. The build itself is the use case MasterSetup. It adds
// its rows to the window's commands.
#pragma once

#include <string>

#include <exception>

#include "shell/CommandTable.h"

class BitmapView;
class DroppedFiles;
class ImageDocument;
class QObject;

class MasterController {
public:
    explicit MasterController(BitmapView& view) : view_(view) {}

    static const CommandTable<MasterController> kTable;

    // From chosen files, else from the image list or the current image;
    // true when a master was installed.
    bool CreateMaster(int kind, bool selectFiles, bool add);
    // files null: the image list, or the current image when the list is off.
    bool BuildMaster(int kind, const DroppedFiles* files, bool add, int formatMode);
    // A handler that threw: the memory text for lack of memory, else the
    // window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

private:
    void CmCreateMaster(int id, int code, QObject* sender);
    void CeCreateMaster(CommandEnabler& ce);
    bool TakeImageAsMaster(int kind);
    // "Ja" to the unset file format: the file becomes the list, and the
    // format settings open over its frame.
    void SetFormatOnFirstFile(const std::string& file);
    // A dark for superpixel or binned frames is decoded the same way.
    void DecodeSuperpixelDark();
    ImageDocument& Doc();

    static const CommandRow<MasterController> kRows[];

    BitmapView& view_;
};
