#pragma once

// The documents behind a row of a report by origin, over the report's
// whole period, on the report's connection: the issues and the receipts
// ("Dokumenty WZ i PZ dla zestawienia") or the receipts alone ("Dokumenty
// PZ dla zestawienia"). A document opens modally on a transaction of its
// own and its list is read again afterwards.

#include "reports/origins/OriginQueries.h"
#include "ui/BaseModalForm.h"

class QAction;
class QLabel;
class QMenu;
class TReportGrid;

// One list of the window with its menu.
struct TOriginDocumentList {
    int Kind = 10;  // 10 receipts, 11 issues
    TReportGrid* Grid = nullptr;
    QMenu* Menu = nullptr;
    QAction* actOtworz = nullptr;     // "Otwórz dokument przyjęcia" / "... wydania"
    QAction* actDrukuj = nullptr;     // "Drukuj listę dokumentów ..."
    QAction* actEksportuj = nullptr;  // "Eksportuj listę dokumentów ..."
    QAction* actOdswiez = nullptr;    // "Odśwież listę dokumentów ..."
    QAction* actKopiuj = nullptr;     // "Kopiuj wszystko do schowka"
};

class TOriginDocumentsForm : public TBaseModalForm {
    Q_OBJECT
public:
    QLabel* lblOpis = nullptr;

    // Binds the filter, opens the lists and writes the label (DbError on
    // failure). GroupName: the chosen group's name (ignored for all).
    void Execute(const kel::origins::TOriginFilter& Filter, const QString& GroupName);

    // The list's current document, opened modally; the list read again.
    void OpenDocument(TOriginDocumentList& List);
    void PrintList(TOriginDocumentList& List);

    QList<TOriginDocumentList*> Lists() { return {&m_lists[0], &m_lists[1]}; }

protected:
    TOriginDocumentsForm(QWidget* Owner, kel::db::Connection* Connection, bool WithIssues);
    TOriginDocumentList& list(int Index) { return m_lists[Index]; }

private:
    void addList(QWidget* Parent, int Index, int Kind, const QString& Caption, const QString& Sql);
    void updateActions(TOriginDocumentList& List);
    bool m_withIssues;
    TOriginDocumentList m_lists[2];
};

class TRaportTowarWydaniaPrzyjecia_DokumentyForm : public TOriginDocumentsForm {
    Q_OBJECT
public:
    TRaportTowarWydaniaPrzyjecia_DokumentyForm(QWidget* Owner, kel::db::Connection* Connection);
    TOriginDocumentList& Issues() { return list(0); }
    TOriginDocumentList& Receipts() { return list(1); }
};

class TRaportTowarPrzyjecia_DokumentyForm : public TOriginDocumentsForm {
    Q_OBJECT
public:
    TRaportTowarPrzyjecia_DokumentyForm(QWidget* Owner, kel::db::Connection* Connection);
    TOriginDocumentList& Receipts() { return list(0); }
};

// Registers both windows behind their launcher rows.
void RegisterOriginDocumentWindows();
