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

#include "StoreSetsFixture.h"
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

// A family: serves one request (type and sub-code set) and tells what it
// left behind.
using Family = std::function<Outcome(CmdRequest)>;

struct FamilyCase {
    const char* name;
    int32_t type;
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

// The command window's own requests; the client's file data and whether the
// run was stopped show after the calls.
Outcome ServeFrame(CmdRequest r)
{
    RecordingServices services;
    ScriptedFileQuestions questions;
    XFileData data;
    data.SetOwner(&questions);
    data.SetName("alt.txt", XFileData::kSetEmpty);
    services.fileData = &data;
    SilentWindowPort port;
    CmdDocument document(port);
    const int32_t type = r.type;
    CmdServeFrameRequest(r, services, document);
    Outcome o{r.type == type, r.status, r.text, services.calls};
    o.calls.push_back(std::string("file ") + (data.GetName() ? data.GetName() : "(none)") + " dialogs " +
                      std::to_string(questions.dialogs) + " stopped " + std::to_string(document.IsStopped()));
    return o;
}

const std::vector<FamilyCase>& Families()
{
    static const std::vector<FamilyCase> families = {
        // The client's own services, windows and sets and the plot, image and
        // fit windows take typed arguments only: a payload of the wrong kind
        // does not compile (ClientPort_test, DesignGuard.WrongPayloadDoesNotCompile,
        // PayloadKinds.*CallsOfAWrongKindDoNotCompile).
        {"message box", CRQ_MSGBOX, Range(0, 3), {0, 0, 0x21}, ServeFrame},
        {"input dialogs", CRQ_INPUTNUMBERS, {0, 1}, {0, 0, 3}, ServeFrame},
        {"input dialogs", CRQ_INPUTTEXT, {0, 1}, {0, 0, 0}, ServeFrame},
        {"input dialogs", CRQ_INPUTARRAY, {0, 1}, {0, 0, 0}, ServeFrame},
        {"input dialogs", CRQ_INPUTSET, {0, 1}, {0, 0, 2}, ServeFrame},
        {"file dialogs", CRQ_OPENDLG, Range(0, 7), {0, 0, 0}, ServeFrame},
        {"file dialogs", CRQ_SAVEDLG, Range(0, 3), {0, 0, 0}, ServeFrame},
        {"window kind", CRQ_WINDOWKIND, {0}, {kPlotId, 0, 0}, ServeFrame},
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
                CmdRequest r;
                r.type = family.type;
                r.status = status;
                r.argA.value = family.values[0];
                r.argB.value = family.values[1];
                r.argC.value = family.values[2];
                return r;
            };
            const Outcome expected = family.serve(request());

            // Each word refers to a place for an array pointer: a kind none
            // of these codes reads.
            Arry* places[3] = {nullptr, nullptr, nullptr};
            CmdRequest wrong = request();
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
    const std::string text = ImportTestPath("wrongkinds", "werte.txt");
    WriteFileBytes(text, {'1', ' ', '1', '0', '\n', '2', ' ', '2', '0', '\n'});
    const std::string xdf = ImportTestPath("wrongkinds", "satz.xdf");
    for (int32_t set : {2, 3, 70000, -1, -70000}) {
        SCOPED_TRACE(set);
        {
            // The loads into a store of two sets.
            StoreSetsFixture f;
            (void)f.store.InsertSets(0, 2);
            EXPECT_EQ(f.sets.Open(set, text, 1), 0);
            EXPECT_EQ(f.sets.OpenText(set, text, nullptr), 0);
            EXPECT_EQ(f.sets.OpenBinary(set, text, nullptr), 0);
            EXPECT_TRUE(f.importHost.log.empty());
            EXPECT_TRUE(f.ui.messages.empty());
            EXPECT_EQ(f.store.GetSet(1)->Y.GetElemCount(), 0u);
        }
        {
            // The saves of three modified sets.
            StoreSetsFixture f;
            (void)f.store.InsertSets(0, 3);
            for (uint32_t n = 0; n < 3; ++n)
                f.store.GetSet(n)->flags |= CSF_Modified;
            const int32_t target = set == 2 ? 3 : set;
            std::filesystem::remove(xdf);
            EXPECT_FALSE(f.sets.Save(target, nullptr, 1));
            EXPECT_FALSE(f.sets.Save(target, &xdf, 1));
            EXPECT_TRUE(f.exportHost.errors.empty());
            EXPECT_TRUE(f.exportHost.captions.empty());
            EXPECT_EQ(f.questions.dialogs, 0);
            for (uint32_t n = 0; n < 3; ++n)
                EXPECT_TRUE(f.store.GetSet(n)->flags & CSF_Modified) << n;
            EXPECT_FALSE(std::filesystem::exists(xdf));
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
