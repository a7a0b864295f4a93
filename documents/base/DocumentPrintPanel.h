#pragma once

// The print options a document window lends to the print dialog: "Liczba
// kopii:" (1 to 99, 1 at first) and, where the printout can carry it, "Logo
// na dokumencie" (the workstation's remembered choice, LOGO). The window
// keeps one panel, hidden; the dialog borrows it and hands it back hidden.
// A window with options of its own adds them below the others.

#include <QWidget>

class QCheckBox;
class QLayout;
class QSpinBox;

namespace kel::documents {

// How one window's panel looks; the windows differ only in these.
struct TPrintPanelShape {
    enum class Arrangement {
        // The copies on a line of their own (label, edit, free space), each
        // box on a line below.
        Stacked,
        // Two columns: the copies' label and edit side by side, each box on
        // a line below across both.
        Grid,
        // One line: the label, the edit and the logo box side by side.
        Row,
    };
    Arrangement Arrange = Arrangement::Stacked;
    bool Logo = true;       // the panel has "Logo na dokumencie"
    bool SpaceAfter = true; // Row: the free width goes after the fields, not among them
    int Margin = -1;        // the panel's margins on every side; -1: the style's
};

class TDocumentPrintPanel : public QWidget {
    Q_OBJECT
public:
    explicit TDocumentPrintPanel(QWidget* Parent, const TPrintPanelShape& Shape = {});

    QSpinBox* edtKopie = nullptr; // "Liczba kopii:"
    QCheckBox* chkLogo = nullptr; // "Logo na dokumencie"; none without the logo

    int Copies() const;
    // Whether the logo is to be printed; false on a panel without the box.
    bool Logo() const;

    // Puts Option (made with the panel as its parent) on the next line
    // below the others.
    void AddOption(QWidget* Option);

    // The logo box takes the workstation's remembered choice (off at first);
    // SaveLogo remembers the box as it stands. Neither does anything on a
    // panel without the box.
    void LoadLogo();
    void SaveLogo() const;

private:
    TPrintPanelShape m_shape;
    QLayout* m_layout = nullptr;
};

} // namespace kel::documents
