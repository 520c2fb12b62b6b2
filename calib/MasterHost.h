// What the master logic needs of the document that owns the masters: the
// modified mark, rereading or recomputing the image, and the master file,
// scaling and decoding operations that live with the document's commands.
#pragma once

#include <string>

class Arry;

// What the master logic needs of its owner beyond the masters themselves:
// operations of the document and of the master commands built elsewhere.
class MasterHost {
public:
    virtual ~MasterHost() = default;

    // The frame was changed (marked modified).
    virtual void MarkModified() = 0;
    // The image is read again (reload) or recomputed after a master change.
    virtual void RefreshImage(bool reload) = 0;
    // Scales an image by a factor into out; false on failure.
    virtual bool ScaleImage(const Arry& source, double factor, Arry& out) = 0;
    // Decodes the raw dark by superpixels (method as the decoding takes it).
    virtual bool DecodeBayerDark(int method) = 0;
    // Saves a master to a file; false when it was not saved.
    virtual bool SaveMaster(int kind) = 0;
    // Reads a pending master from its path; false on failure.
    virtual bool LoadMasterFile(int kind) = 0;
    // Reads the image again with new crop margins after asking the user;
    // false when the user cancelled.
    virtual bool AdaptToCropChange(int left, int right, int top, int bottom) = 0;
    // Asks for a master's file with the open dialog; empty when none chosen.
    virtual std::string ChooseMasterFile(const std::string& title, const std::string& preset) = 0;
};
