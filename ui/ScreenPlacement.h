#pragma once

// Where a window may stand: wholly inside the available area of a screen
// (without task bars and panels), so that no part of a dialog opens off the
// screen, also when its owner stands at the screen's edge.

#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

// The top-left point nearest to topLeft at which a window of the given size
// lies inside the available area of screen (the screen under the window's
// centre when none is given, else the primary one). A window larger than
// the area keeps its top-left corner inside it.
QPoint PointInsideScreen(const QPoint& topLeft, const QSize& size, QScreen* screen = nullptr);

// The calls below place the window's frame, its title bar included. While
// the frame is not known (before the first show, and on X11 until the
// window manager has framed a shown window) the frame of a window already
// framed stands in for it, or the style's title bar and border while there
// is none; a window already on the screen is then placed by its client
// area under that frame, so that its title bar never lies above the screen.

// Moves window's frame to topLeft, or as near to it as keeps it on its screen.
void MoveInsideScreen(QWidget* window, const QPoint& topLeft);
// Moves window so that its centre is at centre, kept on its screen.
void CentreInsideScreen(QWidget* window, const QPoint& centre);

// Gives window the client size wanted, or as much of it as the available
// area of its screen holds together with the window's frame, and centres
// the frame in that area.
void FitInsideScreen(QWidget* window, const QSize& wanted);

// Shrinks window to the available area of its screen where it is larger
// (its frame included, not below its minimum size) and moves it as little
// as keeps it inside; a window that lies inside stays where it is.
void KeepInsideScreen(QWidget* window);

// For a window just shown: once the window system has framed it (on X11
// some time after the show, when the window manager may also have placed
// it), a frame that lies outside the available area is brought inside as
// by KeepInsideScreen. A window framed at once is checked at once.
void KeepInsideScreenOnceFramed(QWidget* window);
