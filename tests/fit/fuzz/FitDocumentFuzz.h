// One fuzz input for the stored fits, shared by the damaged-file test and the
// libFuzzer entry point: the bytes are an xdf stream; every fit in it is
// read into a fit document that already holds data, in the read modes of a
// fit-model file, a question and a project. A failed read must leave the
// document's data as they were; what loads is evaluated and stored again.
// Nothing may crash, hang or grow beyond a bound the file justifies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/XtdMemFile.h"
#include "diagram/Diagram.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitPorts.h"

namespace fitdoc_fuzz {

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The window around the document, answering every question with Yes.
class QuietView : public FitDialogRelay {
public:
    std::string ViewTitle() const override { return "Kurvenfit 1"; }
    void SetWindowTitle(const std::string&) override {}
    void MarkStale() override {}
    void FreeImage() override {}
    void Redraw() override {}
    void PostRecompute() override {}
    void SetBusy(bool) override {}
    void AttachCurve(int) override {}
    void DetachCurve(int) override {}
    void ShowDataOnly() override {}
    void FitAxes() override {}
    void UpdateSettingsDialogs() override {}
    bool LogX() const override { return false; }
    void SetParameterText(const std::string&) override {}
    bool VisibleInLayer() const override { return true; }
    void Hide() override {}
    uint32_t DisplayFlags() const override { return flags; }
    void SetDisplayFlags(uint32_t f) override { flags = f; }
    Diagram* ViewDiagram() override { return diagram.get(); }
    void AdoptDiagram(std::unique_ptr<Diagram> d) override { diagram = std::move(d); }
    void TextPos(double& x, double& y) const override
    {
        x = textX;
        y = textY;
    }
    void SetTextPos(double x, double y) override
    {
        textX = x;
        textY = y;
    }
    uint32_t RangeDialogPos() const override { return 0x80008000u; }
    void OpenRangeDialogAt(uint32_t) override {}
    void FocusWindow() override {}

    uint32_t flags = 0;
    double textX = 0.03, textY = 0.5;
    std::unique_ptr<Diagram> diagram = std::make_unique<Diagram>(2);
};

class YesQuestions : public FitQuestions {
public:
    int SaveConflict(int, const char*) override { return kCancel; }
    bool AskYesNo(const char*, const char*) override { return true; }
    void FileError(const char*, const char*, const char*) override {}
    void ShowError(const char*, const char*) override {}
    bool ChooseFiles(const XFileData&, bool, const char*, std::vector<std::string>&, int&) override { return false; }
    bool AskOkCancel(const char*, const char*) override { return true; }
    Answer AskYesNoCancel(const char*, const char*) override { return Answer::No; }
    int AskIndex(const char*, const char*, int, int preset) override { return preset; }
    bool EditComment(std::string&, bool&, const char*, const char*, const char*) override { return false; }
};

// The referenced set of a project is the window's own data again.
class SameDataClient : public FitClient {
public:
    explicit SameDataClient(FitDocument& d) : doc(d) {}
    bool SetTitle(int32_t, std::string&) override { return false; }
    const char* TransferDataSet(int32_t, bool reference) override
    {
        Arry x = FitArrayOf({0, 1, 2, 3, 4, 5});
        Arry y = FitArrayOf({1, 3, 6, 3, 1, 0.5});
        return doc.TakeData(x, y, reference ? 1 : 0);
    }
    const char* PutFitOnClipboard(const uint8_t*, uint64_t) override { return nullptr; }
    void LoadData(const char*) override {}
    void AddRecentFit(const char*) override {}
    FitDocument& doc;
};

// The largest element count of the document's arrays.
inline uint64_t LargestArray(const FitDocument& d)
{
    uint64_t n = 0;
    for (const Arry* a : {&d.Data().dataX, &d.Data().dataY, &d.Curves().modelX, &d.Curves().modelY, &d.Curves().diffY,
                          &d.Weighting().weights})
        if (!a->IsEmpty())
            n = std::max(n, a->GetElemCount());
    return n;
}

// Reads fit n of the stream in one mode; the texts of failed reads are
// added to errors.
inline void ReadOne(const uint8_t* data, size_t size, int32_t n, int mode, std::vector<std::string>& errors)
{
    XtdMemFile f;
    if (const char* error = f.AttachForeign(data, size)) {
        errors.emplace_back(error);
        return;
    }
    QuietView view;
    YesQuestions questions;
    FitDocument doc(view, questions, -1);
    SameDataClient client(doc);
    doc.SetClient(&client);
    Arry x = FitArrayOf({9, 8});
    Arry y = FitArrayOf({7, 6});
    doc.TakeData(x, y, 4);
    int result = 0;
    const char* error = nullptr;
    if (mode == 5) {
        if (f.SeekEntry(n, XdfCurveFit) == nullptr)
            error = doc.ReadFromProject(f, 0);
    } else {
        error = doc.ReadFit(f, n, mode, &result);
    }
    const std::vector<double> dx = FitValues(doc.Data().dataX);
    Check(dx.size() == FitValues(doc.Data().dataY).size());
    if (error) {
        errors.emplace_back(error);
        Check(*error != 0);
        // The window's data survive a failed read that took none.
        if (!(result & 2) && mode != 5)
            Check(dx == (std::vector<double>{9, 8}));
    }
    // No array beyond what the file holds, or the grid a fit stores.
    Check(LargestArray(doc) <= 64 * static_cast<uint64_t>(size) + (1u << 20));
    if (doc.Model()) {
        try {
            doc.EvaluateModel(true);
        } catch (...) {
            Check(false);
        }
    }
    XtdMemFile again;
    again.InitForWriting(0, "");
    if (doc.WriteFit(again, 1) == nullptr)
        (void)again.Close(true);
}

inline std::vector<std::string> ReadAllFits(const uint8_t* data, size_t size)
{
    std::vector<std::string> errors;
    XtdMemFile f;
    if (const char* error = f.AttachForeign(data, size)) {
        errors.emplace_back(error);
        return errors;
    }
    const auto fits = static_cast<int32_t>(std::min<uint32_t>(f.CountEntries(XdfCurveFit), 4));
    // A project restores its windows (mode 5); any stream may be loaded
    // with or without its data.
    const bool project = (f.GetKind() >> 8) == 0x50726Au;
    for (int32_t n = 0; n < fits; ++n)
        for (int mode : {0, 1, 2, project ? 5 : 1})
            ReadOne(data, size, n, mode, errors);
    return errors;
}

}  // namespace fitdoc_fuzz
