// The masters of an image document and their files: reading a master from
// an image file, restoring a master a session or record names only by its
// file, and writing a master to a file of its own, which it is then bound
// to. Made over the document where a command runs; errors and questions go
// to the document's questions.
#pragma once

#include <string>

class ImageDocument;

class MasterFiles {
public:
    explicit MasterFiles(ImageDocument& doc) : doc_(doc) {}

    // Reads the master from name (null: its recorded path); install puts a
    // dark or flat in force. False when the file could not be read. The
    // bad-pixel record reads its text file (see LoadBadPixels).
    bool Load(int kind, const char* name, bool install);
    // A master a session names only by its file: from the recorded path,
    // else beside the session file, else from a file the user chooses;
    // without one it is removed and switched off.
    bool LoadPending(int kind, const char* sessionFile, const char* description);
    // Loads a dark or flat recorded as held in a file of its own: from its
    // path, else from sourceDir, else from a file the user chooses; when
    // none is found the master is removed and switched off.
    bool Reload(int kind, const std::string& sourceDir);
    // Writes the master as image file type code: 0 not written (the recorded
    // file name stays), 1 an 8-bit file, 2 one with 16 bits or more. The
    // written file becomes the master's file unless an 8-bit file is refused.
    int Save(int kind, const std::string& path, int code);

private:
    // The bad-pixel and crop text file into the map: a file without crop
    // or without pixels asks whether the window's own are kept, one with
    // neither offers to delete the map; a crop change is adapted to first.
    // False when the file could not be read or the user cancelled.
    bool LoadBadPixels(const std::string& path);

    ImageDocument& doc_;
};
