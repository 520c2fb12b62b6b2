// The document behind one curve-fit window: one data set, the fit model, the
// weights, the simulation grid with the model and difference curves, the
// description and the two file names. It asks its questions through
// FitQuestions and tells its view through FitView; the window owns it and
// forwards its commands, so the command language and tests drive the same
// logic.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "data/XFileData.h"
#include "fit/FitPorts.h"

class Curve;
class FitModel;
class xdfile;

// The window's state block: setNumber to plotOptions, 32 bytes as records
// store it.
struct FitStateBlock {
    static constexpr size_t kSize = 32;
    int32_t setNumber = -5;
    int32_t pointMode = 0;
    double simFrom = 0.0;
    double simTo = 0.0;
    int16_t weightMode = 0;
    int16_t dataDims = 2;
    int16_t displayFlags = 4;
    int16_t plotOptions = 1;

    template <class IO>
    void Fields(IO& io)
    {
        io.I32(setNumber);
        io.I32(pointMode);
        io.F64(simFrom);
        io.F64(simTo);
        io.I16(weightMode);
        io.I16(dataDims);
        io.I16(displayFlags);
        io.I16(plotOptions);
    }
};

// The fit and its files: the stored-fit file, its flag byte, the
// description and the floating fit dialog's state as last stored or read.
struct FitFileState {
    static constexpr size_t kDescriptionSize = 80;
    static constexpr size_t kTitleSize = 170;
    XFileData fitFile;
    uint8_t fileFlag = 0;
    std::string description;
    std::array<uint8_t, 8> dialogState{};
};

// The data the window fits: the data file, the pair of arrays, their check
// bits, where they came from (dataSource, setNumber) and their dimension.
struct FitDataState {
    // dataCheck bits.
    static constexpr int32_t kBadX = 1, kBadY = 2, kBadWeights = 8;
    XFileData dataFile;
    Arry dataX, dataY;
    int32_t dataCheck = -1;
    int16_t dataSource = 1;
    int32_t setNumber = -5;
    int16_t dataDims = 2;
};

// The computed curves: the model on its grid, the difference at the data's
// abscissae, the three style curves, which of them the view holds, and the
// recomputation state.
struct FitCurveState {
    // updateFlags bits.
    static constexpr uint32_t kModelStale = 1, kRefitAxes = 2;
    Arry modelX, modelY;
    Arry diffY;
    uint8_t curvesAttached = 0;
    std::array<std::unique_ptr<Curve>, 3> plotCurves;
    uint32_t plotCount = 0;
    uint32_t updateFlags = 0;
    uint32_t recomputeState = 0;
};

// The range dialog's values: the simulation grid (point mode, limits) and
// the fit range.
struct FitGridState {
    // The largest point count of the range dialog.
    static constexpr int32_t kMaxPointMode = 536870911;
    int32_t pointMode = 0;
    double simFrom = 0.0, simTo = 0.0;
    double rangeFrom = 0.0, rangeTo = 0.0;
};

// The weights and the way they were made.
struct FitWeighting {
    Arry weights;
    int16_t weightMode = 0;
};

// The display switches (the k... bits) and the plot options.
struct FitDisplay {
    // displayFlags bits.
    static constexpr int16_t kShowModel = 1, kShowDiff = 2, kSaveData = 4, kDataCopy = 8;
    int16_t displayFlags = 4;
    int16_t plotOptions = 1;
};

class FitDocument {
public:
    // setNumber -5 (a window restored from a project) or -1 (a new window
    // taking the active set or a file).
    FitDocument(FitView& view, FitQuestions& questions, int32_t setNumber);
    ~FitDocument();
    FitDocument(const FitDocument&) = delete;
    FitDocument& operator=(const FitDocument&) = delete;

    void SetClient(FitClient* client) { client_ = client; }

    // ---- title
    // The data-source text.
    std::string DataSourceText() const;
    // Builds the window title and hands it to the view; returns it.
    std::string UpdateTitle();

    // ---- curves and grid
    void RecomputeCurves();
    void RequestRecompute(bool forceStale);
    int BuildSimulationGrid(int32_t mode);
    void ToggleDifference();
    void ToggleFitCurve(bool hideAll);
    void ShowFitCurve();
    void HideModelCurves();
    void ShowDataOnly();

