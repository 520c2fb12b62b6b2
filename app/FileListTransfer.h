// File lists handed to the running program by other processes: a count of
// zero-terminated names one behind the other, with the total length (0: the
// names' own). Every count and length from outside is checked against the
// bytes that arrived before a name is taken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Limits of a handed-over list.
constexpr uint32_t kMaxHandedFiles = 65536;
constexpr uint32_t kMaxFileListBytes = 16u << 20;

// Takes count names from data, of which the sender says length bytes are the
// list (0: as long as the names are). Returns 0 and the names, or an error
// code (EINVAL for a list that does not hold count terminated names within
// its length, EMSGSIZE for a count or length above the limits or beyond the
// bytes that arrived); names is then left empty.
int32_t ParseFileList(std::string_view data, uint32_t count, uint32_t length,
                      std::vector<std::string>& names);

// The bytes of a list as a sender writes them.
std::string ComposeFileList(const std::vector<std::string>& names);
