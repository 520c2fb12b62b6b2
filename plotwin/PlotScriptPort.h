// The plot window's port for the command language and other windows: the
// requests carried out on the window's page by PlotRequests, with the
// clipboard, the new-diagram dialog and the error box of the window's Qt
// side.
#pragma once

#include <cstdint>
#include <exception>

#include "plot/PlotRequests.h"

class PlotWidget;

class PlotScriptPort final : public PlotRequests {
public:
    explicit PlotScriptPort(PlotWidget& view);

    bool Copy() override;
    bool Paste() override;
    int32_t AddNewDiagram(int32_t type) override;
    void ReportError(std::exception_ptr error) override;

private:
    PlotWidget& view_;
};
