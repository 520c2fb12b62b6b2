// What an image document keeps of its computed display image between
// redraws: the display bitmap, the picture shown in its place by a preview,
// the cached gradation table and star-fringe map, and the noise filter and
// artefact dialog the computation and preview call when they exist.
#pragma once

#include "calib/ArtefactPreview.h"
#include "calib/GradationTable.h"
#include "calib/ImageCompute.h"
#include "calib/StarFringeMap.h"
#include "calib/WaveletNoiseFilter.h"
#include "image/Dib.h"

#include <memory>

struct ImageDisplay {
    std::unique_ptr<Dib> viewDib;
    // The artefact preview drawn over the display image while previewShown.
    std::unique_ptr<Dib> previewDib;
    bool previewShown = false;
    int computations = 0;  // display images computed, for the tests of the preview
    GradationTable gradation;
    StarFringeMap fringeMap;
    ComputeNoiseFilter* noiseFilter = &DisplayNoiseFilter(); // not owned
};
