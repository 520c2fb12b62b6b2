/*
 * Runs DataImporter on a real DataSetStore, with a ScriptedImportHost standing in for the dialogs.
 * The host takes its answers from queues, treats an empty queue as a cancel and logs each question
 * as one text with fields split by "|". Tests fill the store through Fixture, queue answers, call
 * the importer and then compare log, return value and store. Where a call must change nothing, a
 * Snapshot taken before it is compared with one taken after it. The last used import flags are
 * global, so the test that writes them resets them.
 */
#include "data/DataImporter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/DataSetStore.h"
#include "ImportFakes.h"

namespace ORV_UNITY_ID {

namespace {

// The end value is chosen so that the step is 1: n = 4 and first = 5 give 5, 6, 7, 8.
void Fill(Arry& a, uint32_t n, double first)
{
    a.Init1D(ArryElemType::Double, n);
    a.FillLinear(first, first + n - 1);
}

// A store of n sets; set i holds X and Y of i + 1 values when full.
struct Fixture {
    explicit Fixture(int n, bool full = true) : importer(store, host)
    {
        (void)store.InsertSets(0, n);
        // Set 2 gets X = 20, 21, 22, Y = 200, 201, 202 and the title "Satz 2". The differing
        // lengths and values make a swapped or shifted set visible. With full false the sets stay
        // empty and untitled.
        for (int i = 0; full && i < n; ++i) {
            Fill(store.GetSet(uint32_t(i))->X, uint32_t(i + 1), 10.0 * i);
            Fill(store.GetSet(uint32_t(i))->Y, uint32_t(i + 1), 100.0 * i);
            store.GetSet(uint32_t(i))->SetTitle(("Satz " + std::to_string(i)).c_str());
        }
    }
    // Titles and values of every set, to see that nothing changed.
    std::string Snapshot() const
    {
        std::string s;
        for (uint32_t i = 0; i < store.SetCount(); ++i) {
            const QuelmoData* set = store.GetSet(i);
            s += std::string(set->Title()) + ":";
            for (const Arry* a : {&set->X, &set->Y, &set->Z}) {
                // Values are listed for one-dimensional arrays; one of higher rank leaves just its
                // separator.
                if (a->Rank() == 1)
                    for (double v : ImportedValues(*a))
                        s += std::to_string(v) + ",";
                s += a->IsEmpty() ? "-" : "";
                s += "|";
            }
            // The flags belong to the snapshot, so a mark that was set or cleared counts as a
            // change too.
            s += std::to_string(set->flags) + "\n";
        }
        return s;
    }
    // Members are built in the order of declaration, so store and host must stand before the
    // importer that is constructed from them.
    DataSetStore store;
    ScriptedImportHost host;
    DataImporter importer;
};

}  // namespace

TEST(ChooseReadTarget, SettlesTheTargetAsTheTableSays)
{
    {
        Fixture f(3);
        uint32_t flags = 0;
        // Target 3 is one past the last of three sets: the set is appended without a question.
        EXPECT_EQ(f.importer.ChooseReadTarget(3, &flags), 3);
        EXPECT_EQ(f.store.SetCount(), 4u);
        EXPECT_TRUE(f.host.log.empty());
    }
    {
        Fixture f(5);
        uint32_t flags = 0;
        // Set 3 exists and overwriting is off, so an empty set is inserted there and the old one
        // moves to 4.
        EXPECT_EQ(f.importer.ChooseReadTarget(3, &flags), 3);
        EXPECT_EQ(f.store.SetCount(), 6u);
        EXPECT_TRUE(f.store.GetSet(3)->X.IsEmpty());
        EXPECT_STREQ(f.store.GetSet(4)->Title(), "Satz 3");
        flags = kImportOverwrite;
        // With the overwrite flag the existing set is the target and the count stays at 6.
        EXPECT_EQ(f.importer.ChooseReadTarget(1, &flags), 1);
        EXPECT_EQ(f.store.SetCount(), 6u);
        // Target 0 is never shifted.
        flags = 0;
        EXPECT_EQ(f.importer.ChooseReadTarget(0, &flags), 0);
        EXPECT_STREQ(f.store.GetSet(0)->Title(), "Satz 0");
    }
}

TEST(ChooseReadTarget, AsksWithTheLastReadSetAndACancelChangesNothing)
{
    Fixture f(3);
    // This position comes back as the preset in the logged question.
    f.store.SetInsertPosition(2);
    const std::string before = f.Snapshot();
    uint32_t flags = kImportOverwrite;
    LastImportFlags() = 0;
    // Target -1 means ask, and -2 reports the cancel. The box is shown ticked because of the
    // caller's flags, while the remembered flags are 0.
    EXPECT_EQ(f.importer.ChooseReadTarget(-1, &flags), -2);
    ASSERT_EQ(f.host.log.size(), 1u);
    EXPECT_EQ(f.host.log[0], "index|Datensatzauswahl|Zieldatensatz für die Leseoperation:|3003|2|"
                             "&Vorhandene Daten überschreiben (statt Datensatz einzufügen)\n"
                             "  Achtung: Ersetzt auch referenzierte Daten!|on");
    EXPECT_EQ(f.Snapshot(), before);
    // The answer inserts a new set at 1 and is remembered.
    f.host.indexAnswers.push_back({1, false});
    // The unticked box clears the overwrite flag in the caller's variable, so the set is inserted
    // and not replaced.
    EXPECT_EQ(f.importer.ChooseReadTarget(-1, &flags), 1);
    EXPECT_EQ(flags & kImportOverwrite, 0u);
    EXPECT_EQ(LastImportFlags(), flags);
    EXPECT_EQ(f.store.SetCount(), 4u);
    EXPECT_TRUE(f.store.GetSet(1)->X.IsEmpty());
    // A new request starts with the remembered flags, so it has to be created after the answer.
    ImportRequest r;
    EXPECT_EQ(r.importFlags, flags);
    LastImportFlags() = 0;
}

TEST(ChooseTargetSet, CancelGivesMinusOneAndNewNumbersCreateTheSet)
{
    Fixture f(2);
    // Without option bits the question has no check box, and a cancel gives -1 here, not -2 as in
    // ChooseReadTarget.
    EXPECT_EQ(f.importer.ChooseTargetSet("Welcher?", -1, 0, nullptr), -1);
    EXPECT_EQ(f.host.log.back(), "index|Datensatzauswahl|Welcher?|2|0|<none>|off");
    f.host.indexAnswers.push_back({5, true});
    // Preset 7 lies beyond the two sets and is shown as 0. Answer 5 creates the sets up to that
    // number, which makes six.
    EXPECT_EQ(f.importer.ChooseTargetSet("Welcher?", 7, 1 | 2 | 4, nullptr), 5);
    EXPECT_EQ(f.host.log.back(), "index|Datensatzauswahl|Welcher?|3002|0|"
                                 "Weitere Datensätze in der bisherigen Abfolge (statt aufeinanderfolgend)|off");
    EXPECT_EQ(f.store.SetCount(), 6u);
}

TEST(AssignArrays, AsksBeforeFieldsAreLostInTheOneOrTheManyFieldForm)
{
    // Set 3 holds four values, X being 30 to 33, so the new arrays of four match it in length.
    Fixture f(4);
    QuelmoData* set = f.store.GetSet(3);
    Fill(set->Z, 4, 0);
    set->Set2D(false);
    ImportRequest r;
    r.target = 3;
    uint32_t flags = kImportOverwrite;
    Arry y;
    Fill(y, 4, 1);
    // Only Y: X and Z would go.
    f.host.yncAnswers.push_back(kAnswerNo);
    // Of the three answers, No keeps the fields that were not supplied, Yes deletes them and
    // Cancel gives up the whole assignment.
    ASSERT_TRUE(f.importer.AssignArrays(r, nullptr, &y, nullptr, 0, false, true, &flags));
    // The user sees set numbers counted from one: target 3 is "Datensatz 4".
    EXPECT_EQ(f.host.log.back(), "ync|Datensatz zuweisen:|Das X- und das Z-Feld von Datensatz 4 sind im neuen "
                                 "Datensatz nicht vorhanden!\nSollen diese Felder gelöscht werden?");
    // No keeps X and Z as they were; Y is the one given.
    EXPECT_EQ(ImportedValues(set->Z), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(ImportedValues(set->X), (std::vector<double>{30, 31, 32, 33}));
    EXPECT_EQ(ImportedValues(set->Y), (std::vector<double>{1, 2, 3, 4}));
    // X and Y: only Z, in the one-field form; Yes deletes it.
    Arry x;
    Fill(x, 4, 5);
    f.host.yncAnswers.push_back(kAnswerYes);
    ASSERT_TRUE(f.importer.AssignArrays(r, &x, &y, nullptr, 0, false, true, &flags));
    EXPECT_EQ(f.host.log.back(), "ync|Datensatz zuweisen:|Das Z-Feld von Datensatz 4 ist im neuen Datensatz "
                                 "nicht vorhanden!\nSoll dieses Feld gelöscht werden?");
    EXPECT_TRUE(set->Z.IsEmpty());
    EXPECT_EQ(ImportedValues(set->X), (std::vector<double>{5, 6, 7, 8}));
    EXPECT_EQ(ImportedValues(set->Y), (std::vector<double>{1, 2, 3, 4}));
    // Cancel stores nothing.
    Fill(set->Z, 4, 0);
    const std::string before = f.Snapshot();
    // No answer is queued any more, so the question about Y and Z is cancelled and the given X
    // must not be stored either.
    EXPECT_FALSE(f.importer.AssignArrays(r, &x, nullptr, nullptr, 0, false, true, &flags));
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(AssignArrays, AMissingXSharesTheTemplateWithoutAQuestion)
{
    Fixture f(3);
    ImportRequest r;
    r.target = 2;
    uint32_t flags = kImportOverwrite;
    Arry y;
    Fill(y, 1, 9);
    // The mode 2 * 1 + 2 selects set 1 as the template for X. Its X is shared, not copied,
    // although it has two values and Y just one.
    ASSERT_TRUE(f.importer.AssignArrays(r, nullptr, &y, nullptr, 2 * 1 + 2, false, true, &flags));
    EXPECT_TRUE(f.host.log.empty());
    EXPECT_TRUE(f.store.GetSet(2)->X.SharesBuffer(f.store.GetSet(1)->X));
    EXPECT_EQ(ImportedValues(f.store.GetSet(2)->Y), (std::vector<double>{9}));
}

TEST(AssignArrays, AFailureWhileBuildingTheArraysLeavesTheSetAsItWas)
{
    Fixture f(3);
    ImportRequest r;
    r.target = 1;
    uint32_t flags = kImportOverwrite;
    Arry x, y;
    Fill(x, 3, 1);
    Fill(y, 3, 2);
    const std::string before = f.Snapshot();
    // Step 0 passes and step 1 fails, so the failure comes after the work has begun.
    f.importer.SetBuildHook([](int i) {
        if (i == 1)
            throw std::bad_alloc();
    });
    for (uint32_t mode : {0u, uint32_t(DataImporter::kTakeArrays)}) {
        // The exception does not leave AssignArrays; it becomes false and an error message. The
        // second round reuses x and y, which works because the first left them intact.
        EXPECT_FALSE(f.importer.AssignArrays(r, &x, &y, nullptr, mode, false, false, &flags));
        EXPECT_EQ(f.Snapshot(), before);
        EXPECT_EQ(f.host.log.back(),
                  "error|Fehler bei der Erzeugung eines Datensatzes:|Nicht ausreichend Speicher verfügbar!");
        // Taken arrays go back to the caller.
        EXPECT_EQ(ImportedValues(x), (std::vector<double>{1, 2, 3}));
    }
}

TEST(FinishReadSet, NamesTheSetAndMovesTheRequestOn)
{
    Fixture f(2, false);
    ImportRequest r;
    r.target = 0;
    // Mixed separators: the title takes the part after the last one of either kind, the comment
    // keeps the full path.
    r.fileName = "/tmp/x\\a.txt";
    f.importer.FinishReadSet(r, "U vs. I", "Zeile 1, 2", true);
    EXPECT_STREQ(f.store.GetSet(0)->Title(), "U vs. I (a.txt, Zeile 1, 2)");
    EXPECT_STREQ(f.store.GetSet(0)->Comment(), "/tmp/x\\a.txt");
    EXPECT_EQ(f.store.GetSet(0)->flags & kImportMarks, kImportMarks);
    // Finishing moves the target from 0 to 1, so the next call with the same request names set 1.
    EXPECT_EQ(r.target, 1);
    EXPECT_EQ(r.setsRead, 1);
    EXPECT_EQ(f.importer.LastReadIndex(), 1);
    // Without both texts the title stays empty, even though the request still has a file name.
    f.importer.FinishReadSet(r, nullptr, nullptr, false);
    EXPECT_STREQ(f.store.GetSet(1)->Title(), "");
    f.importer.ClearImportMarks();
    EXPECT_EQ(f.store.GetSet(0)->flags & kImportMarks, 0u);
}

TEST(AskDropZ, AsksOnlyForASetWithZ)
{
    Fixture f(2);
    EXPECT_TRUE(f.importer.AskDropZ(0, false));
    EXPECT_TRUE(f.host.log.empty());
    Fill(f.store.GetSet(1)->Z, 2, 0);
    // Answers are used up in this order. No returns true and keeps Z, Cancel returns false, Yes
    // returns true and deletes Z; true therefore means go on, not that Z is gone.
    f.host.yncAnswers = {kAnswerNo, kAnswerCancel, kAnswerYes};
    EXPECT_TRUE(f.importer.AskDropZ(1, false));
    EXPECT_EQ(f.host.log.back(), "ync|Datensatz zuweisen:|Bestehendes Z-Array von Datensatz 2 löschen?");
    EXPECT_FALSE(f.store.GetSet(1)->Z.IsEmpty());
    EXPECT_FALSE(f.importer.AskDropZ(1, false));
    EXPECT_TRUE(f.importer.AskDropZ(1, false));
    EXPECT_TRUE(f.store.GetSet(1)->Z.IsEmpty());
}

}  // namespace ORV_UNITY_ID
