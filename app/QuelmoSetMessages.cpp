// The client's answers to what its windows ask about data sets: the sets a
// window takes (set request 21), files dropped on a window loaded as data
// files, and the notices to the input windows of changed sets and of sets
// about to be saved.
#include "app/Quelmo.h"

#include "base/IndexList.h"
#include "data/ImportRequest.h"
#include "data/QuelmoData.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"

intptr_t OfferSetsTo(Quelmo& client, int32_t windowId)
{
    DMDIChild* window = client.FindChildById(windowId);
    if (!window)
        return 0;
    const QPointer<QWidget> target = window->View() ? window->View() : static_cast<QWidget*>(window);
    DataSetStore& sets = client.Sets();
    sets.SetFlagsOfAllSets(0, CSF_Changed);
    // The window may drop sets or close while it answers: ask by index.
    for (uint32_t n = 0; n < sets.SetCount() && target; ++n)
        if (SendMessageTo(target, UM_DATANOTIFY, 15, static_cast<intptr_t>(n)) == 1)
            if (QuelmoData* set = sets.GetSet(n))
                set->flags |= CSF_Changed;
    client.NotifyWindows(UINT32_MAX);
    return kMessageHandled;
}

intptr_t Quelmo::SetRequest(int type, intptr_t n)
{
    return type == kOfferSetsRequest ? OfferSetsTo(*this, static_cast<int32_t>(n)) : 0;
}

bool Quelmo::LoadFileOfRun(int mode, const std::string& name, ImportRequest& request)
{
    request.fileName = name.c_str();
    request.result.reset();
    loader_.LoadDataFile(mode, request);
    request.fileName = nullptr;
    // A cancel (an empty result) or a target given up ends the run.
    return !(request.result && request.result->empty()) && request.target != -2;
}

int32_t Quelmo::LoadDroppedFiles(const std::vector<std::string>& files)
{
    if (QWidget* top = window()) {
        top->raise();
        top->activateWindow();
    }
    sets_.SetFlagsOfAllSets(0, CSF_Changed | CSF_Imported);
    // No further drops while these load; the frame takes them again after.
    QPointer<QWidget> top = window();
    const bool accepted = top && top->acceptDrops();
    if (top)
        top->setAcceptDrops(false);
    // One request serves the drop: the loader asks for the target set, and
    // a choice "for all" holds for the following files.
    ImportRequest request;
    request.target = -1;
    request.options = kImportSeveralFiles;
    for (const std::string& name : files)
        if (!LoadFileOfRun(10, name, request))
            break;
    if (top)
        top->setAcceptDrops(accepted);
    if (request.setsRead > 0)
        sets_.NotifyDataChanged(false);
    return request.setsRead;
}

intptr_t Quelmo::GridNotice(int code, const QuelmoData& set)
{
    if (set.inputWindowId == 0)
        return 0;
    DMDIChild* w = FindChildById(set.inputWindowId);
    return w && w->Kind() == WK_DATAINPUT ? SendMessageTo(w, UM_GRIDNOTIFY, static_cast<uintptr_t>(code), set.inputWindowId)
                                           : 0;
}

void Quelmo::NotifyChangedInputWindows()
{
    // Along the list: asking for each set by number walks it anew.
    uint32_t n = 0;
    for (const QuelmoData* set = sets_.First(); set && n < sets_.SetCount();
         set = static_cast<const QuelmoData*>(set->next), ++n)
        if (set->flags & CSF_Changed)
            GridNotice(0, *set);
}

bool Quelmo::OfferGridObjects(const IndexList& sets)
{
    // An input window with edits may transfer them first; 1001 stops the save.
    for (int32_t n : sets.Items())
        if (const QuelmoData* set = n >= 0 ? sets_.GetSet(static_cast<uint32_t>(n)) : nullptr)
            if (GridNotice(2, *set) == kMessageHandled + 1)
                return false;
    return true;
}
