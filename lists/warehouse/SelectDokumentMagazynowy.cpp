/*
 * Lets the user pick the goods issue or receipt that a return refers to, or state that there is
 * none. One form serves both cases: Kind selects the table and the number format, and the two
 * small subclasses fix it and set the titles. The launcher shows the window and then reads
 * Answer(), which combines the modal result, the flag set by the extra button and the focused row.
 */
#include "lists/warehouse/SelectDokumentMagazynowy.h"

#include "lists/warehouse/WarehouseListForm.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/QueryModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

namespace {

// Kind serves as the window type as well, so a document opened from the picker gets the window of
// its own type.
TDocumentListKind pickerKind(int Kind)
{
    TDocumentListKind k;
    k.Kind = Kind;
    k.WindowType = Kind;
    k.RightPrint = Right::ModifyWarehouseDocuments;
    k.RightListPrint = Right::PrintWarehouseDocumentLists;
    return k;
}

} // namespace

// Any Kind other than 11 reads PZ. The search runs over the formatted number, as the user sees it,
// not over the bare NR.
QString WarehousePickerSql(int Kind)
{
    const bool issue = Kind == 11;
    const QString table = issue ? QStringLiteral("WZ") : QStringLiteral("PZ");
    const QString subtype = issue ? QStringLiteral("TYP_WYDANIA") : QStringLiteral("TYP_PRZYJECIA");
    // The first arg fills every %1, the second call fills %2 and %3 together. The percent signs of
    // the LIKE patterns stay, as no digit follows them.
    return QStringLiteral(
               "SELECT D.ID, D.NR, KEL_DOC_NR(%1, D.%2, D.NR) AS NUMER, D.DATA, D.IDX, D.X_FIRMA, "
               "K.FIRMA_ADRES, K.NAZWAZWYCZAJOWA, K.NIP, "
               "DATE_TRUNC('MONTH', D.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC "
               "FROM %3 D JOIN FIRMA K ON K.ID = D.X_FIRMA "
               "WHERE D.DATA >= :OD AND D.DATA < :DO "
               "AND (UPPER(KEL_DOC_NR(%1, D.%2, D.NR)) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(K.NAZWAZWYCZAJOWA) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR SameCyfry(K.NIP) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(K.FIRMA_ADRES) LIKE '%' || UPPER(:FILTER) || '%') "
               // Earlier years first, the newest numbers first within a year.
               "ORDER BY EXTRACT(YEAR FROM D.DATA), D.IDX DESC, D.ID DESC")
        .arg(Kind)
        .arg(subtype, table);
}

TSelectDokumentMagazynowyForm::TSelectDokumentMagazynowyForm(QWidget* Owner, kel::db::Connection* Connection,
                                                             int Kind)
    : TDocumentListForm(Owner, lmSelect, 0, Connection, pickerKind(Kind))
{
    SetMultiSelect(false);
    SetListSql(WarehousePickerSql(Kind));
    resize(760, 480);
    Grid->AddColumn(QStringLiteral("numer"), QStringLiteral("Numer"));
    Grid->AddColumn(QStringLiteral("data"), QStringLiteral("Data"));
    Grid->AddColumn(QStringLiteral("nazwazwyczajowa"), QStringLiteral("Kontrahent"));
    Grid->AddColumn(QStringLiteral("firma_adres"), QStringLiteral("Adres"));
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    HideCustomerGroupFilter(*this);

    actDrukujDokument->setText(QStringLiteral("Drukuj dokument"));
    actEdytuj->setText(QStringLiteral("Otwórz dokument"));
    // Picking does not add or delete documents.
    actDodaj->setEnabled(false);
    actUsun->setEnabled(false);
    for (QAction* a : {actDodaj, actUsun})
        if (QWidget* w = BarManager->widgetForAction(a))
            w->hide(), BarManager->removeAction(a);
    // Puts printing first on the bar. Were the bar empty, value(0) would be null and the action
    // would simply be appended.
    BarManager->insertAction(BarManager->actions().value(0), actDrukujDokument);

    btnZwrotPozasystemowy = new QPushButton(QStringLiteral("Zwrot pozasystemowy"), PanelBottom);
    btnZwrotPozasystemowy->setObjectName(QStringLiteral("btnZwrotPozasystemowy"));
    BottomLayout()->insertWidget(0, btnZwrotPozasystemowy);
    connect(btnZwrotPozasystemowy, &QPushButton::clicked, this, &TSelectDokumentMagazynowyForm::ReturnWithoutDocument);
}

// The flag is tested before the focused row, which may well exist when the user chose to return
// without a document.
int TSelectDokumentMagazynowyForm::Answer() const
{
    if (ModalResult() != mrOk)
        return 0;
    if (m_none)
        return -1;
    return CurrentId();
}

void TSelectDokumentMagazynowyForm::ReturnWithoutDocument()
{
    // The answer is the return without a document, whatever row is focused.
    m_none = true;
    SetModalResult(mrOk);
    done(mrOk);
}

void TSelectDokumentMagazynowyForm::PrepareShow()
{
    // Cleared before each showing; otherwise a window shown again would answer -1 to an ordinary
    // pick.
    m_none = false;
}

void TSelectDokumentMagazynowyForm::AfterFirstPaint()
{
    TDocumentListForm::AfterFirstPaint();
    if (edtZnajdz)
        edtZnajdz->setFocus();
}

void TSelectDokumentMagazynowyForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // The button is created near the end of the constructor; a call that comes before that stops
    // here.
    if (!btnZwrotPozasystemowy)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    // Set after the base class has run, so that its own state for these two actions does not last.
    actDodaj->setEnabled(false);
    actUsun->setEnabled(false);
    // Printing itself asks for right 403.
    actDrukujDokument->setEnabled(rows && HasRight(CurrentUserId, Right::CreateWarehouseDocuments, false));
    actEdytuj->setEnabled(rows);
}

// Kind 11: the id answered is one of WZ.
TSelectWydanieForm::TSelectWydanieForm(QWidget* Owner, kel::db::Connection* Connection)
    : TSelectDokumentMagazynowyForm(Owner, Connection, 11)
{
    setObjectName(QStringLiteral("SelectWydanieForm"));
    setWindowTitle(QStringLiteral("Znajdź wydanie towaru"));
}

// Kind 10: the id answered is one of PZ.
TSelectPrzyjecieForm::TSelectPrzyjecieForm(QWidget* Owner, kel::db::Connection* Connection)
    : TSelectDokumentMagazynowyForm(Owner, Connection, 10)
{
    setObjectName(QStringLiteral("SelectPrzyjecieForm"));
    setWindowTitle(QStringLiteral("Znajdź przyjęcie towaru"));
}
