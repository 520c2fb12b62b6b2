// A raw video file as the image-file iterator keeps it open across its
// frames: the block index of the file (with the header blocks of its base
// file when it is a chunk), the frame's samples handed to the raw decoding,
// and the information text of a frame.
#pragma once

#include "image/MlvIndex.h"

#include <cstdint>
#include <string>

class ImageFileIter;

inline constexpr const char* kMlvOpenErrorText = "Die MLV-Datei konnte nicht geöffnet werden!";
inline constexpr const char* kMlvNoImageText = "Die MLV-Datei enthält kein geeignetes Bild!";
inline constexpr const char* kMlvNoFormatText =
    "Das Format des MLV-Videos konnte nicht bestimmt werden!\n\r(Falls es sich um eine MLV-Erweiterungsdatei "
    "handelt, konnte das Basis-MLV nicht gefunden werden.)";

class MlvFile {
public:
    MlvFile() = default;
    MlvFile(const MlvFile&) = delete;
    MlvFile& operator=(const MlvFile&) = delete;
    ~MlvFile() { Close(); }

    // The frame count, -1 when the file cannot be opened. With no frame the
    // file is closed again.
    int32_t Open(const char* fileName);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& FileName() const { return name_; }

    // The samples of frame (width x height, top row first, rounded up to
    // whole blocks of 8); null or the failure's text.
    const char* ReadSamples(int32_t frame, std::vector<uint16_t>& samples) const;
    // Decodes frame through the iterator's raw decoding (array target when
    // asArray) and appends its information; false with the iterator's text.
    bool ReadFrame(int32_t frame, bool asArray, ImageFileIter& it);
    // The frame's information lines; false (with "Fehler beim Lesen der
    // MLV-Datei") when no file is open or the frame number is too large.
    bool AppendInfo(int32_t frame, ImageFileIter& it) const;

    MlvIndex index;
    int32_t frameCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t blackLevel = 0;
    int32_t whiteLevel = 0;
    int32_t bayerPattern = 0;

private:
    int fd_ = -1;
    std::string name_;
};

// Frames of the file, 0 when it cannot be opened.
int GetMlvFrameCount(const char* fileName);
