// The client's Math, Filter and Analysis menus on the sets: each command
// forwards to the data-set commands on the client's store with the client's
// dialogs as their questions.
#pragma once

#include <cstdint>

#include "app/ClientController.h"
#include "app/ClientFeaturePorts.h"

class ClientMathCommands : public ClientController {
public:
    using Port = ClientSetNotices;
    ClientMathCommands(Quelmo& client, ClientSetNotices& notices) : ClientController(client), notices_(notices) {}

    static const CommandTable<ClientMathCommands> kTable;

    // dims 2: a curve; dims 3: a grid or a 3-D list; else the error box.
    bool CheckSetDims(int32_t set, int dims);
    // Commands 7302 to 7399 on the set.
    void MathCommand(int command, int32_t set);
    // Commands 7131 to 7157 on the set.
    void FilterCommand(int command, int32_t set);
    // axis 0 X, 1 Y, 2 Z.
    void ResampleSet(int axis, int32_t set);
    // mode 1 mean, 0 median, 3 Savitzky-Golay.
    void SmoothSet(int mode, int32_t set);
    // The enabler of the smoothing commands on the active set.
    bool EnableSmoothing(int mode) const;
    // mode 0 keeps the grid's axes, 2 builds new ones.
    void GridFromTriangulation(int32_t set, int mode);
    bool AssignSet(int32_t dest, int32_t src);
    // D1 from D2 and D3: modes 0-7 arithmetic, 8 convolution, 9 deconvolution.
    bool TwoSetCommand(int mode);
    // 10 real FFT, 11 inverse real FFT, 12 FFT, 13 inverse FFT.
    bool FourierCommand(int command);

private:
    ClientSetNotices& notices_;

    void CmMathCommand(int id, int code, QObject* sender);
    void CmFilterCommand(int id, int code, QObject* sender);
    void CeFilterCommand(CommandEnabler& ce);
    // The filter menu's popups carry only their hints and always open.
    void CeFilterPopup(CommandEnabler&) {}
    void CmAnalysisCommand(int id, int code, QObject* sender);

    static const CommandRow<ClientMathCommands> kRows[];
};
