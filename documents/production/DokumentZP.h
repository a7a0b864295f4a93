#pragma once

// The production order window (window type 25): a quantity of a product
// made by one of its recipes. From it the user issues the ingredients
// (internal issues WW, one per warehouse, in a transaction of their own
// that is committed at once) and receives the product (an internal
// receipt PW in the receipt window, which owns that receipt's transaction
// and numbers and commits it on its save).
//
// The order works on the window's transaction: a new order's row is
// inserted when the window opens and goes when it is closed unsaved; the
// header's changes are posted at once, so that the realisation shows what
// the order now needs. Once the order has a receipt or an issue, its
// product, recipe and quantity no longer change.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"

class QAction;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolButton;
class TDecimalEdit;

namespace kel::db {
class QueryModel;
}

class TDokumentZPForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    explicit TDokumentZPForm(const TDocumentWindowInputs& In);
    ~TDokumentZPForm() override;

    static QString Caption() { return QStringLiteral("Zlecenie produkcyjne"); }

    // ---- header
    QLineEdit* edtTowar = nullptr;
    QToolButton* btnTowar = nullptr;
    QDateTimeEdit* edtData = nullptr;
    QDateTimeEdit* edtDataWykonania = nullptr;
    TDecimalEdit* edtIlosc = nullptr;
    QLabel* lblJm = nullptr;
    QComboBox* cmbReceptura = nullptr;
    TDecimalEdit* edtCena = nullptr;
    // ---- pages
    QTabWidget* pcDokumenty = nullptr;
    QWidget* tsDokumenty = nullptr;
    QWidget* tsRealizacja = nullptr;
    QTableView* grdPrzyjecia = nullptr;
    QTableView* grdWydania = nullptr;
    QTableView* grdRealizacja = nullptr;
    QTabWidget* pcStopka = nullptr;
    QPlainTextEdit* memUwagi = nullptr;
    QLineEdit* edtWystawil = nullptr;
    // ---- actions
    QAction* actUtworzPrzyjecie = nullptr;
    QAction* actUtworzWydanie = nullptr;

    // ---- the base's steps
    void LoadDocument(int Id) override;
    void PrepareShow(bool& CanShow) override;
    void AssignNumber(bool Force) override;
    void EnterEditMode() override;
    void EnterViewMode() override;
    bool CanModify() override { return ModifyAllowed; }
    bool ValidateDocument() override { return ValidateProductionOrder(); }
    void StoreDocument() override;
    void SaveDocument() override;
    QString RelatedDocumentsSql() const override;

    // The first missing item is told ("Nie wybrano towaru." ...) and its
    // editor gets the focus; false then.
    bool ValidateProductionOrder();
    // "Utwórz dokument wydania": the order saved first, then one internal
    // issue per warehouse of what is still to issue, committed at once.
    bool CreateProductionIssues();
    // "Utwórz dokument przyjęcia": the order saved first, then the internal
    // receipt of the product in the receipt window (modal), when the
    // issues make exactly the ordered quantity.
    bool CreateProductionReceipt();
    // "Zmień numer".
    void ChangeNumber();
    // The product through the goods picker.
    void PickProduct();

    // Whether the product, recipe and quantity may still change.
    bool RealisationStarted() const { return m_started; }
    // The realisation, receipt and issue grids read again.
    void RefreshPages();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildHeader();
    void buildPages();
    void buildFooter();
    void insertNewRow();
    void updateCaption();
    void showHeader();
    void loadRecipes();
    void applyLocks();
    // Writes a header field and posts it; false (told) when refused.
    bool writeHeader(const QString& Field, const QVariant& Value);
    // The order saved (a new or changed one) before documents are made of
    // it; in view mode only checked. False when it is not.
    bool saveBeforeDocuments();
    bool quiet() const;
    int productId() const;
    int recipeId() const;

    kel::db::QueryModel* m_receipts = nullptr;
    kel::db::QueryModel* m_issues = nullptr;
    kel::db::QueryModel* m_realisation = nullptr;
    bool m_started = false;
    bool m_loading = false;
    bool m_showing = false;
};

// Registers the recipe list and editor behind their launcher rows, the
// production order window for window type 25 and its list.
void RegisterProductionWindows();
