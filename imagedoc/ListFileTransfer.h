// What copying or moving the files of an image list's marked (or unmarked)
// entries into one folder involves, and how the command words it: the files
// to transfer (each once, also when several frames name it), those already
// in the target folder and those missing, the progress caption and the
// report afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ImageList;

struct ListTransferPlan {
    std::vector<std::string> sources;  // each file once, in position order
    int32_t samePath = 0;              // entries whose file already is in the target folder
    int32_t missing = 0;               // entries whose file does not exist
};

// The position of the first entry of the chosen kind whose file exists
// (where the target folder is asked); -1 when there is none.
int32_t FirstExistingTransferFile(const ImageList& list, bool unmarked);

// The plan for the marked (or unmarked) entries and the target folder; a
// folder is the target when it is the same folder, however it is spelled.
ListTransferPlan PlanListTransfer(const ImageList& list, bool unmarked, const std::string& targetDir);

// "<n> [nicht ]markierte Datei(en) verschieben:" or "... kopieren:".
std::string TransferCaption(int32_t n, bool move, bool unmarked);

// The report: the success sentence unless failed, the master warning, and
// the counts of files in the same path and of missing files; empty when
// there is nothing to say.
std::string TransferReport(int32_t n, bool move, bool unmarked, bool failed, bool masterKept, int32_t samePath,
                           int32_t missing);
