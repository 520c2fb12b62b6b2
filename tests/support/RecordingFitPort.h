// A fit-window port that logs each call with its arguments, one line per
// call, for the tests of the fit-window requests and the fit built-ins.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "plot/DiagPrnWin.h"
#include "script/FitPort.h"

namespace fit_fake {

// Logs each call with its arguments and answers 1 (or true).
class RecordingFitPort : public FitPort {
public:
    // Mutable because const queries such as IsModified and Comment log too.
    mutable std::vector<std::string> calls;

    // The one operation that leaves no line in calls, so a test's expected list must not count it.
    bool HasModel() const override { return true; }
    // Log gives 1, which becomes true here; the flag itself is logged as 1 or 0, so switching it
    // on reads "SetModified 1".
    bool SetModified(bool on) override { return Log("SetModified", on); }
    bool IsModified() const override { return Log("IsModified"); }
    // The comma operator logs first and then yields the fixed text; the 1 from Log is discarded.
    std::string Comment() const override { return Log("Comment"), "Kommentar"; }
    void SetComment(const std::string& text) override { Log("SetComment", text); }
    int32_t OpenFit(const std::string& path, int32_t number) override { return Log("OpenFit", path, number); }
    // A null path is logged as "-", which keeps the mode in the same place: null with mode 2 gives
    // "Save - 2".
    bool Save(const std::string* path, uint32_t mode) override { return Log("Save", path ? *path : "-", mode); }
    bool Copy() override { return Log("Copy"); }
    bool Paste() override { return Log("Paste"); }
    void View(const FitViewChange& v) override { Log("View", v.modelCurve, v.difference, v.dialog); }
    // Logs, then sets named to true, then yields the name, so the caller always sees a window that
    // has a file name.
    std::string FileName(bool& named) const override { return Log("FileName"), named = true, "fit.xft"; }
    void SetFileName(const std::string& name) override { Log("SetFileName", name); }
    int32_t OpenText(const std::string& path, const TextImportSettings* o) override
    {
        // Only whether settings were passed is logged, as 1 or 0, not what they hold.
        return Log("OpenText", path, o != nullptr);
    }
    int32_t SetAxis(const AxisRequest& r, AxisValues& v) override
    {
        // The limits are logged as they come in and are not changed, so the caller gets its own
        // values back.
        return Log("SetAxis", r.reserved, r.axis, r.flags, r.value, v.lower, v.upper);
    }
    int32_t SetAxisText(const AxisRequest& r, const std::string& text) override
    {
        return Log("SetAxisText", r.axis, text);
    }
    int32_t SetData(const Arry&, const Arry&, int16_t source, int32_t set) override
    {
        return Log("SetData", source, set);
    }
    // Answers true but leaves the array untouched; a test that needs data must override this.
    bool GetData(Arry&, int32_t which) override { return Log("GetData", which); }
    int32_t SetWeights(const Arry&) override { return Log("SetWeights"); }
    int32_t SetWeightMode(int32_t mode) override { return Log("SetWeightMode", mode); }
    int32_t SetSimulationX(const Arry&) override { return Log("SetSimulationX"); }
    int32_t SetSimulationGrid(const FitSimulationGrid& g) override
    {
        // The form is cast so that it is logged as a number.
        return Log("SetSimulationGrid", int32_t(g.form), g.count, g.from, g.to);
    }
    int32_t GetSimulation(Arry&, int32_t which) override { return Log("GetSimulation", which); }
    int32_t CalcSimulation(const Arry* x, Arry* y) override { return Log("CalcSimulation", x != nullptr, y != nullptr); }
    int32_t ParamCount() override { return Log("ParamCount"); }
    // Each parameter number, even one out of range, yields 3 and true; the value is set before the
    // call is logged but is not in the line.
    bool GetParam(int32_t number, double& value) override { return value = 3, Log("GetParam", number); }
    bool SetParam(const FitParamChange& c) override
    {
        return Log("SetParam", c.number, c.value, c.keepValue, c.keepFree, c.free);
    }
    bool ParamName(int32_t number, std::string& name) override { return name = "a", Log("ParamName", number); }
    bool ParamText(int32_t number, std::string& text) override { return text = "a=1", Log("ParamText", number); }
    void SetParamFormat(const std::string& format) override { Log("SetParamFormat", format); }
    int32_t Iterate(const FitIteration& run) override { return Log("Iterate", run.count, run.showErrors, run.tolerance); }
    // The 1 from Log doubles as the result, so chi-square is 1.0.
    double ChiSquare() override { return Log("ChiSquare"); }
    int32_t Undo() override { return Log("Undo"); }
    int32_t SetIterationCount(int32_t count) override { return Log("SetIterationCount", count); }
    int32_t SetModel(int32_t id, int64_t count, const std::string* text) override
    {
        return Log("SetModel", id, count, text ? *text : "-");
    }
    int32_t ModelId() override { return Log("ModelId"); }
    std::string ModelName() override { return Log("ModelName"), "Modell"; }
    std::string Equation() override { return Log("Equation"), "y = a*x"; }
    int32_t AddToPlot(const FitPlotTarget& t) override { return Log("AddToPlot", t.plot, t.diagram, t.curves); }
    int32_t Sub(const FitSubRange& r, int32_t dim) override { return Log("Sub", r.start, r.count, r.step, r.relative, dim); }
    int32_t Unsub(bool reset, int32_t dim) override { return Log("Unsub", reset, dim); }

private:
    template <class... A>
    int32_t Log(const char* what, const A&... args) const
    {
        // A fresh stream per call keeps the default format: bools as 1 or 0, floating values to
        // six significant digits, so 0.12345678 is logged as 0.123457.
        std::ostringstream line;
        line << what;
        ((line << ' ' << args), ...);
        // Arguments are parted by single blanks without quotes, so SetData with source 2 and set 5
        // gives "SetData 2 5", and a call without arguments gives just its name.
        calls.push_back(line.str());
        return 1;
    }
};

}  // namespace fit_fake
