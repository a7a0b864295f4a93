#pragma once

// The dialog that chooses the pieces of an issue, a move or a return line:
// the pieces available on the left, those on the line on the right, moved
// one at a time, each move written at once on the document's connection.
#include "documents/lines/SerialNumbers.h"

#include "ui/BaseModalForm.h"

#include <memory>

class QLabel;
class QListWidget;
class QSplitter;

class TSerialChoiceForm : public TBaseModalForm {
    Q_OBJECT
public:
    TSerialChoiceForm(QWidget* Owner, kel::db::Connection* Connection, const kel::lines::TSerialLine& Line,
                      bool ReadOnly, bool CommitOnClose);

    QLabel* lblDokument = nullptr;
    QLabel* lblTowar = nullptr;
    QLabel* lblLicznik = nullptr;
    QListWidget* GridDostepne = nullptr;
    QListWidget* GridPozycja = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnUp = nullptr;

    kel::lines::TSerialChooser& Chooser() { return m_chooser; }
    void MoveDown();
    void MoveUp();
    // The questions asked once the window is on screen.
    void AfterFirstPaint() override;
    void Reload();

protected:
    void btnOKClick() override;
    void btnCancelClick() override;

private:
    bool closeAllowed();

    kel::lines::TSerialChooser m_chooser;
    bool m_readOnly;
    bool m_commit;
    QSplitter* m_splitter = nullptr;
};
