// Every item of the menus of the main window and of the image, plot, data
// view and fit windows, as a user meets it in the menu bar (each popup opened
// so that its enablers run), held against the rule its window's command table
// gives it, in both directions: an item that shows enabled where its rule
// greys it fails, and so does one greyed where its rule enables it. The
// expected rules are written here from the command tables of the windows, in
// terms of what each state was made of; an item met without a row fails.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <cstdint>
#include <string>
#include <vector>

#include "RoadFixtures.h"
#include "ImageWindowStates.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "calib/MasterSet.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "diagram/ArryValues.h"
#include "diagram/DiagObjRef.h"
#include "diagram/Diagram.h"
#include "fit/win/FitFrame.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSection.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plot/PlotWindow.h"
#include "plotwin/DataFrame.h"
#include "plotwin/DataWidget.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "shell/DMDIChild.h"
#include "shell/WindowKind.h"
#include "stack/ImageList.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// What a state was made of, in the terms the rules speak of.
struct Facts {
    // The client: the number of sets, the current layer and the active set.
    int sets = 3;
    // The facts are set by hand in each test, next to the step that changes the program; nothing
    // reads them back from the windows. With the default 0 the rows for 7464 to 7465 and 7467
    // expect grey.
    int layer = 0;
    bool set2D = false;     // the active set is a 2-D set (an X/Y pair)
    bool grid = false;      // ... a grid
    bool list3D = false;    // ... a 3-D list
    bool zFlat = false;     // its Z is present and one-dimensional
    // Read by the rows 7131 to 7133 together with grid: either of the two enables the smoothing.
    // For a plain X/Y set the target is Y, so such a set needs this fact as well as set2D.
    bool targetFlat = false;  // the smoothing target (Z of a 3-D list, else Y) present and one-dimensional

    // The image window.
    bool image = false;     // a display image
    // Counts only together with image: Bayer() and Weights() ask for both, so a kind set without a
    // displayed image enables nothing.
    bool bayer = false;
    bool weights = false;
    // The three section facts are independent of one another here. A test that sets section 1 and
    // makes it active has to set section, anySection and sectionN[0] itself, or the rows will
    // contradict each other.
    bool section = false;   // the active section restricts the image
    bool anySection = false;
    // Counted from 0, while the items count from 1: sectionN[0] belongs to 18261 and 17886,
    // sectionN[2] to 18263 and 17888.
    bool sectionN[3] = {false, false, false};
    int listEntries = 0;
    // The list is in use, which is more than being there: with 3 entries and this false, the rules
    // of List() enable and those of ListActive() still grey.
    bool listActive = false;
    // Not the opposite of aligned, since a list can hold entries of both kinds. Either one matters
    // only while the list is active.
    bool unaligned = false;  // an entry besides the master without alignment
    bool aligned = false;    // an entry besides the master with one
    bool dark = false, flat = false, bias = false, badpix = false;
    // Looked at only together with the master itself: 18328 needs dark and darkInFile, 18419 needs
    // flat and flatInFile.
    bool darkInFile = false, flatInFile = false;
    bool scaledDark = false;
    bool regions = false;
    bool distortionTemplate = false;
    bool curve = false;
    // Works the other way round from most facts: true greys the section and region display items
    // 17885 to 17888 and 17891, whatever sections or regions exist.
    bool live = false;
    // Also a fact that greys: the Bayer pattern items 18424 to 18427 are enabled while it is
    // false, even in an empty window.
    bool grey88 = false;

    // The plot window.
    int diagrams = 0;
    // The thresholds are 1 and 2: most curve items need one curve, 6749 needs two.
    int curves = 0;         // of the current diagram
    bool marked = false;
    bool pastable = false;
    bool undo = false, redo = false;
    // Three rules use it differently: 6711 takes a curve or the template, 6772 needs both, 6773
    // and 6780 the template alone.
    bool curveTemplate = false;
    bool curveRef = false;
    bool plot2D = false;

    // The data view and the fit window's diagram: drawing, and the axes of
    // group 0 by direction.
    bool drawing = false;
    // Index 0 is X, 1 is Y, 2 is Z. Read only through LogAxis(), which asks for drawing too, so an
    // axis without a drawn diagram enables nothing.
    bool axis[3] = {false, false, false};
    // The fit window.
    bool model = false;
};

using Rule = bool (*)(const Facts&);

// One rule for the command ids from first to last, both included. A single item has the same id
// twice. The rule text is only for the failure message; what is compared is the result of enabled.
struct Row {
    int first;
    int last;
    const char* rule;
    // A plain function pointer, so a lambda given here can't capture anything. All that a rule
    // depends on has to come in through Facts.
    Rule enabled;
};

bool Always(const Facts&) { return true; }
// For items that must show grey in whatever state they are met. Leaving the row out would not do,
// as an item without a row is a failure.
bool Never(const Facts&) { return false; }

// ---- the client's items, in every window's menus

