// The image document's three sections and its region list, measured against
// the image in force: which section restricts it, showing, deleting, scaling
// and shifting them, cutting an image to the active one, and the region list
// as a 4-row table on the clipboard. A feature the document owns; 0 and 1
// follow the list's frames, 2 is the view's own.
#pragma once

#include "imagedoc/RegionList.h"
#include "imagedoc/SectionSet.h"

#include <cstdint>
#include <string>

class Arry;
class ClipboardPort;
class ImageDocument;

class ImageSections : public SectionSet {
public:
    ImageSections(const ImageSections&) = delete;
    ImageSections& operator=(const ImageSections&) = delete;

    // The region list, empty when none.
    RegionList& Regions() { return regions_; }
    const RegionList& Regions() const { return regions_; }
    // The sections and the region list of other (the active section stays
    // this one's); a region list that cannot be copied leaves none.
    void CopyFrom(const ImageSections& other);

    // The active section when it restricts the current image, else null.
    const SubFieldRange* GetActiveSubField() const;
    bool HasActiveSubField() const { return GetActiveSubField() != nullptr; }
    // The active section for a master section, when asked and there is an image.
    const SubFieldRange* GetMasterSection(bool useSection) const;
    bool SectionRestricts(int n) const;
    int32_t SectionOrigin(const SubFieldRange* s, int axis) const;
    // Sections and regions scaled by f or shifted; ShiftToSection shifts by
    // the origin of s (null: not at all).
    void ScaleSections(double f);
    void ShiftSections(int32_t dx, int32_t dy);
    void ShiftToSection(const SubFieldRange* s);
    // A copy of array cut to the active section; false when no section
    // restricts the image.
    bool CutToSection(Arry& out, const Arry& array) const;
    // Cuts a to the active section when one restricts the image.
    bool CutToActiveSection(Arry& a) const;
    // dst the compact copy of src's active section, or with copyAlways of
    // the whole src; false when nothing was copied.
    bool GetSectionImage(Arry& dst, const Arry& src, bool copyAlways) const;
    // "Nur Ausschnitt n anzeigen": the whole image again when n is active,
    // else n when it restricts; false when nothing changed.
    bool ShowSection(int n);
    // Clears the section (leaving it when it was the active one).
    void DeleteSection(int n);

    // --- The region list against the current image. ---
    bool RegionListToTable(Arry& table) const;
    bool SetRegionsFromTable(const Arry& table, bool append);
    bool AddRegionArray(const Arry& a, bool append);
    void FormatRegionList(std::string& out, const char* separator) const;
    // The table for the clipboard's "Bereichsliste %s" (false when empty);
    // the list itself is kept.
    bool CopyRegionList(Arry& table, std::string& name) const;
    // The table on the clipboard with its name as text.
    [[nodiscard]] const char* CopyRegionListTo(ClipboardPort& port) const;
    // The first 4-row table of the clipboard into the list, asking whether a
    // list that is not empty is extended or replaced; null or the text to show.
    [[nodiscard]] const char* PasteRegionList(ClipboardPort& port);

private:
    // Made only by the document that owns it.
    friend class ImageDocument;
    explicit ImageSections(ImageDocument& doc) : doc_(doc) {}

    void MarksChanged() const;

    ImageDocument& doc_;
    RegionList regions_;
};
