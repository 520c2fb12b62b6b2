// An image-window port that logs each call with its arguments, one line per
// call, for the tests of the image-window requests and built-ins.
#pragma once

#include <cstdint>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/ScriptInfoAnswer.h"
#include "script/CmdImageRecords.h"
#include "script/ImageWindowPort.h"

namespace image_fake {

// The number of elements of an array; -1 for none.
inline int32_t CountOf(const Arry* a)
{
    // An array whose RecordCount is not positive counts as 0 without its element count being
    // asked, which keeps it apart from a null pointer in the log.
    return a ? static_cast<int32_t>(a->RecordCount() > 0 ? a->GetElemCount() : 0) : -1;
}

// Writes values into an array as a new 1-D double array.
inline void Fill(Arry& a, const std::vector<double>& values)
{
    const int32_t n = static_cast<int32_t>(values.size());
    // InitN takes a pointer to the extents; with one dimension the address of n is enough.
    a.InitN(ArryElemType::Double, 1, &n);
    // Fetched after InitN has set up the array; the cast to double relies on the element type
    // given there.
    auto* p = reinterpret_cast<double*>(a.Data());
    for (size_t i = 0; i < values.size(); ++i)
        p[i] = values[i];
}

// Logs each call with its arguments, one line per call.
class FakeImagePort : public ImageWindowPort {
public:
    // Mutable because Log is const, so that const queries such as IsModified and Description can
    // be logged too.
    mutable std::vector<std::string> calls;
    // Shared result of the requests that report success; SaveImage and SetData turn it into 1 or
    // 0.
    bool answer = true;
    // Set by the test alone: SetModified logs its argument but does not store it, and returns this
    // value as IsModified does.
    bool modified = true;

    // Here and below the comma operator logs first and then yields the result. A bool is streamed
    // as a digit, giving "SetModified 1".
    bool SetModified(bool m) override { return Log("SetModified", m), modified; }
    bool IsModified() const override { return Log("IsModified"), modified; }
    std::string Description() const override { return Log("Description"), "Beschreibung"; }
    void SetDescription(const std::string& text) override { Log("SetDescription", text); }
    ScriptInfoAnswer Information(int32_t item, int32_t index) override
    {
        Log("Information", item, index);
        ScriptInfoAnswer a;
        // The same number for whatever item and index are asked; the log line tells the requests
        // apart.
        a.number = 42;
        return a;
    }
    void RegionInfo(Arry& out) override { Log("RegionInfo"), Fill(out, {1}); }
    bool OpenProcessing(const std::string& name, int32_t index) override
    {
        return Log("OpenProcessing", name, index), answer;
    }
    bool OpenImage(const std::string& name, int32_t frame, uint32_t flags) override
    {
        return Log("OpenImage", name, frame, flags), answer;
    }
    bool SaveProcessing(const std::string& newName) override { return Log("SaveProcessing", newName), answer; }
    int32_t SaveImage(const std::string& name, const ImageSaveForm& o) override
    {
        // Only the first three form values reach the log.
        return Log("SaveImage", name, o.values[0], o.values[1], o.values[2]), answer ? 1 : 0;
    }
    ProcessingFileName ProcessingFile() const override { return Log("ProcessingFile"), ProcessingFileName{"p.ipr", true}; }
    void SetProcessingFile(const std::string& name) override { Log("SetProcessingFile", name); }
    bool CopyToClipboard(uint32_t option) override { return Log("CopyToClipboard", option), answer; }
    bool TakeStateFrom(ImageWindowPort& source) override
    {
        // The downcast holds only if the source is also a FakeImagePort. Its name goes into the
        // line, so a test can tell which window the state came from.
        return Log("TakeStateFrom", static_cast<FakeImagePort&>(source).name), answer;
    }
    bool Paste() override { return Log("Paste"), answer; }
    // There is no document to hand out a reference to, so the call throws, and it does so without
    // a log line.
    const ImageDocument& Document() const override { throw std::logic_error("no document"); }
    bool SetView(const ImageViewChange& c) override
    {
        return Log("SetView", c.dataSet, c.kind, c.bayer, c.fit, c.zoom), answer;
    }
    bool ShowDataSet(int32_t index) override { return Log("ShowDataSet", index), answer; }
    void TakeDataSetImage(const QuelmoData&) override { Log("TakeDataSetImage"); }
    int32_t SetData(const ImageDataChange& c) override { return Log("SetData", c.flags), answer ? 1 : 0; }
    bool GetData(Arry& result, uint32_t flags, int32_t index) override
    {
        Log("GetData", flags, index);
        // Filled whatever answer says, so a refused request still leaves one element in result.
        Fill(result, {5});
        return answer;
    }
    void NewImage(const NewImageForm& f) override { Log("NewImage", f.width, f.height); }
    void SetGradation(const Arry* x, const Arry* y) override
    {
        // Both curves are needed for the counted form; if either is null the line reads
        // "SetGradation off".
        if (x && y)
            Log("SetGradation", CountOf(x), CountOf(y));
        else
            Log("SetGradation off");
    }
    bool FindStars(Arry& table, const StarSearch& search) override
    {
        // The search must hold at least eight values, logged in their stored order.
        const double* p = search.values;
        Log("FindStars", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        Fill(table, {7, 8});
        return answer;
    }
    void AddStars(const Arry& table, const StarPainting& p) override
    {
        Log("AddStars", CountOf(&table), p.colours, p.factor, p.size);
    }
    bool MatchStars(const CmdMatchStarsBlock& b) override
    {
        // A null reference is logged as -1.
        Log("MatchStars", CountOf(b.reference), b.stars ? "stars" : "master", b.colours, b.options, b.radius);
        // The result is written through the block's pointer, so the caller must have set it, even
        // for a test where answer is false.
        Fill(*b.result, {1, 2, 3});
        return answer;
    }
    bool MapImage(const CmdMapImageBlock& b) override
    {
        Log("MapImage", CountOf(b.transform), b.source ? "source" : "own", b.mode, b.options);
        return answer;
    }
    void SetRange(const CmdSetRangeRecord& r, const CmdSetRangeValues* v, const Arry* regions) override
    {
        // Regions take precedence: when both pointers are given, the values in v do not show in
        // the line.
        if (regions)
            Log("SetRange", r.section, r.given, r.mode, "regions", CountOf(regions));
        else if (v)
            Log("SetRange", r.section, r.given, r.mode, v->x, v->width, v->y, v->height);
        else
            Log("SetRange", r.section, r.given, r.mode, "no values");
    }
    // The exception is neither rethrown nor looked into; the line only proves that an error was
    // reported.
    void ReportError(std::exception_ptr) override { Log("ReportError"); }

    // Give a second port another name to tell the two apart in TakeStateFrom.
    std::string name = "first";

private:
    // Takes arguments of any streamable types, which lets a single helper serve every override.
    template <class... A>
    void Log(const char* what, const A&... args) const
    {
        // The fold puts one space before each argument: "NewImage" with 640 and 480 becomes
        // "NewImage 640 480". Strings are not quoted, so an empty one leaves a trailing space, and
        // doubles appear with the stream's default six significant digits.
        std::ostringstream line;
        line << what;
        ((line << ' ' << args), ...);
        calls.push_back(line.str());
    }
};

}  // namespace image_fake