const std::vector<Row> kClientRows = {
    {7110, 7121, "project: -", Always},
    {7430, 7463, "layers: -", Always},
    {7464, 7465, "layers: the current layer is not 0", [](const Facts& f) { return f.layer != 0; }},
    {7466, 7466, "layers: -", Always},
    {7467, 7467, "layers: the current layer is not 0", [](const Facts& f) { return f.layer != 0; }},
    {7481, 7486, "toolbars: -", Always},
    {7491, 7497, "windows: -", Always},
    {7498, 7498, "windows: the optics window is never offered", Never},
    {11701, 11708, "help: -", Always},
    {11714, 11714, "printer set-up: -", Always},
    {24310, 24310, "exit: -", Always},
    {15900, 15962, "recent items: -", Always},
    {32001, 32009, "the window list: -", Always},
    {32010, 32010, "more windows: -", Always},
};

// ---- the main window's own menus

bool TwoD(const Facts& f) { return f.set2D; }
bool Grid(const Facts& f) { return f.grid; }
bool List3D(const Facts& f) { return f.list3D; }
bool ZFlat(const Facts& f) { return f.zFlat; }

// Used for the main window and again for the data view, whose menu bar is held against these rows
// as well. A changed rule here therefore affects both tests.
const std::vector<Row> kMainRows = {
    {7161, 7181, "file, import, export: -", Always},
    {7185, 7189, "sets: -", Always},
    {7190, 7191, "sets: at least 2 sets", [](const Facts& f) { return f.sets >= 2; }},
    {7192, 7192, "sets: -", Always},
    {7131, 7133, "smoothing: a grid, or the target array present and one-dimensional",
     [](const Facts& f) { return f.grid || f.targetFlat; }},
    {7134, 7136, "2-D set", TwoD},
    {7137, 7137, "always", Always},
    {7138, 7138, "popup: -", Always},
    {7139, 7140, "2-D set", TwoD},
    {7141, 7141, "2-D set and 3-D list", [](const Facts& f) { return f.set2D && f.list3D; }},
    {7142, 7142, "popup: -", Always},
    {7143, 7144, "always", Always},
    {7145, 7145, "Z present and one-dimensional", ZFlat},
    {7146, 7147, "always", Always},
    {7148, 7148, "Z present and one-dimensional", ZFlat},
    {7149, 7149, "2-D set", TwoD},
    {7150, 7151, "popup, always", Always},
    {7152, 7153, "grid", Grid},
    {7154, 7154, "3-D list", List3D},
    {7155, 7155, "grid", Grid},
    {7156, 7156, "3-D list", List3D},
    {7157, 7157, "any of 2-D set, grid, 3-D list", [](const Facts& f) { return f.set2D || f.grid || f.list3D; }},
    {7302, 7399, "math: -", Always},
    {7412, 7428, "analytics: -", Always},
};

// ---- the image window

bool Image(const Facts& f) { return f.image; }
// The predicates from here on carry the conditions shared by several rows. Those about the
// displayed image ask for image first, so in an empty window their items are expected grey
// whatever the other facts say.
bool Bayer(const Facts& f) { return f.image && f.bayer; }
bool Weights(const Facts& f) { return f.image && f.weights; }
bool ImageAndSection(const Facts& f) { return f.image && f.section; }
bool WeightsSection(const Facts& f) { return f.image && f.weights && f.section; }
bool Section(const Facts& f) { return f.section; }
bool AnySection(const Facts& f) { return f.anySection; }
bool List(const Facts& f) { return f.listEntries > 0; }
// Asks for entries as well as for the list being in use, so listActive left true over an empty
// list still gives grey. ListUnaligned() and ListAligned() build on it and inherit both
// conditions.
bool ListActive(const Facts& f) { return f.listActive && f.listEntries > 0; }
bool ListUnaligned(const Facts& f) { return ListActive(f) && f.unaligned; }
bool ListAligned(const Facts& f) { return ListActive(f) && f.aligned; }
// Needs a second entry to align to the first: with an image shown, 1 entry gives grey and 3
// entries give enabled.
bool Align(const Facts& f) { return f.image && f.listEntries > 1; }
bool Dark(const Facts& f) { return f.dark; }
bool Flat(const Facts& f) { return f.flat; }
bool Regions(const Facts& f) { return f.regions; }
bool ImageRegions(const Facts& f) { return f.image && f.regions; }
bool WeightsRegions(const Facts& f) { return f.image && f.weights && f.regions; }
bool Curve(const Facts& f) { return f.curve; }
bool Template(const Facts& f) { return f.distortionTemplate; }

