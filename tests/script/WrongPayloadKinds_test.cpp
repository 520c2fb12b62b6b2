// Every request family handed arguments that refer to a value of a kind no
// code of it reads: each answers exactly as for missing arguments (the same
// status, text and port calls), nothing crashes, and the value referred to
// stays as it was. A window id that names no window of the request's kind
// is answered 0 without a call on any window.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/NewStr.h"
#include "data/XFileData.h"
#include "data/ScriptedFileQuestions.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/ImportFakes.h"
#include "data/SetExports.h"
#include "data/TextImportFakes.h"
#include "data/XdfSave.h"
#include "data/XdfTestUtil.h"
#include "data/QuelmoData.h"
#include "plot/DiagPrnWin.h"
#include "script/CmdStoreDataSets.h"
#include "script/CmdDocument.h"
#include "script/CmdLoadRequests.h"
#include "script/CmdSaveRequests.h"
#include "script/CmdWindowRequests.h"
#include "script/WindowRegistry.h"
#include "support/FakeImagePort.h"
#include "support/FakePlotPort.h"
#include "support/RecordingFitPort.h"

namespace ORV_UNITY_ID {

namespace {

using fit_fake::RecordingFitPort;

// The dialogs and the client of the command window, each call logged; every
// dialog is cancelled.
class RecordingServices : public CmdWindowServices {
public:
    std::vector<std::string> calls;
    XFileData* fileData = nullptr;

