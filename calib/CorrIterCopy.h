// A correction iterator that owns copies of the masters it applies: the
// dark (with its scaled dark and black state), the flat, the bad-pixel map
// and the flat factor table. A batch job keeps correcting with it while the
// document's masters change.
#pragma once

#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "calib/DarkMaster.h"

#include <vector>

class ImageFileIter;

class CorrIterCopy : public CorrIter {
public:
    // Copies the image (or its section) and sets the cursor on the copy;
    // nothing for a null or empty image.
    void SetFrame(int kind, const Arry* image, const SubFieldRange* section) override;
    // Copies the 65536 factors; null stores null.
    void SetFlatTable(const float* table) override;

    // The raw dark (when its scaled dark or image holds data) and the
    // bad-pixel map (when it holds data) for raw frames an iterator opens.
    void SetRawCorrection(ImageFileIter& iter);

    // The copy's dark takes a copy of master's image or scaled dark (cut to
    // section when given) and its scaling state.
    void CopyRawDark(const DarkMaster& master, bool scaledDark, const SubFieldRange* section);

    DarkMaster darkCopy;
    Arry flatCopy;
    Arry badPixelCopy;
    std::vector<float> tableCopy;
};

// dst becomes a copy of src with its values, cut to section when given.
void CopyImageSection(Arry& dst, const Arry& src, const SubFieldRange* section);