// Covers the reduced and the full form of the menus together, so a row may belong to an item that
// only one form shows. HoldImageMenus() walks both forms against this same table; a row that is
// never met is not reported.
const std::vector<Row> kImageRows = {
    // File
    {17843, 17846, "-", Always},
    {18125, 18125, "-", Always},
    {18127, 18127, "image", Image},
    {18240, 18240, "image", Image},
    {18241, 18241, "weights", Weights},
    {18242, 18242, "bayer", Bayer},
    {18265, 18266, "image", Image},
    {18267, 18268, "bayer", Bayer},
    {18269, 18270, "image", Image},
    {18287, 18288, "dark", Dark},
    {18407, 18408, "flat", Flat},
    {18274, 18274, "curve", Curve},
    {18272, 18273, "-", Always},
    {18294, 18294, "-", Always},
    {18413, 18413, "-", Always},
    {18160, 18160, "list-active", ListActive},
    {18161, 18161, "-", Always},
    {11702, 11702, "-", Always},
    // Image list
    {18129, 18129, "list", List},
    {18130, 18131, "list-active", ListActive},
    {18133, 18136, "list-active", ListActive},
    {18143, 18148, "list-active", ListActive},
    {18149, 18149, "list-unaligned", ListUnaligned},
    {18162, 18162, "list-use: enabled when the list has entries", List},
    {18155, 18155, "list-active", ListActive},
    {18198, 18198, "list-active", ListActive},
    {18156, 18156, "-", Always},
    {18157, 18159, "list-active", ListActive},
    {18163, 18165, "list-active", ListActive},
    {18167, 18171, "list-active", ListActive},
    // Calibration
    {18281, 18281, "dark-on: always enabled", Always},
    {18401, 18401, "flat-on: always enabled", Always},
    {18282, 18282, "-", Always},
    {18297, 18297, "-", Always},
    {18402, 18402, "-", Always},
    {18283, 18283, "image", Image},
    {18298, 18298, "image", Image},
    {18403, 18403, "image", Image},
    {18295, 18295, "dark", Dark},
    {18414, 18414, "flat", Flat},
    {18296, 18296, "dark-add", [](const Facts& f) { return f.dark && ListActive(f); }},
    {18415, 18415, "flat-add", [](const Facts& f) { return f.flat && ListActive(f); }},
    {18309, 18309, "dark-popup: enabled with the master dark", Dark},
    {18310, 18314, "dark", Dark},
    {18326, 18327, "dark", Dark},
    {18417, 18418, "flat", Flat},
    {18324, 18324, "-", Always},
    {18404, 18404, "-", Always},
    {18331, 18331, "-", Always},
    {18325, 18325, "dark", Dark},
    {18416, 18416, "flat", Flat},
    {18285, 18285, "dark", Dark},
    {18405, 18405, "flat", Flat},
    {18332, 18332, "bias", [](const Facts& f) { return f.bias; }},
    {18336, 18336, "badpix", [](const Facts& f) { return f.badpix; }},
    {18286, 18286, "dark", Dark},
    {18291, 18292, "dark", Dark},
    {18293, 18293, "scaled-dark", [](const Facts& f) { return f.scaledDark; }},
    {18406, 18406, "flat", Flat},
    {18411, 18412, "flat", Flat},
    {18289, 18289, "-", Always},
    {18409, 18409, "-", Always},
    {18290, 18290, "image-section", ImageAndSection},
    {18410, 18410, "image-section", ImageAndSection},
    {18328, 18328, "dark-file", [](const Facts& f) { return f.dark && f.darkInFile; }},
    {18419, 18419, "flat-file", [](const Facts& f) { return f.flat && f.flatInFile; }},
    {18334, 18335, "-", Always},
    {18337, 18337, "image-section", ImageAndSection},
    {18338, 18338, "badpix-on-0", [](const Facts& f) { return f.badpix && f.dark; }},
    {18339, 18339, "badpix-on-2", [](const Facts& f) { return f.badpix && f.bias; }},
    {18340, 18340, "badpix-on-1", [](const Facts& f) { return f.badpix && f.flat; }},
    // Distortion correction
    {18070, 18070, "template", Template},
    {18071, 18071, "-", Always},
    {18072, 18072, "template", Template},
    {18073, 18073, "always", Always},
    {18074, 18074, "list-aligned", ListAligned},
    {18075, 18075, "list-active", ListActive},
    // Sections and the region list
    {18257, 18258, "list", List},
    {18259, 18260, "-", Always},
    {18261, 18261, "section-1", [](const Facts& f) { return f.sectionN[0]; }},
    {18262, 18262, "section-2", [](const Facts& f) { return f.sectionN[1]; }},
    {18263, 18263, "section-3", [](const Facts& f) { return f.sectionN[2]; }},
    {17886, 17886, "show-section-1", [](const Facts& f) { return !f.live && f.sectionN[0]; }},
    {17887, 17887, "show-section-2", [](const Facts& f) { return !f.live && f.sectionN[1]; }},
    {17888, 17888, "show-section-3", [](const Facts& f) { return !f.live && f.sectionN[2]; }},
    {17885, 17885, "sections-marked", [](const Facts& f) { return !f.live && (f.sectionN[0] || f.sectionN[1]); }},
    {17890, 17890, "-", Always},
    {17891, 17891, "regions-marked", [](const Facts& f) { return !f.live && f.image && f.regions; }},
    {17892, 17894, "regions", Regions},
    {17895, 17895, "-", Always},
    // Align and stack
    {18250, 18252, "align", Align},
    {18253, 18254, "list", List},
    {18255, 18255, "-", Always},
    // Information and options
    {18244, 18246, "-", Always},
    {18247, 18248, "-", Always},
    {18434, 18434, "image", Image},
    {18249, 18249, "-", Always},
    {17921, 17923, "-", Always},
    {18421, 18423, "data-kind", Always},
    {18424, 18427, "bayer-pattern: enabled unless grey 8.8", [](const Facts& f) { return !f.grey88; }},
    // Copy
    {18190, 18190, "-", Always},
    {18191, 18192, "image", Image},
    {18193, 18194, "bayer", Bayer},
    {18195, 18196, "image", Image},
    {18197, 18197, "-", Always},
    {18275, 18275, "curve", Curve},
    {18200, 18205, "list-active", ListActive},
    {18207, 18214, "list-active", ListActive},
    // Paste
    {18219, 18219, "-", Always},
    {18237, 18238, "-", Always},
    {18236, 18236, "any-section", AnySection},
    {18276, 18276, "-", Always},
    {18221, 18221, "always", Always},
    {18225, 18226, "always", Always},
    {18230, 18235, "-", Always},
    // Post-processing
    {18438, 18438, "image", Image},
    {18439, 18444, "debayer-popup, always", Always},
    {18445, 18445, "-", Always},
    {18446, 18447, "image", Image},
    {18448, 18448, "section", Section},
    {17985, 17985, "image", Image},
    {17987, 17992, "weights", Weights},
    {17993, 17993, "image", Image},
    {17930, 17930, "image-regions", ImageRegions},
    {17932, 17937, "weights-regions", WeightsRegions},
    {17950, 17950, "regions", Regions},
    {17952, 17957, "weights-regions", WeightsRegions},
    {17970, 17970, "image-section", ImageAndSection},
    {17972, 17977, "weights-section", WeightsSection},
    {17978, 17978, "image-section", ImageAndSection},
    // The region fades have a rule but no handler, and the weights' paste
    // neither: the program offers none of them.
    {17938, 17938, "no handler", Never},
    {17958, 17958, "no handler", Never},
    {18224, 18224, "no handler", Never},
    {17851, 17859, "image", Image},
    // Capture
    {18101, 18108, "-", Always},
    // Macros
    {18471, 18499, "-", Always},
    // View
    {17880, 17884, "-", Always},
    {17899, 17899, "-", Always},
    {18430, 18433, "channel: -", Always},
};

