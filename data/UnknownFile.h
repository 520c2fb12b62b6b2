// Detection of a file's kind from its first 128 bytes, its length and its
// name: the loaders and the image reader dispatch on the FileKind.
#pragma once

#include <cstdint>

#include "data/AsciiFile.h"

enum FileKind : uint16_t {
    FileKindNone = 0,          // the file could not be attached
    FileKindUnknown = 1,
    FileKindXdf = 2,
    FileKindAsyst = 3,
    FileKindInstrumentDABE = 4,
    FileKindInstrument0353 = 5,
    FileKindExcel = 6,
    FileKindModuleData = 7,
    FileKindShellLink = 8,
    FileKindBmp = 65,
    FileKindPng = 66,
    FileKindJpeg = 67,
    FileKindTiff = 68,
    FileKindAvi = 69,
    FileKindFits = 70,
    FileKindMlv = 71,
    FileKindAndorSif = 97,
    FileKindLockIn = 98,
    FileKindRawFrame = 99,
    FileKindText = 128,
    FileKindPeUvText = 129,
    FileKindImageList = 130,
};

class UnknownFile : public AsciiFile {
public:
    static constexpr uint32_t kHeadSize = 128;

    UnknownFile() = default;

    // Attaches the handle, reads the first 128 bytes, classifies them,
    // rewinds and forgets the handle without closing it. Kind 0 when the
    // handle could not be attached.
    uint16_t DetectKind(int32_t handle, const char* path);
    // Classifies the bytes held (head, bytes read, file length) and the name.
    uint16_t Classify(const char* path);

    // Classification of given bytes; the extra fields are filled as by
    // DetectKind.
    uint16_t ClassifyBytes(const uint8_t* head, uint32_t n, int64_t length, const char* path);

    uint16_t Kind() const { return kind_; }
    // The xdf kind word for kind 2; the first u16 of the file for kinds 4 and 5.
    uint32_t ExtraInfo() const { return extra_; }
    // The u16 at offsets 0 and 6, for kind 3.
    uint16_t Word0() const { return word0_; }
    uint16_t Word6() const { return word6_; }
    const char* AttachError() const { return attachError_; }

private:
    uint16_t kind_ = 0;
    uint32_t extra_ = 0;
    uint16_t word0_ = 0;
    uint16_t word6_ = 0;
    const char* attachError_ = nullptr;
    uint8_t head_[kHeadSize] = {};
    uint32_t headBytes_ = 0;
    int64_t length_ = 0;
};

bool IsFitsFileName(const char* path);
bool IsImageFileName(const char* path);
bool IsExcelFileName(const char* path);
