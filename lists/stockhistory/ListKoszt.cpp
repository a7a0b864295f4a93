/*
 * Lists the documents that one warehouse document line is linked to through its cost layers. The
 * constructor passes the query and its three parameters to the base list, which handles loading
 * and display. Each row carries a hidden kind and document id, and these decide what
 * OpenDocument() opens.
 */
#include "lists/stockhistory/ListKoszt.h"

#include "lists/stockhistory/StockHistoryQueries.h"

#include "core/MirtUtils.h"
#include "platform/db/QueryModel.h"

#include <QPushButton>
#include <QTableView>
#include <QToolBar>

TListKosztForm::TListKosztForm(QWidget* Owner, kel::db::Connection* Connection, const QString& Number, int LineId,
                               int Kind)
    : TMasterListForm(Owner, lmSelect, 0, Connection)
    , m_number(Number)
{
    setObjectName(QStringLiteral("ListKosztForm"));
    setWindowTitle(QStringLiteral("Historia obrotu magazynowego pozycji dostawy"));
    resize(900, 420);
    SetListSql(kel::stockhistory::CostHistorySql());
    SetParam(QStringLiteral("KIND"), Kind);
    SetParam(QStringLiteral("LINE"), LineId);
    // The text for layers without a source goes in as a parameter, so the query returns it in the
    // DOKUMENT column like any document number.
    SetParam(QStringLiteral("NOSOURCE"), kel::stockhistory::NoSourceText());
    SetColumns({{QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent")},
                {QStringLiteral("DOKUMENT"), QStringLiteral("Dokument")},
                {QStringLiteral("DATA"), QStringLiteral("Data")},
                {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), TColumnLook::Decimal3},
                {QStringLiteral("CENAZAKUPU"), QStringLiteral("Cena zakupu"), TColumnLook::Amount},
                {QStringLiteral("KOSZT"), QStringLiteral("Koszt"), TColumnLook::Amount}});
    Look()->SetRowBackground([this](int Row) { return IsCallersRow(Row) ? QColor(0x87, 0xCE, 0xEB) : QColor(); });
    HideFilterBox();
    actEdytuj->setText(QStringLiteral("Otwórz dokument"));
    actEdytuj->setIconText(QStringLiteral("Otwórz dokument"));
    connect(actEdytuj, &QAction::triggered, this, &TListKosztForm::OpenDocument);
    OpenOnDoubleClick([this] { OpenDocument(); });
    btnOK->setText(QStringLiteral("Wybierz"));
    btnCancel->setText(QStringLiteral("Zamknij"));
}

// Compares the displayed document number, not an id. An empty m_number matches nothing; otherwise
// rows with an empty number would all be painted.
bool TListKosztForm::IsCallersRow(int Row) const
{
    return !m_number.isEmpty() && QList->value(Row, QStringLiteral("dokument")).toString() == m_number;
}

void TListKosztForm::OpenDocument()
{
    if (IsEmpty())
        return;
    const int kind = CurrentValue(QStringLiteral("typ")).toInt();
    const int id = CurrentValue(QStringLiteral("x_dokument")).toInt();
    // A row for a layer without a source has 0 for both kind and id, so a double click on it does
    // nothing.
    if (kind <= 0 || id <= 0)
        return;
    OpenDocumentByType(this, kind, id, {}, false);
}

void TListKosztForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // Runs after the base class so that this rule has the last word on the action; rows with
    // document id 0 keep it disabled.
    actEdytuj->setEnabled(!IsEmpty() && CurrentValue(QStringLiteral("x_dokument")).toInt() > 0);
}
