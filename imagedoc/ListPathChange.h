// New directories for the files of an image list: the replacement of the
// list's directory (asking once whether files from other directories go
// along and once what to do with files missing at the new place), and the
// check of the list's master file after an image processing was loaded,
// which offers the folder of the loaded file or a search for the new path.
#pragma once

#include <functional>
#include <string>

class ImageList;
class MasterQuestions;

// Replaces the directory of oldName by that of newName in every entry that
// lies in it (subfolders kept), and in the others too when the user agrees.
// The number of entries changed; a Cancel keeps the changes made before.
int ReplaceListPath(ImageList& list, const std::string& oldName, const std::string& newName,
                    MasterQuestions& questions);

// After a record without image was loaded from sourcePath: true when the
// list's master file is to be shown. A missing master file found in the
// folder of sourcePath may move the list there; otherwise search (the path
// change command, giving the number of entries changed) may be run.
// modified is set when the list changed.
bool CheckListMasterFile(ImageList& list, const std::string& sourcePath, const std::string& caption,
                         MasterQuestions& questions, const std::function<int()>& search, bool& modified);
