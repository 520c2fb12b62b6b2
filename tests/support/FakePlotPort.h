// A plot port that records every call as a line of text, for the tests of
// the plot requests and the plot built-ins.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "diagram/Curve.h"
#include "diagram/PlotPort.h"
#include "script/CmdPorts.h"
#include "support/FakeClientPort.h"

namespace plot_fake {

// Gives tests a plot port and a client that do no real plotting: each logs requests as text, so a
// test runs a command and compares the collected lines. T writes an address as "diagram/curve", so
// diagram 2, curve 1 appears as "2/1" in the plot port's lines. Answers are fixed, apart from a
// few public fields that a test sets before the run. The port's lines go to calls and the window
// openings to opened; neither list is cleared here, so lines pile up for the life of the object.
inline std::string T(const PlotAddress& t)
{
    return std::to_string(t.diagram) + "/" + std::to_string(t.curve);
}

// Records every call as a line of text and answers 1 (numbers: 3 curves).
class FakePlotPort : public PlotPort {
public:
    // Mutable because ReadColors is const and still has to write its line.
    mutable std::vector<std::string> calls;  // the reads too
    // Shared by SetModified and IsModified; a test may preset it to start from a changed plot.
    bool modified = false;
    Curve curve;  // what FindCurve finds at diagram 2, curve 1
    int32_t removeAnswer = 1;

    void Add(const std::string& call) { calls.push_back(call); }

