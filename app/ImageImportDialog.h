// Dialog 17180 "Zielformat für Bild-Import:": the format the pixel values of
// an imported image file become (packed 24-bit colour, 48-bit colour, grey
// from a weighted or a plain mean) or an image window instead of a data set;
// and the client's side of the image import built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "imagedoc/ImageImport.h"

class QWidget;

struct ImageImportDialogIds {
    static constexpr int kResource = 17180, kGroup = 17181, kOk = 17187;
    // Choice i (an ImageImportFormat) is radio button kGroup + 1 + i.
    static constexpr int k24Bit = 17182, k48Bit = 17183, kWeightedGrey = 17184, kMeanGrey = 17185,
                         kWindow = 17186;
    static constexpr int32_t kHelpTopic = 7641;
};

// The format chosen, starting at start; without offerWeighted the weighted
// grey is disabled. -1 when the dialog is not closed with OK.
int AskImportFormat(QWidget* parent, int start, bool offerWeighted);

// The client's answers to the image import: the dialog and the file's
// information in the warning box over the client's window, a new image
// window through openWindow (true when it opened).
class ClientImageImportUi : public ImageImportUi {
public:
    using WindowOpener = std::function<bool(const char* fileName)>;
    ClientImageImportUi(QWidget& window, WindowOpener openWindow)
        : window_(window), openWindow_(std::move(openWindow))
    {
    }

    int ChooseImportFormat(int start, bool offerWeighted) override;
    int& KeptImportFormat() override;
    void ShowFileNote(const char* fileName, const char* text) override;
    bool OpenImageWindow(const char* fileName) override;

private:
    QWidget& window_;
    WindowOpener openWindow_;
};
