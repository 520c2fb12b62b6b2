// The record of one data set of the store in an xdf file (type 29): its
// number, title, comment, curve layout, data labels and arrays. Projects hold
// one per set, the clipboard carries one for a copied set, and loading one
// object of an xdf file reads one.
#pragma once

#include <cstdint>

class DataImporter;
class DataSetStore;
class xdfile;

// Tags of the curve-layout block at its offset 12: the current one and the
// two earlier ones; any other value marks an old layout.
constexpr uint16_t kLayoutTagCurrent = 47763;
constexpr uint16_t kLayoutTagLabels = 47762;
constexpr uint16_t kLayoutTagColorRef = 47761;
// The stored size of the curve-layout block and of the record's head.
constexpr uint32_t kStoredLayoutSize = 178;
constexpr uint32_t kStoreSetHeadSize = 44;

// Brings a stored curve-layout block of any version to the current one.
void UpgradeLayoutBlock(uint8_t* block);

// Writes set n of the store as a record keyed with n, followed by its title,
// comment, data-label block and arrays. Null, or the error text; after an
// error the file is closed without its directory.
[[nodiscard]] const char* WriteSetRecord(xdfile& file, const DataSetStore& store, int32_t n);

// Reads the store-set record of the given ordinal (-1: the current entry)
// into a set: index -2 takes the number stored in the record, any other
// value names the target; on return it holds the number used (-2 when the
// target question was cancelled). headerOnly keeps the set's curve layout
// and data labels. Null, or the error text; "Kann Datensatz nicht erzeugen!"
// (already shown to the user by the target choice) when the set cannot be made.
[[nodiscard]] const char* ReadSetRecord(DataImporter& importer, xdfile& file, int32_t entry, int32_t& index,
                                        bool headerOnly);

// The text ReadSetRecord returns for a target that cannot be made.
extern const char kSetRecordNoTarget[];
