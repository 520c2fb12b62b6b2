// The texts of a built master: its description and file name from the
// frames' source, the hot-pixel image's description, the RAW part of the
// parameter text, and the raw flag of the result.
#pragma once

#include <cstdint>
#include <string>

struct HotPixelBuildOptions;
struct MasterFrame;

// Where the frames of a build came from.
struct MasterSource {
    bool currentImage = false;      // the window's current image
    std::string windowDescription;  // the window's description
    std::string firstPath;          // path of the first frame of a list
};

// The file-name part of a path, after its last "\" or "/".
std::string PathFileName(const std::string& path);

// Description and file name of a dark or flat after a merge with weight w
// of the existing master: a fresh master is named after its source, a
// merged one keeps its description up to the first "(".
void DescribeMaster(MasterFrame& master, const MasterSource& source, double w, int32_t count,
                    const std::string& params);
// The same for a hot-pixel image (computed into the dark master).
void DescribeHotPixelMaster(MasterFrame& master, const MasterSource& source, const HotPixelBuildOptions& o,
                            int32_t count);

// " RAW" and the automatic corrections and settings the frames were read with.
void AppendRawText(std::string& params, uint32_t rawFlags, double whiteScale, double blackOffset);

// The stem proposed for saving a computed master of weight w: the stem of
// current without its extension and without trailing digits with a "-" or
// "_" or "_S" before them, then "_S" and the weight. A stem of digits only
// keeps its first character. The folder of current is kept.
std::string ProposeMasterSaveName(const std::string& current, int32_t weight);

// A raw dark or hot-pixel image is marked raw; any other master loses the
// mark. Either is no longer the file it was loaded from.
void SetMasterRawMark(MasterFrame& master, bool raw);
