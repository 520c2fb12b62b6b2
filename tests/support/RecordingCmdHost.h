// A host of a program's run that serves every request with one answer and
// notes each one (its name and its plain arguments), for tests that check
// which requests a built-in makes, or that it makes none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/CmdHost.h"

namespace host_fake {

// Base: CmdHost or a host that hands out ports.
template <class Base = CmdHost>
class RecordingCmdHostOf : public Base {
public:
    // One entry per noted call, in call order and never cleared here, so a test that runs two
    // steps must clear it between them to tell their requests apart.
    std::vector<std::string> requests;
    // Returned by each request that has a result, whatever its arguments; a test sets it before
    // the run to see how a built-in takes another answer.
    int32_t answer = 1;

    int32_t Exit() override { return Note("Exit"); }
    int32_t Quit() override { return Note("Quit"); }
    // Has no result to give, so the answer from Note is dropped; the text still lands in requests.
    void ReportError(const std::string& text) override { Note("ReportError " + text); }
    int32_t Exec(const CmdExecForm& f) override
    {
        // With what "calc", mode 2 and flags 0 the entry is "Exec calc 2 0".
        return Note("Exec " + f.what + " " + std::to_string(f.mode) + " " + std::to_string(f.flags));
    }
    // The text parameter is left as the caller passed it, even though the answer may be 1.
    int32_t LoadCommandText(const std::string& name, std::string&) override { return Note("LoadCommandText " + name); }
    int32_t Echo(int32_t on) override { return Note("Echo " + std::to_string(on)); }
    int32_t Clear() override { return Note("Clear"); }
    int32_t Print(const std::string& text) override { return Note("Print " + text); }
    int32_t PrintArray(Arry&, const char*) override { return Note("PrintArray"); }
    int32_t Pause(int32_t ms) override { return Note("Pause " + std::to_string(ms)); }
    int32_t MessageBox(const CmdMessageBoxForm& f) override { return Note("MessageBox " + f.text); }
    int32_t InputNumbers(const CmdInputForm&, const std::vector<double*>& v) override
    {
        // Notes only how many numbers are asked for: three pointers give "InputNumbers 3", and
        // none of the targets is written.
        return Note("InputNumbers " + std::to_string(v.size()));
    }
    int32_t InputText(const CmdInputForm&, std::string&) override { return Note("InputText"); }
    int32_t InputArray(const CmdInputForm&, Arry&) override { return Note("InputArray"); }
    int32_t InputSet(const CmdInputForm&, int32_t set) override { return Note("InputSet " + std::to_string(set)); }
    // The name noted is the one passed in; it is not changed, so the caller goes on with its own
    // preset.
    int32_t FileDialog(const CmdFileDialogForm&, std::string& name) override { return Note("FileDialog " + name); }
    int32_t WindowKindOffset(int32_t id) override { return Note("WindowKindOffset " + std::to_string(id)); }
    int32_t SelectedFile(int32_t index, std::string&) override { return Note("SelectedFile " + std::to_string(index)); }
    int32_t SelectedCount() override { return Note("SelectedCount"); }
    int32_t SelectFiles(const std::string&) override { return Note("SelectFiles"); }
    int32_t FileInfo(NewStr&, int32_t code, const char**) override { return Note("FileInfo " + std::to_string(code)); }
    int32_t ReadText(int32_t code, const std::string& name, const int32_t*, std::string&) override
    {
        return Note("ReadText " + std::to_string(code) + " " + name);
    }
    int32_t WriteText(int32_t code, const std::string& name, const std::string&, int32_t mode) override
    {
        // The text to be written is not part of the entry, so a test cannot check it through
        // requests.
        return Note("WriteText " + std::to_string(code) + " " + name + " " + std::to_string(mode));
    }
    int32_t Block(CmdBlockStatement s, bool condition) override
    {
        // The statement appears as its enumerator's number and the condition as 1 or 0.
        return Note("Block " + std::to_string(static_cast<int>(s)) + " " + std::to_string(condition));
    }
    int32_t ForEach(CmdForEachState&) override { return Note("ForEach"); }
    int32_t ForRgb(CmdPixelLoopState&) override { return Note("ForRgb"); }

protected:
    // Notes a request; the answer.
    virtual int32_t Note(const std::string& request)
    {
        // Notes before answering; as Note is virtual, a derived fake can override it to choose the
        // answer by request.
        requests.push_back(request);
        return answer;
    }
};
using RecordingCmdHost = RecordingCmdHostOf<>;

}  // namespace host_fake
