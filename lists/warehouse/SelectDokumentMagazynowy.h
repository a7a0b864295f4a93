#pragma once

// The pickers of the document a return refers to: "Znajdź wydanie towaru"
// (a goods issue, for a customer's return) and "Znajdź przyjęcie towaru"
// (a goods receipt, for a return to the supplier). Both answer with the
// chosen document, or with "Zwrot pozasystemowy": a return that refers to
// no document of the system.

#include "lists/documents/DocumentListForm.h"

class QPushButton;

// The picker's query over WZ (Kind 11) or PZ (Kind 10); parameters :OD,
// :DO (half-open) and :FILTER. Documents without a customer are not listed.
QString WarehousePickerSql(int Kind);

class TSelectDokumentMagazynowyForm : public TDocumentListForm {
    Q_OBJECT
public:
    // Kind 11 picks an issue, 10 a receipt.
    TSelectDokumentMagazynowyForm(QWidget* Owner, kel::db::Connection* Connection, int Kind);

    QPushButton* btnZwrotPozasystemowy = nullptr;

    // The launcher's answer: the chosen id, -1 after "Zwrot pozasystemowy",
    // 0 when the window was closed otherwise.
    int Answer() const;
    bool NoDocument() const { return m_none; }
    void ReturnWithoutDocument();

    void UpdateActions() override;

protected:
    void PrepareShow() override;
    void AfterFirstPaint() override;

private:
    bool m_none = false;
};

class TSelectWydanieForm : public TSelectDokumentMagazynowyForm {
    Q_OBJECT
public:
    TSelectWydanieForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);
};

class TSelectPrzyjecieForm : public TSelectDokumentMagazynowyForm {
    Q_OBJECT
public:
    TSelectPrzyjecieForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);
};