// ---- the plot window

bool A(const Facts& f) { return f.diagrams >= 1; }
// The one-letter predicates match the rule texts in the table below: A is at least one diagram, B
// at least two, M a marked object, C1 and C2 at least one or two curves, T a curve template.
bool B(const Facts& f) { return f.diagrams >= 2; }
bool M(const Facts& f) { return f.marked; }
bool C1(const Facts& f) { return f.curves >= 1; }
bool C2(const Facts& f) { return f.curves >= 2; }
bool T(const Facts& f) { return f.curveTemplate; }

// An empty page leaves only the rows with Always enabled. With one diagram holding two curves, A,
// C1 and C2 hold but B does not, so 6891 and 6898 stay grey while 6749 opens.
const std::vector<Row> kPlotRows = {
    {6811, 6814, "-", Always},
    {6819, 6819, "A", A},
    {6823, 6823, "-", Always},
    {6824, 6827, "A", A},
    {6845, 6845, "-", Always},
    {6846, 6846, "A", A},
    {6830, 6830, "U", [](const Facts& f) { return f.undo; }},
    {6831, 6831, "R", [](const Facts& f) { return f.redo; }},
    {6671, 6674, "M", M},
    {6675, 6675, "P", [](const Facts& f) { return f.pastable; }},
    {6832, 6833, "-", Always},
    {6836, 6836, "A", A},
    {6837, 6838, "-", Always},
    {6678, 6679, "-", Always},
    {6912, 6923, "-", Always},
    {6891, 6891, "B", B},
    {6893, 6893, "-", Always},
    {6897, 6897, "A", A},
    {6898, 6898, "B", B},
    {6900, 6904, "A", A},
    {6941, 6941, "A", A},
    {6942, 6942, "C1", C1},
    {6944, 6946, "A", A},
    {6949, 6952, "A", A},
    {6954, 6960, "A", A},
    {6711, 6711, "CT", [](const Facts& f) { return f.curves >= 1 || f.curveTemplate; }},
    {6713, 6716, "C1", C1},
    {6717, 6717, "CR", [](const Facts& f) { return f.curveRef; }},
    {6718, 6723, "C1", C1},
    {6742, 6744, "C1", C1},
    {6746, 6746, "C1", C1},
    {6747, 6747, "A", A},
    {6748, 6748, "C1", C1},
    {6749, 6749, "C2", C2},
    {6770, 6770, "C1", C1},
    {6771, 6771, "A", A},
    {6772, 6772, "CT2", [](const Facts& f) { return f.curves >= 1 && f.curveTemplate; }},
    {6773, 6773, "T", T},
    {6775, 6779, "check only", Always},
    {6780, 6780, "T", T},
    {6785, 6786, "C1", C1},
    {6788, 6793, "C1", C1},
    {6782, 6782, "IX: a 2D diagram with a curve", [](const Facts& f) { return f.plot2D && f.curves >= 1; }},
    {6881, 6889, "check only", Always},
};

// ---- the data view and the fit window

bool LogAxis(const Facts& f, int direction) { return f.drawing && f.axis[direction]; }

