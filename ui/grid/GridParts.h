// The parts around a grid's cells: the frame behind them, the two scroll
// bars, the column-title strip and the row-title strip. Each keeps its grid
// and turns the user's input into grid operations: the bars move rows and
// scroll columns, the strips resize columns and rows and pass clicks on.
#pragma once

#include <QScrollBar>
#include <QWidget>

class QPainter;
class TGrid;

// Draws count nested outlines: top and left in the first colour, bottom and
// right in the second; raised with the light colour first, sunken with the
// dark one first.
void DrawBevel(QPainter& p, int left, int top, int right, int bottom, int count, const QColor& first,
               const QColor& second);

// The frame: the corner boxes no other part covers.
class GFrame : public QWidget {
public:
    explicit GFrame(TGrid* grid);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TGrid* grid_;
};

// A scroll bar over the logical range 0 ... rangeMax (Qt ranges are int, so
// a million rows need no scaling).
class GScroll : public QScrollBar {
public:
    GScroll(TGrid* grid, bool horizontal);
    void SetRangeMax(int n);
    void SetScaledPosition(int p);
    int RangeMax() const { return rangeMax_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Act(int action);

    TGrid* grid_;
    bool horizontal_;
    int rangeMax_ = 100;
};

// The column-title strip.
class GTitle : public QWidget {
public:
    explicit GTitle(TGrid* grid);
    int TitleHeight() const;
    int ResizingColumn() const { return resizingColumn_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TGrid* grid_;
    int resizingColumn_ = 0;
};

// The row-title strip.
class GVerticalBar : public QWidget {
public:
    explicit GVerticalBar(TGrid* grid);
    int BarWidth() const;
    void SetNumbered(bool on) { numbered_ = on; }
    void SetWidthChars(int n) { widthChars_ = n; }
    bool Numbered() const { return numbered_; }
    int ResizingRow() const { return resizingRow_; }
    // The title box of one view row with its text and, for the current row,
    // the marker.
    void PaintRowTitle(QPainter& p, int viewRow);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TGrid* grid_;
    bool numbered_ = true;
    int widthChars_ = 4;
    int resizingRow_ = -1;
};
