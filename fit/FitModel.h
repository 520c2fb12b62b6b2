// The model of one curve-fit window: which built-in or user-defined model it
// is, its live parameters (the parameter block of its user fit function),
// the names and display text of the parameters, the fit dialog's settings,
// the fit engine over the parameter block and the 898-byte head that fit
// records store.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fit/FitModelDesc.h"
#include "fit/UserFitFunction.h"

class Arry;
class LSqLinearFit;
class LevenMarqFit;
class NoInfluenceError;
class xdfile;

// The stored head of a fit model, little-endian and packed.
struct FitModelHead {
    static constexpr size_t kSize = 898;
    static constexpr size_t kNameSize = 80;
    static constexpr size_t kFormatSize = 512;

    int16_t id = 0;
    int16_t flags[kFitMaxParams] = {};
    double values[kFitMaxParams] = {};
    int16_t count = 0;
    std::string name;
    uint16_t flagWord = 0;
    std::string format;

    template <class IO>
    void Fields(IO& io)
    {
        io.I16(id);
        io.I16s(flags, kFitMaxParams);
        io.F64s(values, kFitMaxParams);
        io.I16(count);
        io.Text(name, kNameSize);
        io.U16(flagWord);
        io.Text(format, kFormatSize);
    }
};

class FitModel {
public:
    // A user-defined model compiled from the text; a compile error stays as
    // the error text of Function().Code().
    explicit FitModel(const char* programText);
    // A model of the descriptor (none: id 0), no parameters yet.
    explicit FitModel(const FitModelDesc* desc);
    // No model yet (id 0), as before a record is read into it.
    FitModel() : FitModel(static_cast<const FitModelDesc*>(nullptr)) {}
    ~FitModel();
    FitModel(const FitModel&) = delete;
    FitModel& operator=(const FitModel&) = delete;

    // True when the caller must ask for a count (SetCount, then again).
    bool ResetToDefaults();
    void SetCount(int n);
    // 0 when the model changed, else the parameter count.
    int32_t Rebuild(bool modelChanged);
    void DeleteEngines();

    std::string ParamName(int i) const;
    bool IsAdjustable(int i) const;
    int SetFree(int i, bool on);
    void SetName(const char* text);
    void SetFormatText(const char* text);
    int32_t Restore();

    // Iterations done (0: the run failed), -1 for the linear model.
    int32_t Fit(int32_t iterations, const Arry& x, const Arry& y, const Arry* w, double tolerance);
    // The iterations the last Fit of a non-linear model made, also when it threw.
    int32_t IterationsDone() const { return iterationsDone_; }
    // The chi-square of the last run, or of the values as a loaded fit holds
    // them (RememberChiSquare) until a run gives one; -1 with neither.
    double ChiSquare() const;
    double RememberChiSquare(const Arry& x, const Arry& y, const Arry* w);
    void Evaluate(Arry& x, Arry& y);

    void BuildFormatText(std::string& out, const char* separator) const;
    // Expands the template (null: the format text) into out of capacity
    // bytes; the length, or -1 when the capacity was reached (the text is
    // then cut at capacity - 1).
    int32_t FormatParameters(char* out, size_t capacity, const char* templ) const;
    int32_t FormatParametersInto(std::string& out, const char* templ) const;
    int32_t GetFormatItem(int i, std::string& out) const;

    // Null when done, else the error text.
    const char* ToRecord(uint8_t* record, size_t size, uint16_t flagWord);
    const char* FromRecord(const uint8_t* record, size_t size);
    // Reads the program text of the user-defined model from the file's
    // current entry; null when done, else the file's error text.
    const char* LoadUserFunction(xdfile& file);

    int16_t Id() const { return id_; }
    void SetId(int16_t id) { id_ = id; }
    const FitModelDesc* Desc() const { return FindFitModel(id_); }
    const std::string& Name() const { return name_; }
    const std::string& FormatText() const { return format_; }
    uint16_t FlagWord() const { return flagWord_; }
    int32_t Count() const { return function_.Params().count; }
    double* Values() { return function_.Params().values.data(); }
    const uint16_t* Flags() const { return function_.Params().flags.data(); }
    const std::string& SourceText() const { return function_.Text(); }
    UserFitFunction& Function() { return function_; }
    LevenMarqFit* NonlinearEngine() const { return nonlinear_.get(); }
    LSqLinearFit* LinearEngine() const { return linear_.get(); }
    // The flags the engine sees: bit 0 of each block flag, 0 where the
    // parameter is a setting.
    const int16_t* EngineFlags() const { return engineFlags_.data(); }

    bool FreeFlagsChanged() const { return freeFlagsChanged_; }
    bool RestartPending() const { return restart_; }
    void MarkFreeFlagsChanged() { freeFlagsChanged_ = true; }
    // Values or weights were changed from outside the engine.
    void MarkRestart() { restart_ = true; }

    double variationFactor = 1.01;
    static constexpr int32_t kDefaultDigits = 5;
    int32_t digits = kDefaultDigits;
    int32_t iterationCount = 3;

private:
    void RefreshEngineFlags();
    // The block, the engine flags (refreshed) and the code for an engine.
    UserFunctionParams EngineParams();
    int EngineCount() const;
    void BuildEngine();
    // Continues a converged user-defined fit with symmetric differences;
    // the iterations it made.
    // held: the parameters the first run held, replaced by those this one holds.
    int32_t RefineUserFit(int32_t iterations, double tolerance, std::unique_ptr<NoInfluenceError>& held);

    int16_t id_ = 0;
    std::string name_;
    uint16_t flagWord_ = 0;
    std::string format_;
    bool freeFlagsChanged_ = false;
    bool restart_ = false;
    UserFitFunction function_;
    // Declared after the function: destroyed before it.
    std::unique_ptr<LevenMarqFit> nonlinear_;
    std::unique_ptr<LSqLinearFit> linear_;
    std::array<int16_t, kFitMaxParams> engineFlags_{};
    double linearChiSquare_ = -1.0;
    double valuesChiSquare_ = -1.0;
    int32_t iterationsDone_ = 0;
};