// Appended after the client's and the main window's rows. 7492 is already covered by the client's
// range 7491 to 7497, which comes first and so decides; both say Always.
const std::vector<Row> kDataViewRows = {
    {7203, 7204, "-", Always},
    {7206, 7209, "check only", Always},
    {7211, 7211, "log: drawing and an X axis", [](const Facts& f) { return LogAxis(f, 0); }},
    {7212, 7212, "log: drawing and a Y axis", [](const Facts& f) { return LogAxis(f, 1); }},
    {7213, 7213, "log: drawing and a Z axis", [](const Facts& f) { return LogAxis(f, 2); }},
    {7215, 7218, "check only", Always},
    {7229, 7233, "-", Always},
    {7235, 7237, "-", Always},
    {7492, 7492, "-", Always},
    // The marked object's popup.
    {6671, 6674, "an object is marked", M},
    {7238, 7241, "check only", Always},
    {6676, 6676, "-", Always},
};

// The ids 9366 and 9367 need the diagram to be drawn, not just a model to exist, so a test that
// chooses a model has to set drawing and the axes beside model.
const std::vector<Row> kFitRows = {
    {9311, 9311, "-", Always},
    {9312, 9313, "the model menu", [](const Facts& f) { return f.model; }},
    {9314, 9320, "-", Always},
    {9322, 9325, "-", Always},
    {9330, 9331, "-", Always},
    {9350, 9350, "-", Always},
    {9358, 9362, "-", Always},
    {9364, 9364, "-", Always},
    {9366, 9366, "log: drawing and an X axis", [](const Facts& f) { return LogAxis(f, 0); }},
    {9367, 9367, "log: drawing and a Y axis", [](const Facts& f) { return LogAxis(f, 1); }},
    {9370, 9374, "-", Always},
    {9377, 9382, "-", Always},
    {9383, 9384, "a model or the curve shown", [](const Facts& f) { return f.model; }},
    {9385, 9385, "check only", Always},
};

// Joins the tables in the order given, and that order matters: RowOf() takes the first row that
// fits. The tables come as pointers because an initializer list of vectors would copy each of them
// first.
std::vector<Row> Rows(std::initializer_list<const std::vector<Row>*> tables)
{
    std::vector<Row> out;
    for (const std::vector<Row>* t : tables)
        out.insert(out.end(), t->begin(), t->end());
    return out;
}

// Searches from the front and takes the first range containing id, both ends included: 7465 finds
// the row 7464 to 7465. The pointer leads into rows, so it holds only while that vector lives and
// is not changed.
const Row* RowOf(const std::vector<Row>& rows, int id)
{
    for (const Row& r : rows)
        if (id >= r.first && id <= r.last)
            return &r;
    // No row fits. Walk::Item() turns this into a failure, so a new menu item can't slip in
    // without a rule.
    return nullptr;
}

// What a walk through a menu bar met: every item with a command id, and
// how many items it held against their rules.
struct Walk {
    // References, not copies: the rows and facts of the caller must outlive the walk.
    // HoldMenuBar() keeps the walk as a local, which guarantees that.
    const std::vector<Row>& rows;
    const Facts& facts;
    std::string state;
    // Counts only items that were compared with a row; popups without an id and items without a
    // row are left out. HoldMenuBar() uses it to notice a walk that met too little.
    int held = 0;
    // In the order met, with repeats when an id stands in several menus. HoldImageMenus() compares
    // two such lists to see that the menus changed.
    std::vector<int> ids;

    // Uses non-fatal checks throughout, so one wrong item does not end the walk and a single run
    // reports every item that disagrees.
    void Item(QAction* a, const std::string& path)
    {
        // 0 stands for an action without a command id, which here is a popup title rather than a
        // command.
        const int id = ActionCommandId(a);
        if (id == 0) {
            // Popups without an enabler of their own open always.
            EXPECT_TRUE(a->isEnabled()) << state << ": " << path << " greyed without a rule";
            return;
        }
        // Noted before the row is looked up, so Holds() also finds an item that has no row.
        ids.push_back(id);
        const Row* row = RowOf(rows, id);
        if (!row) {
            ADD_FAILURE() << state << ": " << id << " " << path << " has no expected row";
            return;
        }
        ++held;
        // Equality checks both directions at once: enabled against a false rule fails just as grey
        // against a true one does. The message names the state, the id, the path and the rule
        // text.
        EXPECT_EQ(a->isEnabled(), row->enabled(facts))
            << state << ": " << id << " " << path << (a->isEnabled() ? " shows enabled" : " shows greyed")
            << ", its rule: " << row->rule;
    }

    // Walks one menu and, through itself, the popups below it. Nothing is put on the screen: the
    // two signals stand in for opening and closing.
    void Popup(QMenu* menu, const std::string& path)
    {
        // Has to come before the loop, because the enablers connected to this signal set the
        // states that Item() reads. Without it the items would show what the last opening left.
        // The list of actions is also fetched afterwards, so items added by a handler are met.
        emit menu->aboutToShow();
        for (QAction* a : menu->actions()) {
            // Separators and hidden actions are nothing a user can choose, so they need no row.
            if (a->isSeparator() || !a->isVisible())
                continue;
            const std::string here = path + " > " + FromQ(a->text());
            Item(a, here);
            // A greyed popup can't be opened by a user, so its items are neither compared nor
            // noted in ids. They are held only in a state that enables the popup.
            if (a->menu() && a->isEnabled())
                Popup(a->menu(), here);
        }
        // Sent after the popups below have been walked, as a real menu closes after its submenus,
        // so handlers on closing run once for each opening.
        emit menu->aboutToHide();
    }
};

