#pragma once

// The record editors of the dictionaries, on the editor base: those that
// read and write their own row on the main connection (currencies, issue
// types, feature definitions) and those that work on the transaction their
// launcher opened for them (packaging, battery types and kinds, mail
// templates), where OK commits and anything else leaves nothing behind.

#include "masterdata/common/TransactionEditForm.h"
#include "ui/BaseEditForm.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class TAmountEdit;

// An editor of its own row on the main connection (id 0: a new row).
class TDictionaryEditForm : public TBaseEditForm {
    Q_OBJECT
public:
    TDictionaryEditForm(QWidget* Owner, const QString& Table);

    // The list to reload when the editor has stored its row, put on that
    // row; a cancelled editor leaves the list as it was.
    void SetCallerView(QTableView* View);

protected:
    // After the insert the editor holds the new row's id (the server's
    // RETURNING), and the caller's list is put on it.
    void AfterSave() override;

    QWidget* Body() const { return ClientArea(); }

private:
    QTableView* m_callerView = nullptr;
};

// "Waluta": name, description and symbol of a currency.
class TEditWalutaForm : public TDictionaryEditForm {
    Q_OBJECT
public:
    explicit TEditWalutaForm(QWidget* Owner = nullptr);
    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtOpis = nullptr;
    QLineEdit* edtSymbol = nullptr;
};

// "Typ rozchodu": the name of a kind of goods issue.
class TEditTypRozchoduForm : public TDictionaryEditForm {
    Q_OBJECT
public:
    explicit TEditTypRozchoduForm(QWidget* Owner = nullptr);
    QLineEdit* edtNazwa = nullptr;
};

// "Definicja cech": a feature of goods and customers and its type; a new
// definition starts with the first type.
class TEditCechaDefinicjaFloatForm : public TDictionaryEditForm {
    Q_OBJECT
public:
    explicit TEditCechaDefinicjaFloatForm(QWidget* Owner = nullptr);
    QLineEdit* edtNazwa = nullptr;
    QComboBox* cbTyp = nullptr;

protected:
    void FormShow() override;
};

// "Opakowanie": name and remarks of a kind of packaging.
class TEditOpakowanieForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    TEditOpakowanieForm(QWidget* Owner, kel::db::Connection* Connection);
    QLineEdit* edtNazwa = nullptr;
    QPlainTextEdit* edtOpis = nullptr;

protected:
    bool CheckRecord() override;
};

// "Rodzaj baterii": name and remarks of a kind of batteries.
class TEditBateriaRodzajForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    TEditBateriaRodzajForm(QWidget* Owner, kel::db::Connection* Connection);
    QLineEdit* edtNazwa = nullptr;
    QPlainTextEdit* edtOpis = nullptr;

protected:
    bool CheckRecord() override;
};

// "Typ baterii, akumulatora": a battery type of a kind with its weight; a
// new type starts with the first kind.
class TEditBateriaForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    TEditBateriaForm(QWidget* Owner, kel::db::Connection* Connection);
    QLineEdit* edtNazwa = nullptr;
    QComboBox* cbRodzaj = nullptr;
    TAmountEdit* edtWaga = nullptr;

protected:
    void FormShow() override;
    bool CheckRecord() override;

private:
    bool m_loadingWeight = false;
};

// "Szablon wiadomości pocztowej": subject and body of a mail template.
class TEditSzablonPocztaForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    TEditSzablonPocztaForm(QWidget* Owner, kel::db::Connection* Connection);
    QLineEdit* edtTytul = nullptr;
    QPlainTextEdit* edtTresc = nullptr;
};
