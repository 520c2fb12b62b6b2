// The open FITS file the image-file iterator keeps across the frames of one
// file (CFITSIO): frames counted over every image HDU (cubes by NAXIS3),
// seeking a frame, the header into the information text with its Bayer
// keywords, and the pixels into 8- or 16-bit form with automatic scaling.
#pragma once

#include <cstdint>
#include <string>

#include <fitsio.h>

#include "image/FitsMemoryFile.h"

class FitsPlaneReader;
class ImageFrame;

inline constexpr const char* kFitsOpenErrorText = "Die FITS-Datei konnte nicht geöffnet werden!";
inline constexpr const char* kFitsNoImageText = "Die FITS-Datei enthält kein geeignetes Bild!";
inline constexpr const char* kFitsReadErrorText = "Fehler beim Lesen der FITS-Datei";
inline constexpr const char* kFitsNegativeText = "Negative Werte wurden abgeschnitten beim Lesen der FITS-Datei!";
inline constexpr const char* kFitsFloatOverflowText = "Überlauf beim Lesen von Float-Daten aus der FITS-Datei!";
inline constexpr const char* kFitsFloatOverflowAutoText =
    "Überlauf beim Lesen von Float-Daten aus der FITS-Datei trotz automatischer Skalierung mit 0.0005 bzw. 1/(2^11)!";

// FitsFile::Open of a file whose headers are refused before CFITSIO reads
// them (reported as kFitsReadErrorText).
inline constexpr int kFitsRefused = -2;

class FitsFile {
public:
    FitsFile() = default;
    FitsFile(const FitsFile&) = delete;
    FitsFile& operator=(const FitsFile&) = delete;
    ~FitsFile() { (void)Close(); }

    // Opens the file read-only (the name is taken as it is, "[" and "!"
    // included) and counts its frames: the count (0 when it holds none, the
    // file is then closed again), -1 when it cannot be opened, kFitsRefused
    // when a header holds what CFITSIO cannot be handed (RefusalText says
    // why). A gzip-compressed file is inflated here, as far as its headers
    // size it, and read from memory.
    [[nodiscard]] int Open(const char* fileName);
    // The text of the last kFitsRefused: one naming the size of a
    // compressed file, else kFitsReadErrorText.
    const char* RefusalText() const { return refusal_.empty() ? kFitsReadErrorText : refusal_.c_str(); }
    // True when the library closed the file without error (or none was open).
    [[nodiscard]] bool Close();
    bool IsOpen() const { return fptr != nullptr; }
    const std::string& FileName() const { return fileName_; }

    // Moves to frame (0-based); -1 counts every frame into frameCount.
    [[nodiscard]] bool SeekFrame(int frame);
    // Clears the frame's message, seeks the frame and, when the frame carries
    // an information text, appends the header cards and takes the Bayer
    // pattern from them.
    [[nodiscard]] bool ReadHeaderCards(int frame, ImageFrame& target);
    // ReadHeaderCards, then the frame size.
    [[nodiscard]] bool ReadHeader(int frame, ImageFrame& target);
    // Header as above, then the pixels into the target (a dRGB16Pixel array
    // when 16 bits are read, else a 24-bit bitmap).
    [[nodiscard]] bool ReadFrame(int frame, bool want16, ImageFrame& target);

    fitsfile* fptr = nullptr;
    int status = 0;
    int firstImageHdu = 1;
    int bitpix = 0;
    int frameCount = 0;
    int frameNumber = 0;
    int planeFrame = 0;
    int32_t width = 0;
    int32_t height = 0;
    int planes = 0;
    int framesInHdu = 0;

private:
    // Reads the image parameters of the current HDU; true when it holds frames.
    [[nodiscard]] bool ExamineHdu();
    // The samples' scale and zero from now on: CFITSIO's for a plain HDU,
    // the reader's (when given) for a compressed one.
    void SetScale(double scale, double zero, FitsPlaneReader* reader = nullptr);

    std::string fileName_;
    std::string refusal_;
    FitsMemoryFile inflated_; // the bytes of a compressed file while it is open
};

// fileName checked by ScanFitsFile and, when the scan passes it, opened
// read-only in CFITSIO: a compressed file from the bytes inflated into
// inflated (which must stay until the file is closed), a plain file from the
// disk, its name taken literally. 0 with fptr set; -1 when it is no FITS
// file or CFITSIO cannot open it; kFitsRefused (with a refusal that names a
// size, or none).
[[nodiscard]] int OpenScannedFits(const char* fileName, FitsMemoryFile& inflated, std::string& refusal,
                                  fitsfile*& fptr);

// Number of image frames of the file, 0 when it cannot be opened or has none.
[[nodiscard]] int GetFitsFrameCount(const char* fileName);

// "GB" 0, "BG" 1, "RG" 2, "GR" 3 from the first two characters; -1 otherwise.
int BayerPatternFromName(const char* text);