    // Answers the state before the call, as a caller needs it to restore the flag later. On a
    // fresh fake SetModified(true) logs "SetModified 1" and answers false; a second call answers
    // true.
    bool SetModified(bool on) override
    {
        Add("SetModified " + std::to_string(on));
        const bool was = modified;
        modified = on;
        return was;
    }
    bool IsModified() const override { return modified; }
    std::string Name() const override { return "Plot 2"; }
    void SetName(const std::string& name) override { Add("SetName " + name); }
    int32_t LoadPlot(const std::string& path, int32_t index) override
    {
        Add("LoadPlot " + path + " " + std::to_string(index));
        return 1;
    }
    bool Copy() override
    {
        Add("Copy");
        return true;
    }
    bool Paste() override
    {
        Add("Paste");
        return true;
    }
    // The line tells where the data came from: "AddCurve 2/1 set 5 found" when the source carries
    // the set itself, "AddCurve 2/1 set 5" when it has just the index, and "AddCurve 2/1 arrays"
    // otherwise.
    int32_t AddCurve(const PlotAddress& t, const PlotCurveSource& s) override
    {
        Add("AddCurve " + T(t) + (s.fromSet ? " set " + std::to_string(s.setIndex) + (s.set ? " found" : "") : " arrays"));
        return 3;
    }
    int32_t SetAxis(const PlotAddress& t, PlotAxisChange& c) override
    {
        // A stream prints a floating value of 0.5 as "0.5", where std::to_string would give
        // "0.500000"; expected lines in tests depend on this form.
        std::ostringstream o;
        o << "SetAxis " << T(t) << " " << c.axis << " " << c.options << " " << c.type << " " << c.min << " " << c.max
          << " " << c.n << " " << c.format;
        Add(o.str());
        return 1;
    }
    int32_t SetAxisText(const PlotAddress& t, const std::string& text) override
    {
        Add("SetAxisText " + T(t) + " " + text);
        return 1;
    }
    int32_t Remove(const PlotAddress& t) override
    {
        Add("Remove " + T(t));
        return removeAnswer;
    }
    int32_t SetLineStyle(const PlotAddress& t, const PlotLineStyle& s) override
    {
        // The order here fixes the order in the line: pattern 1, density 2, width 3 and connection
        // 4 end it with "1,2,3,4".
        const int32_t v[4] = {s.pattern, s.density, s.width, s.connection};
        Add("SetLineStyle " + T(t) + " " + Join(v, 4));
        return 1;
    }
    // Fills in fixed colours, so a caller that reads, changes one and writes back can be checked:
    // with nothing changed, SetColors then logs "Colors 2/1 4 5".
    int32_t ReadColors(const PlotAddress& t, PlotCurveColors& c) const override
    {
        c.color = 4;
        c.area[0] = -1;
        c.area[1] = 0x102030;
        c.area[2] = -1;
        c.area[3] = 5;
        calls.push_back("Colors " + T(t) + " read");
        return 1;
    }
    int32_t SetColors(const PlotAddress& t, const PlotCurveColors& c) override
    {
        Add("Colors " + T(t) + " " + std::to_string(c.color) + " " + std::to_string(c.area[3]));
        return 1;
    }
    int32_t SetColorCoding(const PlotAddress& t, const PlotColorCoding& k) override
    {
        std::ostringstream o;
        o << "SetColorCoding " << T(t) << " " << k.use << " " << k.source << " " << k.start << " " << k.end << " "
          << k.hueTurns << " " << k.saturation;
        Add(o.str());
        return 1;
    }
    int32_t SetColorRef(const PlotAddress& t, const PlotColorRef& r) override
    {
        // Logs the mask and the sixth value alone; the cast to int drops any fraction.
        Add("SetColorRef " + T(t) + " " + std::to_string(r.mask) + " " + std::to_string(int(r.values[5])));
        return 1;
    }
    int32_t SetSymbol(const PlotAddress& t, int32_t type, int32_t size) override
    {
        Add("SetSymbol " + T(t) + " " + std::to_string(type) + " " + std::to_string(size));
        return 1;
    }
    int32_t SetLegendText(const PlotAddress& t, const std::string& text) override
    {
        Add("SetLegendText " + T(t) + " " + text);
        return 1;
    }
    int32_t ShowLegend(const PlotAddress& t, bool shown) override
    {
        Add("ShowLegend " + T(t) + " " + std::to_string(shown));
        return 1;
    }
    const Curve* FindCurve(const PlotAddress& t) const override
    {
        // Points into this object, so the answer is valid only while the fake lives, and the
        // caller must not delete it.
        return t.diagram == 2 && t.curve == 1 ? &curve : nullptr;
    }
    // The last word of the line, "curve" or "layout", shows which overload was reached; the
    // source's contents are not logged.
    int32_t CopyStyle(const PlotAddress& t, const Curve& source) override
    {
        Add("CopyStyle " + T(t) + " curve");
        return 1;
    }
    int32_t CopyStyle(const PlotAddress& t, const CurveLayoutX& source) override
    {
        Add("CopyStyle " + T(t) + " layout");
        return 1;
    }
    // Answers 1 without touching the array, so the caller goes on with whatever the array held
    // before.
    int32_t CurveArray(const PlotAddress& t, uint32_t bits, Arry&) override
    {
        Add("CurveArray " + T(t) + " " + std::to_string(bits));
        return 1;
    }
    int32_t SetCurveData(const PlotAddress& t, const PlotCurveSource& s) override
    {
        Add("SetCurveData " + T(t));
        return 1;
    }
    // Leaves no line. Diagram 0 becomes 4 and curve 9 becomes 0, other numbers pass unchanged: 0/9
    // gives 4 and 0, 2/1 gives 2 and 1.
    PlotSelectionNumbers Selection(const PlotAddress& t) const override
    {
        return PlotSelectionNumbers{t.diagram == 0 ? 4 : t.diagram, t.curve == 9 ? 0 : t.curve};
    }
    int32_t AddNewDiagram(int32_t type) override
    {
        Add("AddNewDiagram " + std::to_string(type));
        return 2;
    }
    int32_t AddDiagramFromFile(const std::string& path, int32_t number) override
    {
        Add("AddDiagramFromFile " + path + " " + std::to_string(number));
        return 2;
    }
    // Notes just that an error arrived; the exception is neither rethrown nor described.
    void ReportError(std::exception_ptr) override { Add("ReportError"); }

private:
    // Puts a comma before each value but the first; n = 0 gives an empty text.
    static std::string Join(const int32_t* v, int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += (i ? "," : "") + std::to_string(v[i]);
        return s;
    }
};

// The client as the plot built-ins reach it: its services as the fake
// client writes them down, its data sets by index, and PLOT's window
// opening (a number n answers 15302 + n, a new window newWindowId), each
// form written down.
class FakePlotClient : public client_fake::FakeClientPort, public CmdWindowOpener {
public:
    // Plain pointers that the fake never deletes; the test must keep the sets alive while they are
    // listed here.
    std::map<int32_t, QuelmoData*> sets;
    std::vector<std::string> opened;
    int32_t newWindowId = 15310;

    // Number 3 logs "number 3" and answers 15305. File and empty forms both answer newWindowId, so
    // two such openings get the same id unless the test changes it in between.
    int32_t OpenPlotWindow(const PlotOpenForm& form) override
    {
        switch (form.source) {
        case PlotOpenForm::Source::Number:
            opened.push_back("number " + std::to_string(form.number));
            return form.number + 15302;
        case PlotOpenForm::Source::File:
            opened.push_back("file " + form.file);
            return newWindowId;
        case PlotOpenForm::Source::Empty:
            opened.push_back("empty");
            return newWindowId;
        }
        // Reached only if source holds none of the three listed values.
        return 0;
    }
    // Uses find, since operator[] would add a null entry for each unknown number.
    QuelmoData* DataSet(int32_t n) override
    {
        const auto it = sets.find(n);
        return it == sets.end() ? nullptr : it->second;
    }
};

}  // namespace plot_fake