// Walks the bar and holds every item against its row; returns the ids met.
std::vector<int> HoldMenuBar(QMenuBar* bar, const std::vector<Row>& rows, const Facts& facts,
                             const std::string& state)
{
    // The 0 and the empty list start the count and the ids afresh for each bar and state.
    Walk walk{rows, facts, state, 0, {}};
    // Entries directly on the bar are not compared themselves; only their popups are walked, and
    // entries that are hidden or have no popup are passed over.
    for (QAction* a : bar->actions())
        if (a->menu() && a->isVisible())
            walk.Popup(a->menu(), FromQ(a->text()));
    // Guards against a walk that passes because it met almost nothing, for instance a bar without
    // its popups. At least 21 items must have been compared.
    EXPECT_GT(walk.held, 20) << state;
    return walk.ids;
}

// Lets a test prove that an item was really met. The walk alone can't show this, because a row
// whose item never appears raises no failure.
bool Holds(const std::vector<int>& ids, int id)
{
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}

class MenuRules : public testing::Test {
protected:
    // Runs after each test, so a dialog step that timed out fails the test even if all menu checks
    // passed.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return program.Client(); }
    QMenuBar* Bar() { return program.Menus(); }

    // A new image window from the window menu, showing the field in the
    // format (none: empty).
    BitmapView* NewImageWindow()
    {
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. On failure the result is null, which the tests check before using the
        // view.
        EXPECT_TRUE(ClickRoadMenu(Bar(), {"&Fenster", "B&ildbearbeitungsfenster"}));
        EXPECT_NE(Client().ActiveChild(), nullptr);
        // Gives null both for no active child and for a child of another kind.
        auto* frame = dynamic_cast<BitmapFrame*>(Client().ActiveChild());
        return frame ? frame->ImageView() : nullptr;
    }
    static void Show(BitmapView* view, uint16_t format)
    {
        view->Document().SetLocalImage(MenuTestField(120, 90), false);
        // Set before the redraw, so that the image is drawn in the format the facts of the test
        // describe. A later call with another format replaces it, which is how a test leaves the
        // Bayer state.
        view->Document().View().ownParams.format = format;
        view->Redraw(true);
        // Lets events posted by the redraw run before a test reads the menus.
        QApplication::processEvents();
    }
    // The image window's menus in both forms, reduced and full.
    void HoldImageMenus(const Facts& f, const std::string& state)
    {
        // The client's items appear in this window's bar too, so its rows are needed beside the
        // image window's.
        const std::vector<Row> rows = Rows({&kClientRows, &kImageRows});
        const std::vector<int> first = HoldMenuBar(Bar(), rows, f, state);
        // The item is a switch: this click changes to the other form of the menus and the same
        // click at the end changes back. A failed assertion leaves only this helper, not the test
        // that called it.
        ASSERT_TRUE(ClickRoadMenu(Bar(), {"&Makro  ", "Men&üs auf Basisfunktionen reduzieren"}));
        QApplication::processEvents();
        const std::vector<int> second = HoldMenuBar(Bar(), rows, f, state + ", other menus");
        // Shows that the switch did something. Without it, two walks through the same form would
        // pass unnoticed.
        EXPECT_NE(first, second) << state;
        // The items whose rules were missing are among those met.
        for (int id : {18127, 18283, 18298, 18403, 18295, 18414, 18191, 18192, 18193, 18194, 18195, 18196, 18155,
                       18198, 18236, 18254, 18160, 18200, 18214, 18265, 18267})
            EXPECT_TRUE(Holds(first, id) || Holds(second, id)) << state << ": " << id << " not met";
        // Restores the form found at the start, so that the next state of the same test begins
        // with the same menus.
        ASSERT_TRUE(ClickRoadMenu(Bar(), {"&Makro  ", "Men&üs auf Basisfunktionen reduzieren"}));
        QApplication::processEvents();
    }

    // The order of these members matters. The prompts and the driver are built before the program,
    // so they are in place while it starts, and since members are destroyed in reverse order they
    // outlive it. promptsScope needs prompts to exist already.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

}  // namespace

TEST_F(MenuRules, TheMainWindowEmptyAndWithATwoDimensionalSet)
{
    const std::vector<Row> rows = Rows({&kClientRows, &kMainRows});
    // The defaults describe the program as it starts: 3 sets, so 7190 and 7191 are expected
    // enabled, and no active 2-D set, grid or 3-D list, so 7157 is expected grey.
    Facts f;
    std::vector<int> ids = HoldMenuBar(Bar(), rows, f, "main, empty");
    // Makes sure that the rows with real conditions were met: the number of sets, the kind of the
    // active set and the current layer.
    EXPECT_TRUE(Holds(ids, 7190) && Holds(ids, 7157) && Holds(ids, 7464));

    // A measured curve as the active set: the filters of 2-D sets open.
    QuelmoData& set = *Client().Sets().GetSet(0);
    // X and Y have four values each, forming the pairs of the curve. Z is not filled, so zFlat
    // stays false and 7145 and 7148 are still expected grey.
    VectorToArry(set.X, std::vector<double>{0.0, 1.0, 2.5, 4.0});
    VectorToArry(set.Y, std::vector<double>{3.0, 1.0, 4.0, 1.5});
    set.Set2D(true);
    Client().Sets().SelectActiveSet(0);
    f.set2D = true;
    // Y is the smoothing target here and now holds a one-dimensional array, so 7131 to 7133 open
    // although grid is false. 7141 stays grey, as it wants a 3-D list too.
    f.targetFlat = true;
    HoldMenuBar(Bar(), rows, f, "main, a 2-D set");
}

