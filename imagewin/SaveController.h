// The image saves of an image window: commands 18240-18242 (the processed
// image, with its weights as alpha, as Bayer image), the save command 17844
// with its dialog (image processing, graphics with raw data, the whole raw
// image, weights, Bayer encoding and reloading the written file, the master
// dark or flat), the file-name object of the image saves and a stack's
// export. The file choice and the writing are the use case in
// imagedoc/ImageSave.h. It adds its rows to the window's commands.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "data/XFileData.h"
#include "imagewin/PromptQuestions.h"
#include "shell/CommandTable.h"
#include "ui/WindowFileQuestions.h"

class BitmapView;
class QObject;
struct ImageSaveParams;

class SaveController {
public:
    explicit SaveController(BitmapView& view);

    static const CommandTable<SaveController> kTable;

    // Makes the stack job's export (option 0x200) ask for the file and type
    // through the window's image-file data.
    static void InstallStackExport();
    // The file-name object of the image saves, and the questions of the
    // window's file dialogs.
    XFileData& ImageFiles();
    WindowFileQuestions& FileQuestions() { return fileQuestions_; }
    // Asks for the file and writes the image (params.image, or the
    // displayed image computed for null) with the window's JPEG quality:
    // 0 cancelled or failed, 1 an 8-bit file, 2 one of 16 bits or more.
    // chosen, when given, may change the request once the type is known.
    int SaveImage(XFileData& files, ImageSaveParams params,
                  const std::function<bool(int code, ImageSaveParams& params)>& chosen = {});
    // Writes the master dark or flat as a file of its own.
    bool SaveMasterAs(int kind);
    // Whether the image in force carries pixel weights (as of the last
    // recomputation), and its update.
    bool HasWeights() const { return weights_; }
    void UpdateWeightsFlag();
    // Runs a save or load outside a command (a stack's export, closing,
    // a message): its result, or 0 after the box of what it threw.
    int Guarded(const std::function<int()>& work);
    // The box of a save that threw: lack of memory, or the error's own text.
    void ReportCommandFailure(int id, std::exception_ptr error);

private:
    void CmSaveImage(int id, int code, QObject* sender);
    void CeSaveImage(CommandEnabler& ce);
    void CmSave(int id, int code, QObject* sender);
    // rawProposed: the raw-data box was ticked as the dialog's proposal,
    // which holds only for a type that holds data.
    void SaveGraphics(uint32_t checks, bool rawProposed);

    static const CommandRow<SaveController> kRows[];

    BitmapView& view_;
    PromptQuestions questions_;
    WindowFileQuestions fileQuestions_;
    XFileData imageFiles_;
    bool weights_ = false;
    // A type was chosen in this window's save dialog: it starts there again.
    bool typeChosen_ = false;
};
