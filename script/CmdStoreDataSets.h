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

// Serves from the store, answering in the request's status:
// - CRQ_DATASLOT: 0 create or ensure, 1 clear, 2 remove, 3 move (the block
//   goes before the set at the target, as the store moves sets). A creation
//   the store cannot make answers -1 and puts the client's message into
//   *message ("Zu viele Datensätze!", "Nicht genug Speicher für alle
//   Datensätze vorhanden!").
// - CRQ_SETASSIGN: set argB's arrays, name and comment into set argA with the
//   array copy mode argC (0 a copy, 4 a view on the source's arrays); 1.
// - CRQ_DATASET, operation in status, set in argA: 1013 the modified mark,
//   then set to argB.value without notice; 1014 the name into the
//   std::string at argB.ref; 1015 the name from the text at argB.ref (1 when
//   it changed); 1027 the modified mark; 1031 the file name (the comment) in
//   argA.ref, or importName with 0 when the set has none; 1032 the comment
//   from the text at argB.ref, the set alone marked renamed (0x20); 1060
//   select the active set, 1061 ask for it (both answer the set active
//   before). A set that does not exist answers 0.
// True when the request was one of these.
bool CmdServeStoreRequest(DataSetStore& store, CmdRequest& request, std::string* message,
                          const char* importName = nullptr);