TEST_F(MenuRules, TheImageWindowInEachOfItsStates)
{
    BitmapView* view = NewImageWindow();
    ASSERT_NE(view, nullptr);
    // The facts build up from state to state, as the window does. Each step changes only what
    // differs from the one before, so the order of the blocks can't be changed freely.
    Facts f;
    HoldImageMenus(f, "image window, empty");

    Show(view, kKindRGB16);
    f.image = true;
    HoldImageMenus(f, "an image shown");

    view->TakeImageList(MenuTestList(false, false));
    Show(view, kKindRGB16);
    // With three entries and an image the rules List and Align now enable. The list is not in use,
    // so the list-active rows stay grey, and unaligned has no effect yet.
    f.listEntries = 3;
    f.unaligned = true;
    HoldImageMenus(f, "a list, not in use");

    view->TakeImageList(MenuTestList(false, true));
    Show(view, kKindRGB16);
    // The same unaligned entries, now in use: 18149 is expected enabled, and 18074, which wants an
    // aligned entry, still grey.
    f.listActive = true;
    HoldImageMenus(f, "a list, unaligned");

    view->TakeImageList(MenuTestList(true, true));
    Show(view, kKindRGB16);
    // Both facts have to change together, since the new list replaces the old one: 18149 turns
    // grey and 18074 opens.
    f.unaligned = false;
    f.aligned = true;
    HoldImageMenus(f, "a list, aligned");
}

TEST_F(MenuRules, TheImageWindowWithABayerImageSectionsRegionsAndMasters)
{
    BitmapView* view = NewImageWindow();
    ASSERT_NE(view, nullptr);
    Facts f;
    // The Bayer flag is combined with the pixel kind in one format value. The sum is formed as int
    // and cast back to the 16 bits the view's parameters hold.
    Show(view, static_cast<uint16_t>(int(kKindRGB16) | int(kFormatBayer)));
    f.image = f.bayer = true;
    HoldImageMenus(f, "a Bayer image");

    // The image is shown again without the Bayer flag, so the Bayer rows are expected grey again
    // and the following states differ only by sections, regions and masters.
    Show(view, kKindRGB16);
    f.bayer = false;
    ImageDocument& doc = view->Document();
    const SubFieldRange first[2] = {{10, 40, 1}, {20, 30, 1}};
    doc.Sections().Set(0, first);
    // Set() fills section 1 and this call makes it the one in force; the facts sectionN[0] and
    // section stand for these two steps.
    doc.Sections().SetActive(0);
    ImageSection region{{{50, 20, 1}, {30, 20, 1}}};
    doc.Sections().Regions().AddRegion(region);
    view->Redraw(true);
    QApplication::processEvents();
    // Expected now: 17885, 17886 and 17891 enabled, 17887 grey for want of section 2, and 17932 to
    // 17937 grey because they need weights besides the regions.
    f.section = f.anySection = true;
    f.sectionN[0] = true;
    f.regions = true;
    HoldImageMenus(f, "a section and regions");

    ImageDocument& d = view->Document();
    // The masters have the size of the displayed field, 120 by 90, and get their images before
    // they are installed.
    d.Masters().dark.image = MenuTestField(120, 90);
    d.Masters().flat.image = MenuTestField(120, 90);
    d.Masters().InstallMaster(MasterKind::Dark, true, 1);
    d.Masters().InstallMaster(MasterKind::Flat, true, 1);
    // Clears the two lowest flag bits after the installation, whatever it left there. darkInFile
    // and flatInFile stay false beside it, so 18328 and 18419 are expected grey although both
    // masters are loaded.
    d.Masters().dark.flags &= ~3u;
    d.Masters().flat.flags &= ~3u;
    // The rows with dark or flat alone now open. 18296 and 18415 stay grey, since they also need a
    // list in use, and so do 18338 and 18340, which need badpix.
    f.dark = f.flat = true;
    HoldImageMenus(f, "masters loaded");
}

