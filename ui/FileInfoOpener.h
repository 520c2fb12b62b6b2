// How windows open the file information: the program installs the opener
// at start-up (the dialog holds a diagram control and lives with the
// program), the image, plot and fit windows and the text import call it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

struct FileInfoRequest {
    QWidget* owner = nullptr;
    std::vector<int32_t> loadableTypes;  // xdf entry types the owner loads; empty: none
    std::string section;                 // settings section of the name history; empty: none
    int mode = 1;                        // 1 xdf, 2 fit, 3 diagram, 4 image files, 6 text
    std::string fileName;                // shown at once when not empty
};

using FileInfoOpener = std::function<void(const FileInfoRequest&)>;

void SetFileInfoOpener(FileInfoOpener opener);
// False when no opener is installed.
bool OpenFileInfo(const FileInfoRequest& request);
