// The image window's data-set commands (export of the image and the masters
// into a set, a set shown or taken as master or gradation curve), the macro
// menu that runs command files by name, and the window's help topic. The
// client's data sets come in through the DataSetClient it registers.
#pragma once

#include <cstdint>
#include <exception>

#include "imagewin/PromptQuestions.h"
#include "shell/CommandTable.h"

class BitmapView;
class DataSetClient;
class QObject;

inline constexpr int kImageWindowHelp = 7691;

// The client's data sets for the image windows; null while there is none.
void SetImageDataSetClient(DataSetClient* client);
DataSetClient* ImageDataSetClient();

// The command file of a macro command; null for none (18494 and unknown ids).
const char* MacroCommandFile(int id);

class DataSetController;
// The view's data-set commands, made at their first use and gone with the view.
DataSetController& DataSetCommandsOf(BitmapView& view);

class DataSetController {
public:
    explicit DataSetController(BitmapView& view);

    static const CommandTable<DataSetController> kTable;

    void ReportCommandFailure(int id, std::exception_ptr error);

    // Shows set n (n < 0 asks); false when none was shown.
    bool ChooseDataSetToShow(int32_t n);
    // UM_DATANOTIFY: 17 the sets were renumbered (lParam the move record),
    // 22 sets changed (lParam the query of the changed ones); 0.
    intptr_t OnDataNotify(uintptr_t code, intptr_t lParam);
    // UM_DROPSETS: 0 may the sets be dropped (1), 1 the drop (lParam the
    // drag record): the first set shown, or with drag flag 4 taken as the
    // dark; 1 done, 8 refused.
    intptr_t OnDropSets(uintptr_t what, intptr_t lParam);

private:
    void CmExport(int id, int code, QObject* sender);
    void CmImportMaster(int id, int code, QObject* sender);
    void CmUseDataSet(int id, int code, QObject* sender);
    void CmCurve(int id, int code, QObject* sender);
    void CmMacro(int id, int code, QObject* sender);
    void CmHelp(int id, int code, QObject* sender);
    void CeClient(CommandEnabler& ce);
    // The image exports by the image (the Bayer ones by a Bayer image).
    void CeImageExport(CommandEnabler& ce);
    void CeMasterExport(CommandEnabler& ce);
    void CeCurveExport(CommandEnabler& ce);

    static const CommandRow<DataSetController> kRows[];

    BitmapView& view_;
    PromptQuestions questions_;
};