TEST_F(MenuRules, ThePlotWindowEmptyAndWithAMarkedCurve)
{
    const std::vector<Row> rows = Rows({&kClientRows, &kPlotRows});
    int32_t id = 0;
    PlotFrame* frame = Client().NewPlotWindow(nullptr, nullptr, &id);
    ASSERT_NE(frame, nullptr);
    // The bar belongs to the active window, so the plot window has to be in front before its menus
    // are walked.
    Client().ActivateChild(frame);
    QApplication::processEvents();
    Facts f;
    HoldMenuBar(Bar(), rows, f, "plot, an empty page");

    PlotWidget* plot = frame->PlotView();
    auto* d = new Diagram(DT_2D);
    AddPlainAxes(*d, 2);
    // release() gives up the arrays, so the test holds no owner of them once they are passed on.
    // Two curves are added because 6749 needs the second.
    d->AddCurve(ValuesArry({0, 1, 2, 3}).release(), ValuesArry({1, 4, 9, 16}).release(), nullptr, 1, true, false);
    d->AddCurve(ValuesArry({0, 1, 2, 3}).release(), ValuesArry({2, 3, 5, 8}).release(), nullptr, 1, true, false);
    plot->AddDiagram(d, true, "Messung", -1);
    // Paints at once instead of waiting for the event loop, so the diagram has been drawn before
    // an object in it is marked.
    plot->repaint();
    DiagObjRef curve;
    curve.Set(DOK_Curve, 1, 0);
    // Fatal on purpose: if nothing were marked, each row with the rule M would fail and hide the
    // real cause.
    ASSERT_TRUE(plot->MarkObject(curve, false));
    // One diagram with two curves: A, C1 and C2 hold, B does not. undo, redo and pastable stay
    // false, so 6830, 6831 and 6675 are expected grey.
    f.diagrams = 1;
    f.curves = 2;
    f.plot2D = true;
    f.marked = true;
    const std::vector<int> ids = HoldMenuBar(Bar(), rows, f, "plot, a marked curve");
    EXPECT_TRUE(Holds(ids, 6671) && Holds(ids, 6749) && Holds(ids, 6782));
}

TEST_F(MenuRules, TheDataViewWithItsSetsAndAMarkedCurve)
{
    const std::vector<Row> rows = Rows({&kClientRows, &kMainRows, &kDataViewRows});
    // Set 1 is shown, while set2D stays false in the facts below: the filter rules follow the
    // active set, and showing another set in a data view is expected not to change it.
    QuelmoData& set = *Client().Sets().GetSet(1);
    VectorToArry(set.X, std::vector<double>{0.0, 1.0, 2.0, 3.0, 4.0});
    VectorToArry(set.Y, std::vector<double>{2.0, 2.5, 1.0, 3.5, 3.0});
    set.Set2D(true);
    DataFrame* frame = Client().ShowSetInDataView(1, false);
    ASSERT_NE(frame, nullptr);
    Client().ActivateChild(frame);
    QApplication::processEvents();
    DataWidget* view = frame->DataView();
    ASSERT_NE(view, nullptr);
    view->repaint();
    Facts f;
    f.drawing = true;
    // X and Y but no Z axis, so 7211 and 7212 are expected enabled and 7213 grey.
    f.axis[0] = f.axis[1] = true;
    HoldMenuBar(Bar(), rows, f, "data view");

    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    ASSERT_TRUE(view->MarkObject(curve, false));
    f.marked = true;
    const std::vector<int> ids = HoldMenuBar(Bar(), rows, f, "data view, a marked curve");
    // 6671 and 7238 stand in the popup of a marked object. Meeting them shows that the popup was
    // walked, since missing rows would not be noticed.
    EXPECT_TRUE(Holds(ids, 6671) && Holds(ids, 7238)) << "the marked curve's popup";
}

TEST_F(MenuRules, TheFitWindowWithoutAndWithAModel)
{
    const std::vector<Row> rows = Rows({&kClientRows, &kFitRows});
    ASSERT_TRUE(ClickRoadMenu(Bar(), {"&Fenster", "Kurven&fit"}));
    auto* fit = dynamic_cast<FitFrame*>(Client().ActiveChild());
    ASSERT_NE(fit, nullptr);
    Facts f;
    // Without a model and a drawn diagram 9312, 9313, 9383, 9384 and the two log items are
    // expected grey.
    HoldMenuBar(Bar(), rows, f, "fit, no model");

    // "Fitmodell wählen": the polynomial of degree 3.
    driver.Then([](QWidget* d) {
        auto* list = FindCtrlAs<QListWidget>(d, 9671);
        // In a lambda a fatal assertion ends only the lambda, so the test itself goes on; the
        // check for a model further down stops it.
        ASSERT_NE(list, nullptr);
        // Rows count from 0, so this picks the second entry of the list.
        list->setCurrentRow(1);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // The step for the second dialog, which asks for the degree. Both steps must be queued before
    // the menu click below, because that click does not return while a modal dialog is open.
    driver.Then([](QWidget* d) {
        for (QLineEdit* edit : d->findChildren<QLineEdit*>())
            if (!edit->isHidden())
                edit->setText("3");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    ASSERT_TRUE(ClickRoadMenu(Bar(), {"&Datei  ", "Fit&modell wählen..."}));
    // Confirms that both dialogs went through. Otherwise the facts below would describe a model
    // that isn't there.
    ASSERT_NE(fit->Document().Model(), nullptr);
    QApplication::processEvents();
    // The new model's curves draw the diagram again, with its X and Y axes.
    f.model = true;
    f.drawing = true;
    f.axis[0] = f.axis[1] = true;
    const std::vector<int> ids = HoldMenuBar(Bar(), rows, f, "fit, a model");
    // One item of each changed rule: the model menu, the log axis and the display that needs a
    // model.
    EXPECT_TRUE(Holds(ids, 9312) && Holds(ids, 9366) && Holds(ids, 9383));
}

}  // namespace ORV_UNITY_ID
