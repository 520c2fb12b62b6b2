// Command ids of the image window that its frame and view handle here, and
// the ids of its window kind.
#pragma once

enum ImageWindowCommand : int {
    CM_SCROLL_FIRST = 17860,     // 17860 .. 17875: line, ten lines, page, ends
    CM_SCROLL_LAST = 17875,
    CM_ZOOMESCAPE = 17880,
    CM_ZOOMIN = 17881,
    CM_ZOOMOUT = 17882,
    CM_ZOOMTOWINDOW = 17883,     // view flag bit 0
    CM_FOLLOWIMAGE = 17884,      // view flag bit 1
    CM_FITTOFRAME = 17899,
    CM_REDUCEMENUS = 17921,
    CM_JPEGQUALITY = 17922,
    CM_LIBRAWODD = 17923,
    CM_PIXELINFOSHIFT = 18247,
    CM_CHANNEL_ALL = 18430,
    CM_CHANNEL_RED = 18431,
    CM_CHANNEL_GREEN = 18432,
    CM_CHANNEL_BLUE = 18433,
};

// The first image window has id 20303: its number is the id minus this.
constexpr int kImageWindowIdBase = 20302;
// The icon of the image window frame.
constexpr int kImageWindowIcon = 17813;
