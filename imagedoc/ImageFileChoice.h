// Choosing the file and its type for an image save: the file dialog of a
// file-name object run until the name names a type of the list, the
// question for a file that exists, and the export of a stacking result in
// the type the user chooses. Questions and errors go to the object's owner.
#pragma once

#include <cstdint>
#include <string>

class StackAccumulator;
class XFileData;

// The file dialog's mode for a preset: 0 asks "number or overwrite" for an
// existing file, 1 overwrites, 2 numbers, 3 and above number at once.
uint32_t SaveDialogMode(int preset);

// Runs the file dialog with the caption until the chosen name has a type of
// list (count entries, the codes being their positions from 1): an
// extension picks the first equal entry ("fits" also takes "fit" and
// "fts"); without one the selected filter's entry gives the type and its
// extension is added. Any other choice is explained and the dialog shown
// again. 0 when cancelled.
int ChooseImageFileType(XFileData& file, int preset, const char* caption, const char* const* list, int count);

// The batch conversion's choice from the image-save list, with a 16-bit PNG
// or TIFF named while its 8-bit filter is selected taken as 8-bit.
int ChooseConversionFileType(XFileData& file, int preset, const char* caption);

// The name to write: a numbered name when numbering was chosen for an
// existing file. False (after showing any message) when nothing is to be
// written.
bool ConfirmSaveName(XFileData& file);

// The name proposed for saving a master of the weight from the dialog's
// current name: its stem without extension, trailing digits dropped with a
// "-" or "_" or "_S" right before them (a stem of digits alone keeps its
// first), then "_S" and the weight; the folder stays.
std::string MasterFileProposal(const std::string& currentName, int32_t weight);

// Asks for the file and type of a stacking result ("Bilder-Stack
// exportieren:") and writes it: TIFF and FITS as 32-bit means, PNG and XDF
// as the 16-bit result of level factor; flags bit 0 adds the weight plane.
// The accumulator is never changed. 0 when cancelled or failed (the
// writer's message shown), 2 for PNG and XDF, 4 for TIFF and FITS.
int ExportStackAs(XFileData& file, int preset, int flags, const StackAccumulator& accumulator,
                  int32_t normalisation, double factor, const std::string& comment);
