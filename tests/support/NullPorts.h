// The ports of the command language with every operation answering "nothing
// done": 0, false, an empty text, no curve, no set made (-1), nothing
// written back. A test's
// fake derives from one and overrides only the operations its test uses, so
// a new operation on a port touches no fake.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ScriptInfoAnswer.h"
#include "diagram/PlotPort.h"
#include "script/ClientPort.h"
#include "script/ClientWindowRequests.h"
#include "script/CmdDocument.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"
#include "script/SetPort.h"

namespace null_port {

// Implements the ports with bodies that ignore their arguments and keep no state, so the answers
// depend neither on earlier calls nor on their order. Output arguments are left as the caller
// passed them, except in the two FileName operations that have one, which reset it. Callers must
// therefore look at the returned value before they use an output. An operation that a test relies
// on has to be overridden in the derived fake, and operations that belong together, such as
// setting and reading a flag, have to be overridden together.
class NullPlotPort : public PlotPort {
public:
    bool SetModified(bool) override { return false; }
    bool IsModified() const override { return false; }
    std::string Name() const override { return {}; }
    void SetName(const std::string&) override {}
    int32_t LoadPlot(const std::string&, int32_t) override { return 0; }
    bool Copy() override { return false; }
    bool Paste() override { return false; }
    int32_t AddCurve(const PlotAddress&, const PlotCurveSource&) override { return 0; }
    int32_t SetAxis(const PlotAddress&, PlotAxisChange&) override { return 0; }
    int32_t SetAxisText(const PlotAddress&, const std::string&) override { return 0; }
    int32_t Remove(const PlotAddress&) override { return 0; }
    int32_t SetLineStyle(const PlotAddress&, const PlotLineStyle&) override { return 0; }
    int32_t ReadColors(const PlotAddress&, PlotCurveColors&) const override { return 0; }
    int32_t SetColors(const PlotAddress&, const PlotCurveColors&) override { return 0; }
    int32_t SetColorCoding(const PlotAddress&, const PlotColorCoding&) override { return 0; }
    int32_t SetColorRef(const PlotAddress&, const PlotColorRef&) override { return 0; }
    int32_t SetSymbol(const PlotAddress&, int32_t, int32_t) override { return 0; }
    int32_t SetLegendText(const PlotAddress&, const std::string&) override { return 0; }
    int32_t ShowLegend(const PlotAddress&, bool) override { return 0; }
    const Curve* FindCurve(const PlotAddress&) const override { return nullptr; }
    int32_t CopyStyle(const PlotAddress&, const Curve&) override { return 0; }
    int32_t CopyStyle(const PlotAddress&, const CurveLayoutX&) override { return 0; }
    int32_t CurveArray(const PlotAddress&, uint32_t, Arry&) override { return 0; }
    int32_t SetCurveData(const PlotAddress&, const PlotCurveSource&) override { return 0; }
    PlotSelectionNumbers Selection(const PlotAddress&) const override { return {}; }
    int32_t AddNewDiagram(int32_t) override { return 0; }
    int32_t AddDiagramFromFile(const std::string&, int32_t) override { return 0; }
};

// A fit window without a model.
class NullFitPort : public FitPort {
public:
    // The flag is not remembered: after SetModified(true), IsModified still answers false. A fake
    // that needs the flag overrides both and shares a field between them, as FakePlotPort does.
    bool SetModified(bool) override { return false; }
    bool IsModified() const override { return false; }
    bool HasModel() const override { return false; }
    std::string Comment() const override { return {}; }
    void SetComment(const std::string&) override {}
    int32_t OpenFit(const std::string&, int32_t) override { return 0; }
    bool Save(const std::string*, uint32_t) override { return false; }
    bool Copy() override { return false; }
    bool Paste() override { return false; }
    void View(const FitViewChange&) override {}
    // The comma operator sets named first and then yields the empty text as the result, so the
    // caller's bool has a defined value even if it was not initialized.
    std::string FileName(bool& named) const override { return named = false, std::string(); }
    void SetFileName(const std::string&) override {}
    int32_t OpenText(const std::string&, const TextImportSettings*) override { return 0; }
    int32_t SetAxis(const AxisRequest&, AxisValues&) override { return 0; }
    int32_t SetAxisText(const AxisRequest&, const std::string&) override { return 0; }
    int32_t SetData(const Arry&, const Arry&, int16_t, int32_t) override { return 0; }
    // The array keeps its earlier contents; false is the only sign that no data came.
    bool GetData(Arry&, int32_t) override { return false; }
    int32_t SetWeights(const Arry&) override { return 0; }
    int32_t SetWeightMode(int32_t) override { return 0; }
    int32_t SetSimulationX(const Arry&) override { return 0; }
    int32_t SetSimulationGrid(const FitSimulationGrid&) override { return 0; }
    int32_t GetSimulation(Arry&, int32_t) override { return 0; }
    // Neither pointer is followed, so null is fine for both here; an overriding fake has to check
    // them itself.
    int32_t CalcSimulation(const Arry*, Arry*) override { return 0; }
    // With a count of 0, a loop over the parameters ends before it asks for a value, a name or a
    // text.
    int32_t ParamCount() override { return 0; }
    // The double is not written, so a caller that skips the check of the answer would go on with
    // its own old value.
    bool GetParam(int32_t, double&) override { return false; }
    bool SetParam(const FitParamChange&) override { return false; }
    bool ParamName(int32_t, std::string&) override { return false; }
    bool ParamText(int32_t, std::string&) override { return false; }
    void SetParamFormat(const std::string&) override {}
    int32_t Iterate(const FitIteration&) override { return 0; }
    // A sum of squares cannot be negative, so -1 stays apart from every real result, including the
    // 0 of a perfect fit.
    double ChiSquare() override { return -1; }
    int32_t Undo() override { return 0; }
    int32_t SetIterationCount(int32_t) override { return 0; }
    int32_t SetModel(int32_t, int64_t, const std::string*) override { return 0; }
    // Agrees with HasModel, ModelName and Equation, which also describe a window without a model;
    // a fake that gives itself a model should change them together.
    int32_t ModelId() override { return 0; }
    std::string ModelName() override { return {}; }
    std::string Equation() override { return {}; }
    int32_t AddToPlot(const FitPlotTarget&) override { return 0; }
    int32_t Sub(const FitSubRange&, int32_t) override { return 0; }
    int32_t Unsub(bool, int32_t) override { return 0; }
};

// An image window without a document: asking for it throws.
class NullImagePort : public ImageWindowPort {
public:
    bool SetModified(bool) override { return false; }
    bool IsModified() const override { return false; }
    std::string Description() const override { return {}; }
    void SetDescription(const std::string&) override {}
    // The empty braces build a default answer; its members get their own default initializers, or
    // zero where they have none.
    ScriptInfoAnswer Information(int32_t, int32_t) override { return {}; }
    void RegionInfo(Arry&) override {}
    bool OpenProcessing(const std::string&, int32_t) override { return false; }
    bool OpenImage(const std::string&, int32_t, uint32_t) override { return false; }
    bool SaveProcessing(const std::string&) override { return false; }
    int32_t SaveImage(const std::string&, const ImageSaveForm&) override { return 0; }
    ProcessingFileName ProcessingFile() const override { return {}; }
    void SetProcessingFile(const std::string&) override {}
    bool CopyToClipboard(uint32_t) override { return false; }
    // The other port is not asked for anything, so it stays as it was.
    bool TakeStateFrom(ImageWindowPort&) override { return false; }
    bool Paste() override { return false; }
    // A reference cannot be null, so there is no empty answer to give; throwing std::logic_error
    // stops the test at the call instead of handing out an invalid reference. A fake whose test
    // reaches the document must override this and return one that outlives the caller's use of it.
    const ImageDocument& Document() const override { throw std::logic_error("no document"); }
    bool SetView(const ImageViewChange&) override { return false; }
    bool ShowDataSet(int32_t) override { return false; }
    void TakeDataSetImage(const QuelmoData&) override {}
    int32_t SetData(const ImageDataChange&) override { return 0; }
    // Leaves the array unchanged, like the fit port's GetData.
    bool GetData(Arry&, uint32_t, int32_t) override { return false; }
    void NewImage(const NewImageForm&) override {}
    void SetGradation(const Arry*, const Arry*) override {}
    bool FindStars(Arry&, const StarSearch&) override { return false; }
    void AddStars(const Arry&, const StarPainting&) override {}
    bool MatchStars(const CmdMatchStarsBlock&) override { return false; }
    bool MapImage(const CmdMapImageBlock&) override { return false; }
    void SetRange(const CmdSetRangeRecord&, const CmdSetRangeValues*, const Arry*) override {}
};

// A client without sets, buttons or a running event.
class NullClientPort : public ClientPort {
public:
    int32_t ChangeUserButtons(const UserButtonChange&) override { return 0; }
    // The vector is not cleared, so values left in it from an earlier use remain; only false says
    // that no event is running.
    bool RunningEventValues(bool, std::vector<double>&) override { return false; }
    std::string DataFileName(bool) override { return {}; }
    // Answers -1 where the class's other integer operations answer 0, so that a failed search
    // differs from them.
    int32_t FindSet(const std::string&, int32_t, bool) override { return -1; }
    // The vector serves as input and output in this signature; here it comes back unchanged.
    int32_t ChangeSetLayout(int32_t, SetLayoutCode, std::vector<int32_t>&, bool) override { return 0; }
    int32_t ChangeSetColorRef(int32_t, uint32_t, const std::array<double, 6>&) override { return 0; }
    int32_t CopySetLayout(int32_t, int32_t) override { return 0; }
    int32_t TakeCurveLayout(int32_t, const Curve&) override { return 0; }
    int32_t CopyToClipboard(const CmdClipboardCopy&) override { return 0; }
    // Text and array pointer both stay as passed: a null pointer remains null, and an array the
    // caller already owns is neither freed nor replaced.
    int32_t PasteFromClipboard(int32_t, std::string&, std::unique_ptr<Arry>&) override { return 0; }
};

// A client without windows.
class NullClientWindowPort : public ClientWindowPort {
public:
    int32_t ShowSetsInDataView(const std::vector<int32_t>&, bool, bool) override { return 0; }
    int32_t KindIndexOf(int32_t) override { return 0; }
    // The 0 fits HasWindow, which denies every id. A fake that answers an id here should override
    // HasWindow too, or code that checks the id will be told there is no such window.
    int32_t FindWindow(ClientWindowKinds, int32_t) override { return 0; }
    int32_t FindWindowByTitle(ClientWindowKinds, const std::string&, int32_t) override { return 0; }
    int32_t ChooseWindow(ClientWindowKinds, const char*) override { return 0; }
    bool HasWindow(int32_t) override { return false; }
    bool HasView(int32_t) override { return false; }
    bool Close(int32_t) override { return false; }
    std::string Caption(int32_t) override { return {}; }
    void SetCaption(int32_t, const std::string&) override {}
    void ShowToolTip(int32_t, const std::string&, int32_t) override {}
    bool IsVisibleInLayer(int32_t) override { return false; }
    void SetShowState(int32_t, int32_t) override {}
    void Move(int32_t, int32_t, int32_t) override {}
    void Resize(int32_t, int32_t, int32_t) override {}
    void SetBackground(int32_t, uint32_t, bool) override {}
    // The array of set numbers is not read, so neither a null pointer nor a wrong count matters
    // here.
    bool SetShownSets(int32_t, const int32_t*, int32_t, int32_t) override { return false; }
    // Leaves the title text as it was, unlike NullSetPort's FileName, which empties its text.
    bool DataViewTitle(int32_t, std::string&) override { return false; }
    bool SetDataViewTitle(int32_t, const std::string&) override { return false; }
    // No values are written back, so the caller's AxisValues still hold what it asked for.
    bool SetAxisRange(int32_t, const AxisRequest&, AxisValues&) override { return false; }
    bool SetAxisText(int32_t, const AxisRequest&, const std::string&) override { return false; }
};

// A command window that shows no text, answers no to every question and
// reports no file error.
class NullCmdWindowPort : public CmdWindowPort {
public:
    void WriteText(const std::string&) override {}
    // Answers at once without a dialog, so a test never waits for input; to run the code behind a
    // yes, a fake has to override this.
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    // Drops the message silently; a test that expects a file error must override this to see it.
    void FileError(const std::string&, const std::string&) override {}
};

// The client's sets: none made, nothing read or written.
class NullSetPort : public SetPort {
public:
    // The -1 for "no set made" differs from the 0 that the class's other integer operations
    // answer.
    int32_t CreateSets(int32_t, int32_t) override { return -1; }
    int32_t ClearSet(int32_t) override { return 0; }
    int32_t RemoveSets(int32_t, int32_t) override { return 0; }
    int32_t MoveSets(int32_t, int32_t, int32_t) override { return 0; }
    void AssignSet(int32_t, int32_t, uint32_t) override {}
    int32_t SelectActiveSet(int32_t) override { return 0; }
    // Stays 0 whatever SelectActiveSet was given, since no selection is stored.
    int32_t ActiveSet() override { return 0; }
    std::string Title(int32_t) override { return {}; }
    int32_t Rename(int32_t, const std::string&) override { return 0; }
    int32_t MarkModified(int32_t, bool) override { return 0; }
    // Answers 0 even after MarkModified with true, for the same reason as in the other ports:
    // nothing is kept between calls.
    int32_t IsModified(int32_t) override { return 0; }
    // Empties the text besides answering false, so a string the caller reuses for several sets
    // cannot carry the name of an earlier one over.
    bool FileName(int32_t, std::string& name) override
    {
        name.clear();
        return false;
    }
    int32_t SetFileName(int32_t, const std::string&) override { return 0; }
    int32_t Open(int32_t, const std::string&, int32_t) override { return 0; }
    // The settings are passed by pointer and could be changed by an implementation; here they are
    // neither read nor written, so null is fine.
    int32_t OpenText(int32_t, const std::string&, TextImportSettings*) override { return 0; }
    int32_t OpenBinary(int32_t, const std::string&, const BinImportFormat*) override { return 0; }
    int32_t OpenSheet(int32_t, const std::string&, const SheetRequest&) override { return 0; }
    int32_t OpenImage(int32_t, const std::string&, int32_t) override { return 0; }
    // Does not follow the name pointer and touches no file, so a test that runs a save command
    // leaves nothing on disk.
    bool Save(int32_t, const std::string*, uint32_t) override { return false; }
    bool SaveText(int32_t, const CmdTextExportNames&, int32_t, uint32_t, int32_t) override { return false; }
    bool SaveImage(int32_t, const std::string&, int32_t) override { return false; }
    bool SaveSheet(int32_t, const std::string&, int32_t) override { return false; }
    bool CopySet(int32_t) override { return false; }
    bool PasteIntoSet(int32_t) override { return false; }
    // Only answers 0; no plot port is called, so a test that expects a curve must override this
    // and record the numbers itself.
    int32_t AddToPlot(int32_t, int32_t, int32_t, int32_t) override { return 0; }
};

}  // namespace null_port