    // ---- weights, range, description, source
    int SetWeights(const Arry& array);
    int SetWeightMode(int mode);
    // Null: the first and last visible X value.
    void SetRangeLimits(const double* limits);
    void SetDescription(const char* text);
    void ModelModified();
    void SetDataSource(int kind);
    // Takes the pair as the window's data (the arrays are swapped with the
    // window's ones); null or the error text.
    const char* TakeData(Arry& x, Arry& y, int kind);
    // A notice of the client about a data set: the code, whether the object
    // is the referenced set, and (code 5) the set's new number.
    void DataNotify(int code, bool isReferencedSet, int32_t newNumber);

    // ---- fit run and model evaluation
    int32_t RunFit(int32_t iterations, bool showErrors, double tolerance);
    // Null or the error text.
    const char* PrepareWeights();
    bool EvaluateModel(bool withDifference);
    void ShowParameterText(bool hideOutsideLayer);
    void ModelChanged();
    void ResetAfterModelChange(bool notify);
    void ParametersChanged(int code);
    // The window's fit dialog hands its edited values to the model; valid
    // values mark the curves stale.
    void TakeDialogValues();
    void ShowError(const char* text);

    // ---- the model
    FitModel* Model() const { return model_.get(); }
    void SetModel(std::unique_ptr<FitModel> m);
    void CloseModel();

    // ---- stored fits (FitFiles.cpp)
    const char* WriteFit(xdfile& f, int flags);
    const char* ReadFit(xdfile& f, int32_t ordinal, int mode, int* result);
    bool SaveFit(bool saveAs, int index, bool showDialog);
    bool AskSaveModel(const char* text);
    void OpenFit();
    int LoadModel(const char* name, int32_t ordinal, int dataMode);
    int LoadModelAsk(const char* name, int32_t ordinal, int dataMode);
    void LoadModelCommand();
    void OpenFile(const char* name);
    // Copies the stored fit at the directory index of the file to the
    // clipboard; false when the entry is no fit or a piece failed.
    bool CopyStoredFit(const char* name, uint32_t index);
    const char* WriteToProject(xdfile& f);
    const char* ReadFromProject(xdfile& f, uint32_t viewFlags);

    // ---- state
    FitStateBlock State() const;
    void SetState(const FitStateBlock& s);
    bool Modified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }

    // ---- the state groups; the dialogs read a group and commit it in one call
    FitFileState& Files() { return files_; }
    const FitFileState& Files() const { return files_; }
    FitDataState& Data() { return data_; }
    const FitDataState& Data() const { return data_; }
    FitCurveState& Curves() { return curves_; }
    const FitCurveState& Curves() const { return curves_; }
    const FitGridState& Grid() const { return grid_; }
    void CommitGrid(const FitGridState& grid) { grid_ = grid; }
    const FitWeighting& Weighting() const { return weighting_; }
    const FitDisplay& Display() const { return display_; }
    void CommitDisplay(const FitDisplay& display) { display_ = display; }

    FitView& View() { return view_; }
    FitQuestions& Questions() { return questions_; }

private:
    void SwitchOnFitCurve();
    // diffY = dataY minus the model at the data's abscissae.
    void ComputeDifference();
    // Weights of the data's full shape take the data's section.
    void WeightsFollowData();
    void ShowDataCurveAlone();
    bool ShowsCurves() const { return (display_.displayFlags & (FitDisplay::kShowModel | FitDisplay::kShowDiff)) != 0; }
    // The user's answer to the non-finite data question; false: cancelled.
    bool CheckData(bool testWeights);
    std::string FitDataSetTitle() const;
    struct StoredFitRead;

    FitFileState files_;
    FitDataState data_;
    FitCurveState curves_;
    FitGridState grid_;
    FitWeighting weighting_;
    FitDisplay display_;
    std::unique_ptr<FitModel> model_;
    FitView& view_;
    FitQuestions& questions_;
    FitClient* client_ = nullptr;
    bool modified_ = false;
    // The window title last built, the caption of the save question.
    std::string title_;
    std::string weightError_;
};
