// Decoding a Bayer mosaic and making one as use cases on an image document,
// without a screen: what the inputs answered as one parameter struct, the
// checks of the image, and the result shown with its description in one call.
#pragma once

#include <cstdint>
#include <string>

#include "imagedoc/ResultJob.h"

class ImageDocument;

inline constexpr const char* kDebayerUnsuitable = "Die Bilddaten sind nicht für eine Dekodierung geeignet!";
inline constexpr const char* kAlreadyBayerEncoded = "Das Bild ist bereits Bayer-kodiert!";
inline constexpr const char* kBayerEncodeUnsuitable = "Die Bilddaten sind nicht für eine Bayer-Kodierung geeignet!";

struct DebayerParams {
    int method = -1;       // -1 reduced (superpixel), 2 bilinear, 3 VNG, 4 PPG, 5 AHD
    int32_t factor = 2;    // reduced only: 2 .. the image's smaller side
    int32_t hotPixels = 0; // reduced only: 0 .. CheckerCount(factor)
    bool newWindow = true;
};

// The smaller side of the current image inside the active section: the
// largest reduction factor; 0 when the image holds no 2 x 2 pixels.
int32_t MaxDebayerFactor(const ImageDocument& doc);

// Decodes the current image (inside the active section) as params says,
// the factor and count held to their limits, and shows the result with its
// description, without the Bayer bit and with the sections scaled by
// 1 / factor. As a stepped job: the decoding, then showing it; the document
// is changed by the last step only, so a cancel leaves it as it was.
class DebayerJob : public ResultJob {
public:
    // doc is not owned and must outlive the job.
    DebayerJob(ImageDocument& doc, const DebayerParams& params);

    StepResult Step() override;

protected:
    int StepCount() const override { return 2; }

private:
    bool Decode();
    bool Show();

    ImageDocument& doc_;
    DebayerParams params_;
    int32_t factor_ = 1;
    int32_t hotPixels_ = 0;
    std::string text_;
};

// The job run to its end in one call: the document showing the result, or
// null: then *error is the text to show, or null for a failure the document
// reported itself.
ImageDocument* DecodeBayerImage(ImageDocument& doc, const DebayerParams& params, const char** error);

struct BayerEncodeParams {
    int pattern = 2;            // named from the top row: 0 GB/RG, 1 BG/GR, 2 RG/GB, 3 GR/BG
    bool applySettings = true;  // "Vorschaueinstellungen anwenden"
    bool newWindow = true;
};

// Makes a mosaic of the current image (computed with the view's settings
// when asked, else a 16-bit copy) and shows it with its description; the
// showing document carries the Bayer bit and the stored pattern. Null as
// DecodeBayerImage.
ImageDocument* EncodeBayerImage(ImageDocument& doc, const BayerEncodeParams& params, const char** error);
