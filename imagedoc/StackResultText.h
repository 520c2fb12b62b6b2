// The description of a stack result: where the frames came from, how many
// were added and how, when, with which gain and selection; and the list's
// master entry made the plain reference of a stack.
#pragma once

#include <string>

class ImageDocument;
class StackJob;

// Without a local image the list's master entry is the reference of a
// stack or conversion: mismatch 0, marked, not excluded, not moved.
void ResetMasterEntry(ImageDocument& doc);

// Appends the description of the stack the job built (doc shows its
// result): source, frame count, scale, time, gain, the job's own
// description, level correction and selection, then doc's own one.
void AppendStackText(const ImageDocument& doc, std::string& text, StackJob& job);
