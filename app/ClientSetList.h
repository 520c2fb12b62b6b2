// The client's commands on the list of sets and its operations on whole
// sets: the active-set choice, creating, moving and deleting blocks of sets
// with their dialogs, array transfers, emptying and exchanging sets and the
// file a set came from.
#pragma once

#include <cstdint>

#include "app/ClientController.h"

class IndexList;

class ClientSetList : public ClientController {
public:
    using ClientController::ClientController;

    static const CommandTable<ClientSetList> kTable;

    // Command 7185: the active set chosen in a scroll dialog.
    void ChooseActiveSet();
    // The set chosen (0-based, now active) starting at start; -1 when
    // cancelled, the active set then unchanged.
    int32_t ChooseActiveSetFrom(int32_t start);
    // The dialogs of commands 7189, 7191 and 7190: the number of sets
    // created, moved or deleted, or -1. DeleteSetsDialog with count 0
    // deletes the single set start, asking when it holds data.
    int32_t CreateSetsDialog(int32_t at, int32_t count);
    int32_t MoveSetsDialog(int32_t first, int32_t count);
    int32_t DeleteSetsDialog(int32_t start, int32_t count);
    // Arrays of set src into set dest (see CopySetArrays in
    // data/SetListCommands.h); a whole set (what 7) puts its file into the
    // recent data files. dest is shown afterwards in every case.
    void CopySetArrays(int32_t dest, int32_t src, int what, int destArray, uint32_t copyMode);
    // The set empty: no arrays, name, file or unsaved mark.
    void ClearSet(int32_t n);
    // The two sets exchange their places; the windows follow the renumbering.
    void SwapSets(int32_t a, int32_t b);
    // The listed sets take the file text (and its file mark, which every
    // other set loses); the file goes to the top of the recent data files.
    void SetSetsFile(const IndexList& list, const char* text);

private:
    void CmSetList(int id, int code, QObject* sender);
    // Command 7235: the shared palette of the data views back to the default.
    void CmResetPalette(int id, int code, QObject* sender);
    void CeMoreThanOneSet(CommandEnabler& ce);

    static const CommandRow<ClientSetList> kRows[];
};
