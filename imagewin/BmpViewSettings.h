// The options and start directories all image windows keep in the settings
// section "BmpView": read at set-up with their defaults, written by what the
// caller names (one bit per value) when a value changes or a window closes.
// Beside them the program keeps what the dialogs remember for the run
// (DialogMemory.h).
#pragma once

#include <cstdint>
#include <string>

class ProfileSection;

// Bits of BmpViewSettings::Write.
enum : uint32_t {
    BMPSET_WORKDIR = 0x01,
    BMPSET_RCNTDIR = 0x02,
    BMPSET_CORRDIR = 0x04,
    BMPSET_JPGQUALITY = 0x08,
    BMPSET_AUTOAPPLY = 0x10,
    BMPSET_FLATDIR = 0x20,
    BMPSET_LIBRAWODD = 0x40,
    BMPSET_PIXELINFO = 0x80,
    BMPSET_ALL = 0xFFFFFFFFu,
};

inline constexpr const char* kBmpViewSection = "BmpView";

struct BmpViewSettings {
    std::string workDir;       // the last image-processing file
    std::string recentDir;     // directory of image files
    std::string corrDir;       // dark, bias and bad-pixel files
    std::string flatDir;       // flat files; "CorrDir" when never set
    int32_t jpegQuality = 85;
    int32_t pixelInfo = 0;     // bit 0: pixel information only with Shift
    int32_t libRawOdd = 0;
    int32_t autoApplyList = 0;
    int32_t menuType = 1;      // 1 reduced menus, 0 full menus

    // Reads every value; keepRecentDir leaves recentDir alone (a window
    // opened with a file name).
    void Read(const ProfileSection& section, bool keepRecentDir);
    // Writes the values named by the bits (BMPSET_*).
    void Write(ProfileSection& section, uint32_t what) const;
    static void WriteMenuType(ProfileSection& section, int32_t type);
};
