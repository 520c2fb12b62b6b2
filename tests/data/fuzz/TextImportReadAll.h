// Runs every reader of the data import on the bytes: the text import in each
// layout with decimal point and comma (the stepped job, ImportTextData and
// the multi-set import), the detection, and the I-V curve reader. Shared by
// the fuzz target and the damaged-input test; it must return for any input
// without a crash or a hang, and a reader that fails must leave the store
// and the target set as they were (reported through the handler).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/AsciiFile.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/LineReader.h"
#include "data/TextImportJob.h"
#include "TextDataReadAll.h"

using TextImportFailure = void (*)(const char* what);

// Answers nothing: every question is cancelled, every dialog refused.
class TextImportFuzzHost : public ImportHost, public TextImportUi {
public:
    int32_t AskIndex(const char*, const char*, int32_t, int32_t, const char*, bool*) override { return -1; }
    int AskYesNoCancel(const char*, const char*) override { return kAnswerYes; }
    bool AskYesNo(const char*, const char*) override { return true; }
    void ShowError(const char*, const char*) override {}
    void FileError(const char*, const char*, const char*) override {}
    bool RunDialog(TextImportSettings&) override { return false; }
    void ShowMessage(const char*, const char*) override {}
};

// Sizes of the arrays of set 0 and the number of sets.
inline std::string TextImportStoreShape(const DataSetStore& store)
{
    std::string s = std::to_string(store.SetCount());
    for (uint32_t i = 0; i < store.SetCount(); ++i) {
        const QuelmoData* set = store.GetSet(i);
        s += "|" + std::to_string(set->X.GetElemCount()) + "," + std::to_string(set->Y.GetElemCount()) + "," +
             std::to_string(set->Z.GetElemCount());
    }
    return s;
}

inline void TextImportReadAll(const uint8_t* data, size_t size, TextImportFailure fail)
{
    const int fd = TextDataMemoryFile(data, size);
    if (fd < 0)
        return;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    TextImportFuzzHost host;
    XFileData owner;
    owner.SetName(path.c_str(), 0);
    {
        // Detection over the text in memory (up to its first NUL).
        std::string text(reinterpret_cast<const char*>(data), size);
        TextImportSettings s;
        LineReader lines(text.c_str());
        (void)s.DetectFromStream(lines);
    }
    for (int32_t layout = 0; layout <= 7; ++layout) {
        for (char decimal : {'.', ','}) {
            TextImportSettings s;
            s.layout = layout;
            s.decimal = decimal;
            s.x = 1 + layout % 3;
            s.y = 2;
            s.z = 3;
            s.owner = &owner;
            s.flags = TextImportSettings::kNoDialog;
            AsciiFile reader;
            if (reader.Attach(fd))
                continue;
            d2DSet set;
            set.Y.Init1D(ArryElemType::Double, 3);
            std::string error;
            if (!ImportTextData(reader, set, s, &host, &error)) {
                if (error.empty())
                    fail("a failed text import without its text");
                if (set.Y.IsEmpty() || set.Y.GetElemCount() != 3 || !set.X.IsEmpty())
                    fail("a failed text import changed the set");
            }
            // Several sets from one file; a failure before any set keeps the store.
            DataSetStore store;
            (void)store.InsertSets(0, 2);
            DataLoader loader(store, host, host);
            s.ordinateSets = 1 + layout % 3;
            ImportRequest request;
            request.fileName = path.c_str();
            request.target = 0;
            request.importFlags = kImportOverwrite;
            const std::string before = TextImportStoreShape(store);
            loader.ImportTextFile(reader, request, owner, &s);
            if (request.setsRead == 0 && TextImportStoreShape(store) != before)
                fail("a text import without sets changed the store");
            (void)reader.Detach();
        }
    }
    {
        DataSetStore store;
        (void)store.InsertSets(0, 1);
        DataLoader loader(store, host, host);
        ImportRequest request;
        request.fileName = path.c_str();
        request.target = 0;
        request.importFlags = kImportOverwrite;
        loader.ImportIVCurve(fd, request);
        if (request.Failed() && TextImportStoreShape(store) != "1|0,0,0")
            fail("a failed I-V import changed the store");
        if (!request.Failed() && request.setsRead != 1)
            fail("an I-V import without error stored no set");
    }
    ::close(fd);
}
