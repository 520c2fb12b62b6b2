// The image list as a text file ("##Tavrin_Image_List_Version_1_1"): the
// header of settings, the image sections and one line per frame. Writer and
// reader work on an ImageList and the few window settings the file carries;
// the reader's questions go through ImageListFileQuestions. A text file that
// only names one image per line reads as a list with default alignment.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArryDim.h"

class ImageList;

// The window's settings that travel with the list.
struct ImageListFileSettings {
    std::string Description;      // lines joined by "\r\n"
    int16_t PixelResolution = 0;
    uint32_t FormatWord = 0;      // data-format word of the window's view parameters
    bool HasSection2 = false;     // the window's third section exists
    SubFieldRange Section2[2];
};

// The reader's questions, answered by the window with its message boxes.
class ImageListFileQuestions {
public:
    virtual ~ImageListFileQuestions() = default;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // A notice with an exclamation icon.
    virtual void Notify(const std::string& text, const std::string& caption) = 0;
};

struct ImageListFileKey {
    int32_t id;
    const char* text;
};
// The keywords by id: 0 and 1 the version headers, 2 "#Comment=", 3 .. 18 the
// integer settings, 19 .. 21 the real ones, 22 .. 27 the sections' axes,
// then the keys this program adds (28 "#SigmaKappa=", 29
// "#VarianceClipHighValue="), which other readers skip as unknown lines.
extern const ImageListFileKey ImageListFileKeys[30];

// Caption of the reader's boxes.
extern const char* const kImageListImportCaption;

// The file's text (UTF-8; lines ended by CR LF).
std::string FormatImageListText(const ImageList& list, const ImageListFileSettings& settings);
// Writes the file, replacing an existing one only once the new one is whole;
// the error text or null.
[[nodiscard]] const char* ExportImageList(const std::string& path, const ImageList& list,
                                          const ImageListFileSettings& settings);

// Reads the text into the list: appended behind its entries (append) or
// replacing them and taking the file's settings; the number of entries read.
int32_t ParseImageListText(const std::string& text, bool append, ImageList& list,
                           ImageListFileSettings& settings, ImageListFileQuestions& questions);
// Reads a file: one that does not look like text is read only when the user
// agrees. The number of entries read, 0 when declined or nothing was read;
// a read failure's text goes to error (may be null).
int32_t ImportImageList(const std::string& path, bool append, ImageList& list, ImageListFileSettings& settings,
                        ImageListFileQuestions& questions, std::string* error);
