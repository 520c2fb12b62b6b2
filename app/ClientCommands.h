// Command ids of the MDI client Quelmo: what the main menu, its accelerators,
// the client's context menu and the windows send to the client, by name.
#pragma once

enum ClientCommand : int {
    // Start-up steps the client sends itself, and the frame's notice that a menu opened.
    CM_STARTUPSTEP = 7106,  // next step of the start-up sequence
    CM_STARTUPIMAGEWINDOW = 7107,  // the image window of the start-up
    CM_MENUOPENED = 7108,  // a menu of the frame opened

    // Diagram and set shortcuts (Alt+1 .. Alt+9, Alt+0, Alt+-, Alt++).
    CM_DIAGRAMKEY_FIRST = 7010,  // Alt+1
    CM_DIAGRAMKEY_LAST = 7018,  // Alt+9
    CM_DIAGRAMKEY_ZERO = 7019,  // Alt+0
    CM_SETKEY_PREVIOUS = 7020,  // Alt+-
    CM_SETKEY_NEXT = 7021,  // Alt++

    // Projects.
    CM_PROJECTOPEN = 7110,
    CM_PROJECTNEW = 7111,
    CM_PROJECTFROMTEMPLATE = 7113,
    CM_TEMPLATECHOOSE = 7114,
    CM_TEMPLATESAVE = 7115,
    CM_TEMPLATEATSTART = 7116,
    CM_PROJECTSAVE = 7117,
    CM_PROJECTSAVEAS = 7118,
    CM_PROJECTDESCRIPTION = 7119,
    CM_PROJECTRECENT = 7120,  // the recent project's item
    CM_PROJECTMENU = 7121,  // Alt+P

    // Files, import and export.
    CM_LOADSETS = 7161,
    CM_FILEINFO = 7162,
    CM_SAVESETS = 7163,
    CM_IMPORTAUTO = 7165,
    CM_IMPORTASYST = 7166,
    CM_IMPORTTEXT = 7167,
    CM_IMPORTSPIRE = 7168,
    CM_IMPORTIMAGE = 7169,
    CM_IMPORTEXCEL = 7170,
    CM_IMPORTBINARY = 7171,
    CM_EXPORTTEXT = 7172,
    CM_EXPORTIMAGES = 7173,
    CM_EXPORTEXCEL = 7177,
    CM_EXPORTASYST = 7178,
    CM_EXPORTPLOT = 7179,
    CM_RUNCMDFILE = 7181,

    // Data sets.
    CM_ACTIVESET = 7185,
    CM_SECTION = 7186,
    CM_INPUTWINDOW = 7187,
    CM_NEWSETS = 7189,
    CM_DELETESETS = 7190,
    CM_MOVESETS = 7191,
    CM_SETMANAGER = 7192,
    CM_SETNUMBER = 7197,  // the set-number edit of the tool bar
    CM_RESETPALETTE = 7235,  // "P&alette rücksetzen" of the data views' menu

    // Filters (7138, 7142 and 7150 are popups and carry only hints).
    CM_MEAN = 7131,
    CM_MEDIAN = 7132,
    CM_SAVITZKYGOLAY = 7133,
    CM_DERIVATIVE = 7134,
    CM_INTEGRALVALUE = 7135,
    CM_INTEGRAL = 7136,
    CM_SWAPXY = 7137,
    CM_EQUIDISTANTPOPUP = 7138,
    CM_EQUIDISTANTX = 7139,
    CM_EQUIDISTANTY = 7140,
    CM_EQUIDISTANTZ = 7141,
    CM_SORTPOPUP = 7142,
    CM_SORTUPX = 7143,
    CM_SORTUPY = 7144,
    CM_SORTUPZ = 7145,
    CM_SORTDOWNX = 7146,
    CM_SORTDOWNY = 7147,
    CM_SORTDOWNZ = 7148,
    CM_REVERSE = 7149,
    CM_RESHAPEPOPUP = 7150,
    CM_CUTTOSECTIONS = 7151,
    CM_GRIDTOLISTBYROWS = 7152,
    CM_GRIDTOLISTBYCOLUMNS = 7153,
    CM_LISTTOGRID = 7154,
    CM_INTERPOLATEZ = 7155,
    CM_RESAMPLETOGRID = 7156,
    CM_TRIANGULATE = 7157,

    // Arithmetic of sets: D1 = D2 op D3, interpolated (7414-7417) and extrapolated (7419-7422), and transforms.
    CM_ADDSETS = 7414,
    CM_SUBSETS = 7415,
    CM_MULSETS = 7416,
    CM_DIVSETS = 7417,
    CM_ADDSETSEXTRA = 7419,
    CM_SUBSETSEXTRA = 7420,
    CM_MULSETSEXTRA = 7421,
    CM_DIVSETSEXTRA = 7422,
    CM_CONVOLVE = 7423,
    CM_DECONVOLVE = 7424,
    CM_REALFFT = 7425,
    CM_INVREALFFT = 7426,
    CM_FFT = 7427,
    CM_IFFT = 7428,

    // Functions of the Math menu: CM_MATH_FIRST + 5 * f + c for function
    // f = 0..19 on X, Y or Z (c = 0, 1, 2).
    CM_MATH_FIRST = 7302,
    CM_MATH_LAST = 7399,

    // Layers: select layer k (7430 + k), move the active window to layer k (7441 + k; 7441 removes it), clear layer k (7452 current, 7453 + k - 1, 7462 all).
    CM_LAYERSELECT_FIRST = 7430,
    CM_LAYERSELECT_LAST = 7439,
    CM_LAYERMOVE_FIRST = 7441,
    CM_LAYERMOVE_LAST = 7450,
    CM_LAYERCLEARCURRENT = 7452,
    CM_LAYERCLEAR_FIRST = 7453,
    CM_LAYERCLEAR_LAST = 7461,
    CM_LAYERCLEARALL = 7462,
    CM_LAYERDUPLICATE = 7463,
    CM_LAYERPICKWINDOWS = 7464,
    CM_LAYERDROPWINDOWS = 7465,
    CM_LAYERCOPYWINDOW = 7466,
    CM_LAYERRENAME = 7467,
    CM_CLOSECHILDREN = 24365,

    // Windows the client opens, and its decorations.
    CM_TOOLBAR = 7490,
    CM_STATUSBAR = 7491,
    CM_NEWDATAVIEW = 7492,
    CM_NEWIMAGEWINDOW = 7493,
    CM_CMDLINEWINDOW = 7494,
    CM_CURVEFIT = 7495,
    CM_NEWPLOT = 7496,
    CM_NEWEDITOR = 7497,
    CM_OPTICSWINDOW = 7498,
    CM_TARGETPLOT = 11712,  // from a window: the window id in the notification code
};
