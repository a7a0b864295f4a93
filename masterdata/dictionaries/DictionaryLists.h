#pragma once

// The list windows of the general dictionaries: each is its definition on
// the dictionary list base.

#include "masterdata/common/DictionaryListForm.h"

class QComboBox;

// The definitions, by window.
TDictionaryDef WalutaListDef();
TDictionaryDef JednostkaMiaryListDef();
TDictionaryDef FormaPlatnosciListDef();
TDictionaryDef RabatyListDef();
TDictionaryDef TypDokumentuListDef();
TDictionaryDef TypKwituListDef();
TDictionaryDef TypRozchoduListDef();
TDictionaryDef CechaDefinicjaListDef();
TDictionaryDef VatSymbolListDef();
TDictionaryDef OpakowanieListDef();
TDictionaryDef BateriaListDef();
TDictionaryDef BateriaRodzajListDef();
TDictionaryDef SzablonPocztaListDef();

#define KEL_DICTIONARY_CONSTRUCTOR(Class)                                                                          \
    Class(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,                              \
          kel::db::Connection* Connection = nullptr);

// Currencies; the home currency (-1) is never deleted, another one goes
// with its exchange rates.
class TListWalutaForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListWalutaForm)
    void AddRecord() override;
    void EditRecord() override;
};

// Units of measure in the name-and-remarks dialog.
class TListJednostkaMiaryForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListJednostkaMiaryForm)
    void AddRecord() override;
    void EditRecord() override;
};

class TListFormaPlatnosciForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListFormaPlatnosciForm)
    void AddRecord() override;
    void EditRecord() override;
};

class TListRabatyForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListRabatyForm)
    void AddRecord() override;
    void EditRecord() override;
};

// Document kinds: only their abbreviations change, with right 1001.
class TListTypDokumentuForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListTypDokumentuForm)
    void EditRecord() override;
    bool CanEdit() override;
};

// Kinds of cash and bank documents; those of id 0 and below are the
// system's own.
class TListTypKwituForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListTypKwituForm)
    void AddRecord() override;
    void EditRecord() override;
};

// Kinds of goods issues; the editor is the list's own.
class TListTypRozchoduForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListTypRozchoduForm)
    void AddRecord() override;
    void EditRecord() override;
};

// Feature definitions of goods and customers; the predefined ones (id 0
// and below) are neither edited nor deleted here.
class TListCechaDefinicjaFloatForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListCechaDefinicjaFloatForm)
    void AddRecord() override;
    void EditRecord() override;
    void UpdateActions() override;

protected:
    bool CurrentRowDeletable() const override;
};

// VAT symbols in the dialog bound to the list's row; nothing is deleted.
class TListVatSymbolForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListVatSymbolForm)
    void AddRecord() override;
    void EditRecord() override;

private:
    void editRow(int Id);
};

// The editors of the lists below work on a transaction of their own.
class TListOpakowanieForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListOpakowanieForm)
    void AddRecord() override;
    void EditRecord() override;
};

// Battery types, filtered by their name or their kind's, and by the kind
// chosen above the list.
class TListBateriaForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListBateriaForm)
    void AddRecord() override;
    void EditRecord() override;
    QComboBox* cbRodzaj = nullptr;

protected:
    void FormShow() override;

private:
    void fillKinds();
};

class TListBateriaRodzajForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListBateriaRodzajForm)
    void AddRecord() override;
    void EditRecord() override;
};

// Mail templates; also the picker of the mail window, which reads the
// chosen template's subject and body.
class TListSzablonPocztaForm : public TDictionaryListForm {
    Q_OBJECT
public:
    KEL_DICTIONARY_CONSTRUCTOR(TListSzablonPocztaForm)
    void AddRecord() override;
    void EditRecord() override;
    QString GetTytul() const;
    QString GetTresc() const;
};

#undef KEL_DICTIONARY_CONSTRUCTOR