    int32_t MessageBox(const std::string& text, const std::string& caption, int32_t style, bool owned) override
    {
        calls.push_back("MessageBox '" + text + "' '" + caption + "' " + std::to_string(style) + " " +
                        std::to_string(owned));
        return 2;
    }
    bool InputNumbers(const CmdNumberInput& input) override
    {
        calls.push_back("InputNumbers '" + input.text + "' '" + input.caption + "' " +
                        std::to_string(input.fields.size()));
        return false;
    }
    bool InputText(const CmdInputTexts& t, std::string& value) override
    {
        calls.push_back("InputText " + Texts(t) + " '" + value + "'");
        return false;
    }
    bool InputArray(const CmdInputTexts& t, Arry&) override
    {
        calls.push_back("InputArray " + Texts(t));
        return false;
    }
    bool InputSet(const CmdInputTexts& t, int32_t set) override
    {
        calls.push_back("InputSet " + Texts(t) + " " + std::to_string(set));
        return false;
    }
    int32_t WindowKindOffset(int32_t id) override
    {
        calls.push_back("WindowKindOffset " + std::to_string(id));
        return 1;
    }
    bool SendToClient(CmdPanelRequest& r) override
    {
        calls.push_back("SendToClient " + std::to_string(r.code));
        return false;
    }
    void ErrorBox(const std::string& text) override { calls.push_back("ErrorBox " + text); }
    XFileData* ClientFileData() override { return fileData; }

private:
    static std::string Texts(const CmdInputTexts& t)
    {
        return "'" + t.text + "' '" + t.caption + "' '" + t.label + "'";
    }
};

class SilentWindowPort : public CmdWindowPort {
public:
    void WriteText(const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void FileError(const std::string&, const std::string&) override {}
    void ForwardRequest(CmdRequest&) override {}
};

// The exports' questions, each logged; every one is answered OK.
class RecordingExportHost : public SetExportHost {
public:
    std::vector<std::string> calls;
    void ShowError(const char* text, const char*) override { calls.push_back(std::string("error ") + text); }
    bool EditComments(const char*, std::string[4], bool*) override { return calls.push_back("comments"), true; }
    int EditSetComment(const char* caption, std::string&, bool&, bool) override
    {
        calls.push_back(std::string("set comment ") + caption);
        return XdfSaveHost::kOk;
    }
    void AddRecentDataFile(const char* name) override { calls.push_back(std::string("recent ") + name); }
    bool EditExportComment(const char*, std::string&, const char*) override
    {
        return calls.push_back("export comment"), true;
    }
};

constexpr int32_t kImageId = 20303;
constexpr int32_t kFitId = 10304;
constexpr int32_t kPlotId = 15303;

// What a request left behind.
struct Outcome {
    bool served = true;
    int32_t status = 0;
    std::string text;
    std::vector<std::string> calls;
    bool operator==(const Outcome&) const = default;
};

std::string Shown(const Outcome& o)
{
    std::string s = std::to_string(o.served) + " " + std::to_string(o.status) + " '" + o.text + "'";
    for (const std::string& c : o.calls)
        s += " | " + c;
    return s;
}

// A family: serves one request (code and sub-code set) and tells what it
// left behind.
using Family = std::function<Outcome(CmdPanelRequest&)>;

struct FamilyCase {
    const char* name;
    int32_t code;
    std::vector<int32_t> statuses;
    std::array<int64_t, 3> values;
    Family serve;
};

std::vector<int32_t> Range(int32_t from, int32_t to)
{
    std::vector<int32_t> v;
    for (int32_t s = from; s <= to; ++s)
        v.push_back(s);
    return v;
}

CmdRequest AsRequest(const CmdPanelRequest& panel)
{
    CmdRequest r;
    r.type = panel.code;
    r.status = panel.status;
    r.argA = panel.argA;
    r.argB = panel.argB;
    r.argC = panel.argC;
    return r;
}

// The store's per-set operations on a store of two sets; what they changed
// shows in set 0's comment.
Outcome ServeStore(CmdPanelRequest& panel)
{
    DataSetStore store;
    store.InsertSets(0, 2);
    CmdRequest r = AsRequest(panel);
    std::string message;
    const bool served = CmdServeStoreRequest(store, r, &message, "import.txt");
    const char* comment = store.GetSet(0)->Comment();
    return {served, r.status, message, {std::string("comment ") + (comment ? comment : "(none)")}};
}

// The command window's own requests (code: the request type); the client's
// file data and whether the run was stopped show after the calls.
Outcome ServeFrame(CmdPanelRequest& panel)
{
    RecordingServices services;
    ScriptedFileQuestions questions;
    XFileData data;
    data.SetOwner(&questions);
    data.SetName("alt.txt", XFileData::kSetEmpty);
    services.fileData = &data;
    SilentWindowPort port;
    CmdDocument document(port);
    CmdRequest r = AsRequest(panel);
    CmdServeFrameRequest(r, services, document);
    Outcome o{r.type == panel.code, r.status, r.text, services.calls};
    o.calls.push_back(std::string("file ") + (data.GetName() ? data.GetName() : "(none)") + " dialogs " +
                      std::to_string(questions.dialogs) + " stopped " + std::to_string(document.IsStopped()));
    return o;
}

// The loads into set 1 of two sets (of the file named, when one is given in
// place of the second word): the loader's questions and messages, the sheet
// loader's calls and set 1's length.
Outcome ServeLoadOf(CmdPanelRequest& panel, const std::string& name)
{
    DataSetStore store;
    (void)store.InsertSets(0, 2);
    ScriptedImportHost host;
    ScriptedTextImportUi ui;
    DataLoader loader(store, host, ui);
    std::vector<std::string> calls;
    const CmdSheetLoader sheets = [&](const char* name, int32_t n, const SheetRequest&) {
        calls.push_back(std::string("sheet ") + (name ? name : "(none)") + " " + std::to_string(n));
        return true;
    };
    CmdRequest r = AsRequest(panel);
    if (!name.empty())
        r.argB = CmdRefArg(name.c_str());
    const bool served = CmdServeLoadRequest(loader, r, sheets);
    calls.insert(calls.end(), host.log.begin(), host.log.end());
    calls.insert(calls.end(), ui.messages.begin(), ui.messages.end());
    calls.push_back("set 1 " + std::to_string(store.GetSet(1)->Y.GetElemCount()));
    return {served, r.status, r.text, calls};
}

Outcome ServeLoad(CmdPanelRequest& panel)
{
    return ServeLoadOf(panel, "");
}

Outcome ServeLoadNamed(CmdPanelRequest& panel)
{
    static const std::string path = ImportTestPath("wrongkinds", "werte.txt");
    WriteFileBytes(path, {'1', ' ', '1', '0', '\n', '2', ' ', '2', '0', '\n'});
    return ServeLoadOf(panel, path);
}

// The saves of set 1 of three modified sets (into the file named, when one
// is given in place of the second word): the questions, the file dialogs
// asked, which sets are still modified and the size of the file written.
Outcome ServeSaveOf(CmdPanelRequest& panel, const std::string& name)
{
    DataSetStore store;
    (void)store.InsertSets(0, 3);
    for (uint32_t n = 0; n < 3; ++n)
        store.GetSet(n)->flags |= CSF_Modified;
    ScriptedFileQuestions questions;
    XFileData setFile, importFile;
    setFile.SetOwner(&questions);
    importFile.SetOwner(&questions);
    RecordingExportHost host;
    SetExports exports(store, setFile, importFile, host);
    CmdRequest r = AsRequest(panel);
    if (!name.empty()) {
        std::filesystem::remove(name);
        r.argB = CmdRefArg(name.c_str());
    }
    const bool served = CmdServeSaveRequest(exports, r);
    std::vector<std::string> calls = host.calls;
    calls.push_back("dialogs " + std::to_string(questions.dialogs));
    for (uint32_t n = 0; n < 3; ++n)
        calls.push_back("modified " + std::to_string((store.GetSet(n)->flags & CSF_Modified) != 0));
    std::error_code error;
    const auto size = name.empty() ? 0 : std::filesystem::file_size(name, error);
    if (!name.empty())
        calls.push_back(error ? "nothing written" : "written " + std::to_string(size));
    return {served, r.status, r.text, calls};
}

Outcome ServeSave(CmdPanelRequest& panel)
{
    return ServeSaveOf(panel, "");
}

Outcome ServeSaveNamed(CmdPanelRequest& panel)
{
    static const std::string path = ImportTestPath("wrongkinds", "satz.xdf");
    return ServeSaveOf(panel, path);
}

const std::vector<FamilyCase>& Families()
{
    static const std::vector<FamilyCase> families = {
        // The client's own services and windows and the plot, image and fit
        // windows take typed arguments only: a payload of the wrong kind does not compile
        // (ClientPort_test, DesignGuard.WrongPayloadDoesNotCompile,
        // PayloadKinds.*CallsOfAWrongKindDoNotCompile).
        {"data-set store", CRQ_DATASET, Range(1000, 1070), {0, 1, 1}, ServeStore},
        {"set assignment", CRQ_SETASSIGN, {0}, {0, 1, 0}, ServeStore},
        {"message box", CRQ_MSGBOX, Range(0, 3), {0, 0, 0x21}, ServeFrame},
        {"input dialogs", CRQ_INPUTNUMBERS, {0, 1}, {0, 0, 3}, ServeFrame},
        {"input dialogs", CRQ_INPUTTEXT, {0, 1}, {0, 0, 0}, ServeFrame},
        {"input dialogs", CRQ_INPUTARRAY, {0, 1}, {0, 0, 0}, ServeFrame},
        {"input dialogs", CRQ_INPUTSET, {0, 1}, {0, 0, 2}, ServeFrame},
        {"file dialogs", CRQ_OPENDLG, Range(0, 7), {0, 0, 0}, ServeFrame},
        {"file dialogs", CRQ_SAVEDLG, Range(0, 3), {0, 0, 0}, ServeFrame},
        {"window kind", CRQ_WINDOWKIND, {0}, {kPlotId, 0, 0}, ServeFrame},
        {"loads", CRQ_DATASET, Range(1016, 1022), {1, 1, 1}, ServeLoad},
        {"saves", CRQ_DATASET, Range(1021, 1027), {1, 1, 1}, ServeSave},
        {"saves, the comment dialog", CRQ_DATASET, {1022, 1023}, {1, 0, 0x101}, ServeSave},
        // the file named (the second word keeps its name)
        {"loads of a named file", CRQ_DATASET, Range(1017, 1021), {1, 1, 1}, ServeLoadNamed},
        {"saves to a named file", CRQ_DATASET, {1023, 1025, 1026}, {1, 1, 1}, ServeSaveNamed},
    };
    return families;
}

}  // namespace

TEST(WrongPayloadKinds, EveryFamilyAnswersAsForMissingArgumentsAndTouchesNothing)
{
    for (const FamilyCase& family : Families()) {
        for (int32_t status : family.statuses) {
            SCOPED_TRACE(std::string(family.name) + " " + std::to_string(status));
            auto request = [&] {
                CmdPanelRequest r;
                r.code = family.code;
                r.status = status;
                r.argA.value = family.values[0];
                r.argB.value = family.values[1];
                r.argC.value = family.values[2];
                return r;
            };
            CmdPanelRequest missing = request();
            const Outcome expected = family.serve(missing);

            // Each word refers to a place for an array pointer: a kind none
            // of these codes reads.
            Arry* places[3] = {nullptr, nullptr, nullptr};
            CmdPanelRequest wrong = request();
            wrong.argA.ref = &places[0];
            wrong.argB.ref = &places[1];
            wrong.argC.ref = &places[2];
            const Outcome got = family.serve(wrong);
            EXPECT_EQ(Shown(got), Shown(expected));
            EXPECT_EQ(places[0], nullptr);
            EXPECT_EQ(places[1], nullptr);
            EXPECT_EQ(places[2], nullptr);
        }
    }
}

// Loads and saves addressed to a set that is not there (removed, beyond the
// count or negative) answer 0: nothing is read, asked or written.
TEST(DataSetRequestHandles, ASetThatIsNotThereIsAnsweredZeroWithNothingReadOrWritten)
{
    for (int64_t set : {int64_t(2), int64_t(3), int64_t(70000), int64_t(-1), int64_t(-70000)}) {
        for (int32_t op : Range(1017, 1019)) {
            SCOPED_TRACE("load " + std::to_string(op) + " into " + std::to_string(set));
            CmdPanelRequest r;
            r.code = CRQ_DATASET;
            r.status = op;
            r.argA.value = set;
            r.argC.value = 1;
            EXPECT_EQ(Shown(ServeLoadNamed(r)), "1 0 '' | set 1 0");
        }
        for (int32_t op : {1022, 1023}) {
            SCOPED_TRACE("save " + std::to_string(op) + " of " + std::to_string(set));
            CmdPanelRequest r;
            r.code = CRQ_DATASET;
            r.status = op;
            r.argA.value = set == 2 ? 3 : set;
            r.argC.value = 1;
            EXPECT_EQ(Shown(ServeSaveNamed(r)),
                      "1 0 '' | dialogs 0 | modified 1 | modified 1 | modified 1 | nothing written");
        }
    }
}

TEST(WrongPayloadKinds, AReaderGetsOnlyTheKindItAsksFor)
{
    std::string text = "bleibt";
    const int32_t list[2] = {4, 5};
    int32_t mutableList[2] = {6, 7};
    CmdRequestArg a = CmdRefArg(&text);
    EXPECT_EQ(a.Ref<std::string>(), &text);
    EXPECT_EQ(a.Ref<const char>(), nullptr);
    EXPECT_EQ(a.Ref<const int32_t>(), nullptr);
    a = CmdRefArg(list);
    EXPECT_EQ(a.Ref<const int32_t>(), list);
    EXPECT_EQ(a.Ref<int32_t>(), nullptr) << "a read-only list is never handed out for writing";
    a = CmdRefArg(mutableList);
    EXPECT_EQ(a.Ref<int32_t>(), mutableList);
    EXPECT_EQ(a.Ref<const int32_t>(), mutableList) << "a reader that only reads takes a writable list";
    EXPECT_TRUE(a.HasRef());
    a = CmdRefArg(static_cast<int32_t*>(nullptr));
    EXPECT_FALSE(a.HasRef());
    EXPECT_FALSE(CmdRequestArg{}.HasRef());
    EXPECT_EQ(CmdRequestArg{}.Ref<const char>(), nullptr);
}

}  // namespace ORV_UNITY_ID
