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

// Moves window to topLeft, or as near to it as keeps it on its screen.
void MoveInsideScreen(QWidget* window, const QPoint& topLeft);
// Moves window so that its centre is at centre, kept on its screen.
void CentreInsideScreen(QWidget* window, const QPoint& centre);

// Gives window the client size wanted, or as much of it as the available
// area of its screen holds together with the window's frame (the title bar
// included), and centres the frame in that area. Before the first show the
// frame is not known: the style's title bar and border stand in for it.
void FitInsideScreen(QWidget* window, const QSize& wanted);
