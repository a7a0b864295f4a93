#pragma once

#include <QMainWindow>

// The window shown after a successful login until the main window with its
// module menu is built: who is logged in where, and a way out.
class TMainWindowStandIn : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainWindowStandIn(QWidget* parent = nullptr);
};
