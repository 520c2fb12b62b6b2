// Reads a damaged image-list record and a damaged image-list text file, then
// works on what was read (counts, selection, master, a second export). Shared
// by the fuzz targets and the seeded-mutation tests; each must return for any
// input without a crash, a hang or an unbounded allocation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/XtdMemFile.h"
#include "data/fuzz/FileListReadAll.h"
#include "stack/ImageList.h"
#include "stack/ImageListFile.h"

// Works through what a read list offers.
inline void ImageListUseAll(ImageList& list)
{
    (void)list.CountAligned();
    (void)list.CountSelected(true);
    (void)list.GetMasterNumber();
    uint16_t bg = 0;
    for (int32_t n = -1; n <= list.Count() && n < 64; ++n) {
        (void)list.SelectForStack(n, bg, false);
        (void)list.SelectForAlign(n, 0x84);
    }
    ImageListFileSettings settings;
    (void)FormatImageListText(list, settings);
    list.MarkEntries(MarkByRotation, 10.0, true);
    if (list.Count() > 0)
        (void)list.MakeMaster(list.Count() / 2);
    list.SortByNumber();
    (void)list.RemoveEntries(RemoveDuplicates | RemoveByMismatch, 1.0);
}

inline void ImageListRecordReadAll(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> container = ContainerWithRecord(data, size, ImageList::kRecordType);
    if (container.empty())
        return;
    for (bool append : {false, true}) {
        XtdMemFile r;
        if (r.AttachForeign(container.data(), container.size()) != nullptr)
            return;
        ImageList list;
        if (append)
            list.SetEntry(0, "vorher.fit");
        uint16_t key = 0;
        (void)list.ReadRecord(r, 0, &key);
        ImageListUseAll(list);
    }
}

// Answers every question with yes.
class YesQuestions : public ImageListFileQuestions {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void Notify(const std::string&, const std::string&) override {}
};

inline void ImageListTextReadAll(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    YesQuestions yes;
    for (bool append : {false, true}) {
        ImageList list;
        if (append)
            list.SetEntry(0, "vorher.fit");
        ImageListFileSettings settings;
        (void)ParseImageListText(text, append, list, settings, yes);
        ImageListUseAll(list);
    }
}
