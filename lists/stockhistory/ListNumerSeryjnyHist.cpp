/*
 * Shows one serial number with its goods, and below it the documents the number went through. Two
 * queries share the id in m_serial: loadHeader() fills the labels and sets m_found, while the base
 * class loads the list. When the number does not exist, m_found stays false and both opening a
 * document and changing the number are blocked. A change is written by ChangeSerialNumber() and
 * then read back through loadHeader().
 */
#include "lists/stockhistory/ListNumerSeryjnyHist.h"

#include "lists/stockhistory/StockHistoryQueries.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/InputDialogs.h"
#include "ui/MirtDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TListNumerSeryjnyHistForm::TListNumerSeryjnyHistForm(QWidget* Owner, TBaseListMode Mode,
                                                     kel::db::Connection* Connection, int SerialId)
    : TMasterListForm(Owner, Mode, 0, Connection)
    , m_serial(SerialId)
{
    setObjectName(QStringLiteral("ListNumerSeryjnyHistForm"));
    setWindowTitle(QStringLiteral("Numer seryjny i jego historia"));
    resize(560, 400);
    SetListSql(kel::stockhistory::SerialHistorySql());
    SetParam(QStringLiteral("ID"), SerialId);
    SetColumns({{QStringLiteral("DATA"), QStringLiteral("Data")},
                {QStringLiteral("NUMER"), QStringLiteral("Dokument")},
                {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")}});
    HideFilterBox();

    auto* header = new QWidget(ClientArea());
    auto* form = new QFormLayout(header);
    lblNumer = new QLabel(header);
    lblNumer->setObjectName(QStringLiteral("lblNumer"));
    lblTowar = new QLabel(header);
    lblSymbol = new QLabel(header);
    form->addRow(QStringLiteral("Numer:"), lblNumer);
    form->addRow(QStringLiteral("Towar:"), lblTowar);
    form->addRow(QStringLiteral("Symbol:"), lblSymbol);
    // Index 0 puts the header above what the base class has already placed in the client area.
    if (auto* l = qobject_cast<QVBoxLayout*>(ClientArea()->layout()))
        l->insertWidget(0, header);

    actEdytuj->setText(QStringLiteral("Otwórz dokument"));
    actEdytuj->setIconText(QStringLiteral("Otwórz dokument"));
    connect(actEdytuj, &QAction::triggered, this, &TListNumerSeryjnyHistForm::OpenDocument);
    actZmien = new QAction(QStringLiteral("&Zmień"), this);
    actZmien->setObjectName(QStringLiteral("actZmien"));
    connect(actZmien, &QAction::triggered, this, &TListNumerSeryjnyHistForm::ChangeNumber);
    InsertOwnActions({actZmien});
    // The right is checked here to show or hide the action, and once more in ChangeNumber(), which
    // is public and can be called without it.
    actZmien->setVisible(HasRight(CurrentUserId, Right::ModifySerialNumbers, false));
    btnOK->setVisible(false);
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnCancel->setVisible(true);

    AskNumber = [](QWidget* Owner, const QString& Current) {
        return ShowInputStringEx(Owner, Current, QStringLiteral("Numer:"), Current);
    };
}

void TListNumerSeryjnyHistForm::FormShow()
{
    // The header comes first so that m_found is already known when the base class does its show
    // work; UpdateActions() depends on it.
    loadHeader();
    TMasterListForm::FormShow();
}

void TListNumerSeryjnyHistForm::loadHeader()
{
    kel::db::Query q(QueryConnection(), kel::stockhistory::SerialHeaderSql());
    q.setParam(QStringLiteral("ID"), m_serial);
    q.open();
    // No row means the id is unknown. The labels are then emptied, so nothing of an earlier read
    // stays on screen.
    m_found = !q.isEmpty();
    m_numberText = m_found ? q.field(QStringLiteral("NUMER")).asString() : QString();
    lblNumer->setText(m_numberText);
    lblTowar->setText(m_found ? q.field(QStringLiteral("TOWAR")).asString() : QString());
    lblSymbol->setText(m_found ? q.field(QStringLiteral("SYMBOL")).asString() : QString());
}

void TListNumerSeryjnyHistForm::OpenDocument()
{
    if (!m_found || IsEmpty())
        return;
    const int kind = CurrentValue(QStringLiteral("typ")).toInt();
    const int id = CurrentValue(QStringLiteral("x_dokument")).toInt();
    // A row without a document id opens nothing.
    if (id > 0)
        OpenDocumentByType(this, kind, id, {}, false);
}

void TListNumerSeryjnyHistForm::ChangeNumber()
{
    if (!m_found || !HasRight(CurrentUserId, Right::ModifySerialNumbers, true))
        return;
    const std::optional<QString> typed = AskNumber ? AskNumber(this, m_numberText) : std::nullopt;
    // Cancelling the question, having no AskNumber set, and confirming the same text all end here
    // with nothing written.
    if (!typed || *typed == m_numberText)
        return;
    try {
        kel::stockhistory::ChangeSerialNumber(QueryConnection(), m_serial, *typed);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        // After a failed update the labels keep the old number, which is still what m_numberText
        // holds.
        return;
    }
    // Reads the number back from the database instead of copying the typed text, so the label and
    // the next comparison use the stored value.
    loadHeader();
}

void TListNumerSeryjnyHistForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // actZmien stays null until the constructor creates it, so a call that comes earlier stops
    // here.
    if (!actZmien)
        return;
    actEdytuj->setEnabled(m_found && !IsEmpty());
    actZmien->setEnabled(m_found);
}
