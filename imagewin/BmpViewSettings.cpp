// The "BmpView" settings (see BmpViewSettings.h).
#include "imagewin/BmpViewSettings.h"

#include "imagewin/DialogMemory.h"
#include "settings/ProfileSection.h"

// File names replace a member only when ReadFileName succeeds, so a missing entry keeps the
// earlier value. The numbers are always assigned, falling back to the same defaults as the
// members' initialisers.
void BmpViewSettings::Read(const ProfileSection& section, bool keepRecentDir)
{
    std::string name;
    if (section.ReadFileName("WorkDir", name))
        workDir = name;
    if (!keepRecentDir && section.ReadFileName("RcntDir", name))
        recentDir = name;
    // "CorrDir" fills both directories and "FlatDir" is read afterwards to override the second.
    // With only "CorrDir" stored, both end up equal; reversing the order would lose a separate
    // flat directory.
    if (section.ReadFileName("CorrDir", name)) {
        corrDir = name;
        flatDir = name;
    }
    if (section.ReadFileName("FlatDir", name))
        flatDir = name;
    jpegQuality = section.ReadInt("JPGQuality", 85);
    pixelInfo = section.ReadInt("PixelInfo", 0);
    libRawOdd = section.ReadInt("LibRawOddCompatibility", 0);
    autoApplyList = section.ReadInt("AutoApplyList", 0);
    menuType = section.ReadInt("MenuType", 1);
}

// Each bit is tested on its own, so values can be combined freely. menuType has no bit: even
// BMPSET_ALL leaves it to WriteMenuType.
void BmpViewSettings::Write(ProfileSection& section, uint32_t what) const
{
    if (what & BMPSET_WORKDIR)
        section.WriteString("WorkDir", workDir.c_str());
    if (what & BMPSET_RCNTDIR)
        section.WriteRecentDir(recentDir.c_str());
    if (what & BMPSET_CORRDIR)
        section.WriteString("CorrDir", corrDir.c_str());
    if (what & BMPSET_JPGQUALITY)
        section.WriteInt("JPGQuality", jpegQuality);
    if (what & BMPSET_AUTOAPPLY)
        section.WriteInt("AutoApplyList", autoApplyList);
    if (what & BMPSET_FLATDIR)
        section.WriteString("FlatDir", flatDir.c_str());
    if (what & BMPSET_LIBRAWODD)
        section.WriteInt("LibRawOddCompatibility", libRawOdd);
    if (what & BMPSET_PIXELINFO)
        section.WriteInt("PixelInfo", pixelInfo);
}

void BmpViewSettings::WriteMenuType(ProfileSection& section, int32_t type)
{
    section.WriteInt("MenuType", type);
}

// Every caller gets the same object, so a change made through the reference is seen by all image
// windows.
DialogMemory& RememberedDialogs()
{
    // Made on first use, after the dialogs' own defaults are in place.
    static DialogMemory memory;
    return memory;
}
