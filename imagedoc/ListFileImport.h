// Files opened into an image document that are no images: an
// image-processing file, or the image list's text file (read in place of
// or behind the list), and the window's settings the list's text file
// carries. Made over the document where a command runs.
#pragma once

#include "stack/ImageListFile.h"

#include <cstdint>
#include <string>

class ImageDocument;

class ListFileImport {
public:
    explicit ListFileImport(ImageDocument& doc) : doc_(doc) {}

    // The window's settings the list's text file carries.
    ImageListFileSettings Settings() const;
    // Reads the list's text file behind the list (keep 1, as AskKeepImages
    // answered) or in its place (0); the entries read, 0 when none or declined.
    int32_t Import(const std::string& path, ImageListFileQuestions& questions, std::string& error, int keep);
    // Before an image file is opened: an image-processing file is loaded
    // (1, or -1 with error), a text file is read as image list (1 when it
    // gave entries, else -1); 0 for any other file, an image.
    int OpenSessionOrList(const std::string& path, ImageListFileQuestions& questions, std::string& error);
    // The image file as a list of one entry, its master shown.
    bool OpenAsSingleImage(const std::string& path);

private:
    ImageDocument& doc_;
};
