// The bright-star and background corrections of an image window: the
// anti-blooming settings (17855), the reflex and scatter settings with the
// raw-dark guard and the progress of the every-pixel spreading (17853,
// 17858), and the surface-correction dialog 19060 with its checks (17851,
// 17852), and the corrections of a marked star or blooming source
// (17854, 17859, 17856) through the mouse tools 17 .. 101. The work is the use cases of imagedoc/PostCorrections.h. It adds
// its rows to the window's commands.
#pragma once

#include <exception>

#include "calib/BrightRuns.h"
#include "calib/ReflexSpread.h"
#include "imagedoc/PolyCorrection.h"
#include "shell/CommandTable.h"

class BitmapView;
class QObject;
class QWidget;
struct SubFieldRange;

// The settings dialogs, each true when closed with OK; hasRegion disables
// the flat box of anti-blooming; flags of the reflex dialog: 1 marked stars,
// 2 scatter, 4 Bayer image.
bool EditAntiBloomingParams(QWidget* parent, AntiBloomingParams& p, bool hasRegion);
bool EditReflexParams(QWidget* parent, ReflexParams& p, int flags);
// Dialog 19060 on the options; true when closed with "Ok".
bool EditPolyCorrOptions(QWidget* parent, PolyCorrOptions& o, bool hasWeights);

// The settings kept for the run of the program, shared by the commands and
// the mouse tools of marked stars and blooming sources.
ReflexParams& KeptReflexParams(bool scatter);
AntiBloomingParams& KeptAntiBloomingParams();
// The raw-dark question before a reflex or scatter correction: true to go
// on (the raw dark then removed when there was one).
bool PassRawDarkGuard(BitmapView& view, bool scatter);
// The anti-blooming correction after its settings (mode 0, 100 or 101) with
// the window's questions; true when tool 101 comes next.
bool RunAntiBloomingInWindow(BitmapView& view, const SubFieldRange* region, int mode);

class PostCorrectionController {
public:
    explicit PostCorrectionController(BitmapView& view) : view_(view) {}

    static const CommandTable<PostCorrectionController> kTable;

    // A handler that threw: the window's box.
    void ReportCommandFailure(int id, std::exception_ptr error);

private:
    void CmAntiBlooming(int id, int code, QObject* sender);
    void CmReflex(int id, int code, QObject* sender);
    void CmPolyCorrection(int id, int code, QObject* sender);
    // 17854, 17859 and 17856: the settings, then the tool whose marked
    // rectangles the reflex and blooming runs correct.
    void CmMarkedCorrection(int id, int code, QObject* sender);
    void CeImage(CommandEnabler& ce);

    static const CommandRow<PostCorrectionController> kRows[];

    BitmapView& view_;
};
