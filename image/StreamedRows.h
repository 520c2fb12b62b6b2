// A PNG (not interlaced) or JPEG frame whose rows are read from the file on
// demand, one at a time, each converted into packed pixels as the readers of
// whole frames convert them: a large file is worked through without its rows
// all in memory. Asking for a row above the last one read opens the file
// again and reads down to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class StreamedRows {
public:
    enum class Opened { kRows, kWholeOnly, kFailed };

    StreamedRows();
    ~StreamedRows();
    StreamedRows(const StreamedRows&) = delete;
    StreamedRows& operator=(const StreamedRows&) = delete;

    // Opens the file of the kind (PNG or JPEG); kWholeOnly for a file that
    // can only be read whole (an interlaced PNG, another kind), kFailed with
    // the reader's text in error.
    Opened Open(const char* name, uint16_t kind, std::string& error);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Channels() const { return channels_; }
    int32_t Bits() const { return bits_; }
    bool Alpha() const { return alpha_; }

    // File row k (0 the top row) into Row(); false (the row black, the
    // reader's text in error) when the file cannot give it; after a failed
    // read every row is black and false. Reading the last row finishes the
    // decode, so a file whose end is damaged fails there, with the text the
    // whole-frame reader gives.
    bool Load(int32_t k, std::string& error);
    // The packed pixels of the row loaded last: Width() of them.
    uint64_t* Row() { return row_.data(); }
    int32_t LoadedRow() const { return loaded_; }
    // Rows of the file held in memory at one time.
    static constexpr int32_t kRowsHeld = 1;

private:
    struct Decoder;
    bool Start(std::string& error);
    bool ReadNext(std::string& error);

    std::string name_;
    uint16_t kind_ = 0;
    std::unique_ptr<Decoder> decoder_;
    std::vector<uint64_t> row_;
    int32_t width_ = 0, height_ = 0, channels_ = 3, bits_ = 8;
    bool alpha_ = false;
    int32_t next_ = 0;    // the next file row the decoder gives
    int32_t loaded_ = -1; // the row in row_
    bool failed_ = false; // a read failed: no row comes any more
};
