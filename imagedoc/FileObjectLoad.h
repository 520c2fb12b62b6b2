// An object of a file handed to an image document, as the file-information
// dialog asks for it: a whole image file loaded, or one object of an xdf
// file taken into the document (an array, the image of a data set, view
// settings, an image list, an image processing) or copied to the
// clipboard in the program's own format.
#pragma once

#include <cstdint>
#include <string>

class ClipboardPort;
class ImageDocument;
class ImageQuestions;

struct FileObjectParams {
    int what = 0;        // 0 take the object into the document, 2 copy it to the clipboard
    int32_t kind = 0;    // 2 one object of an xdf file, else the whole file as image
    int32_t index = -1;  // the object's directory index
    std::string fileName;
};

// What the load did, for the window to follow.
struct FileObjectResult {
    const char* error = nullptr;  // the error to show with the file's name
    int answer = 0;               // 1 when an object was put on the clipboard
    bool imageLoaded = false;     // a whole file was loaded as image
    bool sessionLoaded = false;   // an image processing was loaded from the file
    bool modified = false;        // the document's state changed (mark the frame modified)
    bool paramsTaken = false;     // view settings were taken (tell the settings dialog)
};

// Only image processings, image lists and view settings are copied; an
// array or data set is refused for the clipboard without an error.
bool IsCopiedFileObject(uint16_t type);

// questions serve the document an image processing is read into before it
// is copied.
FileObjectResult LoadFileObject(ImageDocument& doc, const FileObjectParams& params, ClipboardPort& clipboard,
                                ImageQuestions& questions);
