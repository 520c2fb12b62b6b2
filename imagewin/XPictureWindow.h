// One picture of the manual alignment dialog: a bitmap drawn smoothly
// scaled to the picture's size, whose mouse drags, clicks and double clicks
// reach the dialog as message 1123 (UM_ALIGNDRAG) with the picture's code.
#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>

class Dib;

class XPictureWindow : public QWidget {
public:
    // code = window index x 256 + picture index x 16; the control id is
    // 19484 + picture index.
    XPictureWindow(QWidget* dialog, int code, QSize shown);

    // The bitmap shown (not owned; null shows black).
    void SetDib(const Dib* dib);
    int Code() const { return code_; }
    QSize sizeHint() const override { return shown_; }
    void SetShownSize(QSize size);
    // Where the mouse is in a drag, or was clicked (picture coordinates).
    QPoint MousePoint() const { return point_; }

    // The displacement of the running drag (x 256 screen pixels), shared by
    // all pictures as the dialog uses up whole steps of it.
    static int32_t displacement[2];

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Drag(QPoint to, Qt::KeyboardModifiers mods);

    QWidget* dialog_;
    int code_;
    QSize shown_;
    const Dib* dib_ = nullptr;
    QPoint down_, last_, point_;
    bool captured_ = false;
    bool moved_ = false;
};
