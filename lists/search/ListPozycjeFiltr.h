#pragma once

// "Wyszukaj pozycję dokumentów": the document lines whose goods name,
// symbol, barcode, line text or serial number hold the text typed, over
// one document kind (opened from that kind's list) or over every kind (the
// main window's "Znajdź dokument"), each opening its document. Shown
// without being modal; nothing is listed until something is typed.

#include "ui/BaseListForm.h"

class QLabel;
class TDocumentGrid;

class TListPozycjeFiltrForm : public TBaseListForm {
    Q_OBJECT
public:
    TListPozycjeFiltrForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection);

    TDocumentGrid* Grid = nullptr;
    QLabel* lblFiltr = nullptr;
    QAction* actOtworzDokument = nullptr;   // "Otwórz dokument"

    // The kind searched and the all-kinds flag; each builds the list's
    // statement again.
    void SetDocumentType(int Kind);
    void SetAllDocumentTypes(bool All);
    int DocumentType() const { return m_kind; }
    bool AllDocumentTypes() const { return m_all; }

    // The row's document in its window, owned by the main window, on a
    // transaction connection of its own; nothing on an empty list.
    void OpenCurrentDocument();

    // An empty text searches for what no line holds.
    void SetFilterParams(const QString& Text) override;
    void UpdateActions() override;

protected:
    void FormShow() override;

private:
    void rebuild();

    int m_kind = 0;
    bool m_all = false;
};
