// A client window port that records every call as a line of text, for the
// tests of the client's window operations.
#pragma once

#include <string>
#include <vector>

#include "script/ClientWindowRequests.h"

namespace window_fake {

// Records every call and answers as a client with data view 100 (with
// axes; shown in its layer while visible) would. A test may give its one
// window another id (-1: every id names it), kind index and caption.
class RecordingWindowPort : public ClientWindowPort {
public:
    std::vector<std::string> calls;
    bool visible = true;
    int32_t windowId = 100;
    int32_t windowKind = 0;
    std::string caption = "Datenansicht 1";
    std::vector<int32_t> shownSets;  // the list of the last SetShownSets
    void Add(const std::string& call) { calls.push_back(call); }

    int32_t ShowSetsInDataView(const std::vector<int32_t>& sets, bool reuse, bool background) override
    {
        std::string list;
        for (int32_t n : sets)
            list += std::to_string(n) + ",";
        Add("ShowSets " + list + " " + std::to_string(reuse) + std::to_string(background));
        return 100;
    }
    int32_t KindIndexOf(int32_t id) override { return HasWindow(id) ? windowKind : kClientWindowOtherKind; }
    int32_t FindWindow(ClientWindowKinds k, int32_t n) override
    {
        Add("Find " + std::to_string(k.index) + " " + std::to_string(n));
        return 100;
    }
    int32_t FindWindowByTitle(ClientWindowKinds k, const std::string& title, int32_t mode) override
    {
        Add("FindByTitle " + std::to_string(k.index) + " '" + title + "' " + std::to_string(mode));
        return 100;
    }
    int32_t ChooseWindow(ClientWindowKinds k, const char* prompt) override
    {
        Add(std::string("Choose ") + (prompt ? prompt : "(none)"));
        return 0;
    }
    bool HasWindow(int32_t id) override { return id == windowId || windowId == -1; }
    bool HasView(int32_t) override { return true; }
    bool Close(int32_t) override { Add("Close"); return true; }
    std::string Caption(int32_t) override { return caption; }
    void SetCaption(int32_t, const std::string& text) override { Add("SetCaption '" + text + "'"); }
    void ShowToolTip(int32_t, const std::string& text, int32_t) override { Add("ToolTip '" + text + "'"); }
    bool IsVisibleInLayer(int32_t) override { return visible; }
    void SetShowState(int32_t, int32_t state) override { Add("Show " + std::to_string(state)); }
    void Move(int32_t, int32_t x, int32_t y) override { Add("Move " + std::to_string(x) + " " + std::to_string(y)); }
    void Resize(int32_t, int32_t w, int32_t h) override { Add("Resize " + std::to_string(w) + " " + std::to_string(h)); }
    void SetBackground(int32_t, uint32_t c, bool) override { Add("Background " + std::to_string(c)); }
    bool SetShownSets(int32_t, const int32_t* list, int32_t count, int32_t code) override
    {
        Add("ShownSets " + std::to_string(list != nullptr) + " " + std::to_string(count) + " " + std::to_string(code));
        shownSets.assign(list, list + (list ? count : 0));
        return true;
    }
    bool DataViewTitle(int32_t, std::string& title) override { title = "Titel"; return true; }
    bool SetDataViewTitle(int32_t, const std::string& title) override { Add("SetTitle '" + title + "'"); return true; }
    bool SetAxisRange(int32_t, const AxisRequest&, AxisValues&) override { Add("AxisRange"); return true; }
    bool SetAxisText(int32_t, const AxisRequest&, const std::string& text) override
    {
        Add("AxisText '" + text + "'");
        return true;
    }
};

}  // namespace window_fake
