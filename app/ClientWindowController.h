// The client's side of the programs' window operations: each
// ClientWindowPort operation done on the client's document windows (see
// script/ClientWindowRequests.h).
#pragma once

#include "script/ClientWindowRequests.h"

class DMDIChild;
class Quelmo;
class QWidget;

class ClientWindowController : public ClientWindowPort {
public:
    explicit ClientWindowController(Quelmo& client) : client_(client) {}

    int32_t ShowSetsInDataView(const std::vector<int32_t>& sets, bool reuse, bool background) override;
    int32_t KindIndexOf(int32_t id) override;
    int32_t FindWindow(ClientWindowKinds kinds, int32_t n) override;
    int32_t FindWindowByTitle(ClientWindowKinds kinds, const std::string& title, int32_t mode) override;
    int32_t ChooseWindow(ClientWindowKinds kinds, const char* prompt) override;
    bool HasWindow(int32_t id) override;
    bool HasView(int32_t id) override;
    bool Close(int32_t id) override;
    std::string Caption(int32_t id) override;
    void SetCaption(int32_t id, const std::string& text) override;
    void ShowToolTip(int32_t id, const std::string& text, int32_t maxWidth) override;
    bool IsVisibleInLayer(int32_t id) override;
    void SetShowState(int32_t id, int32_t state) override;
    void Move(int32_t id, int32_t x, int32_t y) override;
    void Resize(int32_t id, int32_t width, int32_t height) override;
    void SetBackground(int32_t id, uint32_t color, bool diagramView) override;
    bool SetShownSets(int32_t id, const int32_t* list, int32_t count, int32_t code) override;
    bool DataViewTitle(int32_t id, std::string& title) override;
    bool SetDataViewTitle(int32_t id, const std::string& title) override;
    bool SetAxisRange(int32_t id, const AxisRequest& request, AxisValues& values) override;
    bool SetAxisText(int32_t id, const AxisRequest& request, const std::string& text) override;

private:
    // The window's view, or its own client widget where it keeps no view.
    QWidget* ViewOf(int32_t id) const;
    // The view, else the frame: what takes the focus.
    QWidget* FocusTarget(int32_t id) const;
    DMDIChild* ShowMarkedInDataView(bool reuse, bool background);

    Quelmo& client_;
};
