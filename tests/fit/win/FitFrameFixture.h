// A fit window frame in an MDI area for the window tests: its document's
// client hands the same straight line on every transfer; a helper shows a
// linear model with its curve.
#pragma once

#include <QMdiArea>
#include <memory>
#include <string>
#include <vector>

#include "diagram/DiagObjRef.h"
#include "fit/FitArrays.h"
#include "fit/FitModelDesc.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitWindow.h"
#include "support/ScriptedPrompts.h"
#include "../FitTestSupport.h"

namespace fitwin_fixture {

// A client that hands the document the same pair on every transfer.
class PairClient : public FitClient {
public:
    explicit PairClient(FitDocument& d) : doc(d) {}
    bool SetTitle(int32_t, std::string&) override { return false; }
    const char* TransferDataSet(int32_t n, bool reference) override
    {
        transfers.push_back(n);
        Arry x = FitTestVector({1, 2, 3, 4, 5});
        Arry y = FitTestVector({2, 4, 6, 8, 10});
        return doc.TakeData(x, y, reference ? 1 : 0);
    }
    const char* PutFitOnClipboard(const uint8_t*, uint64_t) override { return nullptr; }
    void LoadData(const char* name) override { loads.push_back(name ? name : ""); }
    void AddRecentFit(const char*) override {}
    FitDocument& doc;
    std::vector<int32_t> transfers;
    std::vector<std::string> loads;
};

struct Fixture {
    Fixture()
    {
        frame = new FitFrame(&client, &counter);
        frame->resize(600, 450);
        view = frame->Window();
        pairs = std::make_unique<PairClient>(frame->Document());
        frame->SetClient(pairs.get());
    }
    FitDocument& Doc() { return frame->Document(); }
    // Data of a straight line with a linear model whose curve is attached.
    void ShowModel()
    {
        Doc().Data().dataSource = 1;
        Doc().Data().setNumber = 2;
        ASSERT_EQ(pairs->TransferDataSet(2, true), nullptr);
        Doc().SetModel(FitTestModel(FitModelPolynomial, 2));
        Doc().ShowFitCurve();
        Doc().RecomputeCurves();
    }
    bool Mark(int32_t kind, int index)
    {
        view->grab();
        DiagObjRef ref;
        ref.Set(kind, index, 0);
        return view->MarkObject(ref, false);
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    QMdiArea client;
    int32_t counter = 10302;
    FitFrame* frame = nullptr;
    FitWindow* view = nullptr;
    std::unique_ptr<PairClient> pairs;
};


}  // namespace fitwin_fixture
