// The client's data-set store as the command language sees it: a data-set
// list over the store's sets (the changed mark is the store's CSF_Changed
// flag), and the store's answers to the data-set requests of the built-ins
// (slots, moves and the active set), which the client hands on to it.
#pragma once

#include <cstdint>
#include <string>

#include "script/CmdContext.h"

class DataSetStore;
struct CmdRequest;

class CmdStoreDataSets : public CmdDataSetList {
public:
    explicit CmdStoreDataSets(DataSetStore& store) : store_(store) {}

    int32_t Count() const override;
    Arry* Column(int32_t set, int axis) const override;
    void SetChangedMark(int32_t set, bool on) override;

private:
    DataSetStore& store_;
};

// The most sets a request may make the store hold.
constexpr uint32_t kCmdMaxDataSets = 1000000;

// Serves CRQ_DATASLOT (0 create or ensure, 1 clear, 2 remove, 3 move: the
// block goes before the set at the target, as the store moves sets) and
// CRQ_DATASET (1060 select the active set, 1061 ask for it) from the store:
// true when the request was one of these, with the answer in its status. A
// creation the store cannot make answers -1 and puts the client's message
// into *message ("Zu viele Datensätze!", "Nicht genug Speicher für alle
// Datensätze vorhanden!").
bool CmdServeStoreRequest(DataSetStore& store, CmdRequest& request, std::string* message);
