#include "lists/warehouse/ListPZXDocs.h"

#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::db::Connection;
using kel::db::Query;

namespace {

struct TLinkTable {
    const char* Table;
    const char* Column;
    const char* Duplicate;
};

TLinkTable linkTable(TReceiptLinkKind Kind)
{
    switch (Kind) {
    case TReceiptLinkKind::Invoice:
    case TReceiptLinkKind::Receipt:
        return {"PZ_X_FS", "X_FS", "Wybrany dokument został już podpięty do dokumentu PZ"};
    case TReceiptLinkKind::PurchaseInvoice:
        return {"PZ_X_FZ", "X_FZ", "Wybrany dokument został już podpięty do dokumentu PZ"};
    case TReceiptLinkKind::SalesCorrection:
        return {"PZ_X_KFS", "X_KFS", "Wybrana korekta została już podpięta do dokumentu PZ"};
    case TReceiptLinkKind::PurchaseCorrection:
        break;
    }
    return {"PZ_X_KFZ", "X_KFZ", "Wybrana korekta faktury zakupu została już podpięta do dokumentu PZ"};
}

const char* unlinkTable(int TypDokumentu)
{
    switch (TypDokumentu) {
    case 3:
        return "PZ_X_FS";
    case 4:
        return "PZ_X_FZ";
    case 5:
        return "PZ_X_KFS";
    case 6:
        return "PZ_X_KFZ";
    default:
        return nullptr;
    }
}

int windowTypeOf(int TypDokumentu)
{
    switch (TypDokumentu) {
    case 3:
        return dwtFS;
    case 4:
        return dwtFZ;
    case 5:
        return dwtKFS;
    case 6:
        return dwtKFZ;
    case 11:
        return dwtWZ;
    default:
        return 0;
    }
}

} // namespace

int ReceiptLinkCount(Connection& C, int PzId)
{
    Query q(C, QStringLiteral("SELECT IleSprzedazZakupDoPz(:PZ)"));
    q.setParam(QStringLiteral("PZ"), PzId);
    q.open();
    return q.field(0).asInteger();
}

QString LinkReceipt(Connection& C, int PzId, TReceiptLinkKind Kind, int DocumentId)
{
    const TLinkTable t = linkTable(Kind);
    // The names come from the table above, never from the user.
    const QString sql = QStringLiteral("INSERT INTO %1 (X_PZ, %2) VALUES (:PZ, :DOC)")
                            .arg(Connection::quoteIdentifier(QString::fromLatin1(t.Table).toLower()),
                                 Connection::quoteIdentifier(QString::fromLatin1(t.Column).toLower()));
    const auto insert = [&] {
        Query q(C, sql);
        q.setParam(QStringLiteral("PZ"), PzId);
        q.setParam(QStringLiteral("DOC"), DocumentId);
        q.exec();
    };
    try {
        if (C.autoCommit()) {
            insert();
        } else {
            // A refused link leaves the rest of the receipt's work as it was.
            kel::db::DbError error{QString()};
            if (!kel::db::RunUnderSavepoint(C, insert, &error))
                throw error;
        }
    } catch (const kel::db::DbError& e) {
        // The pair is there already: the unique key of the link table.
        if (e.sqlState() == QLatin1String("23505"))
            return QString::fromUtf8(t.Duplicate);
        throw;
    }
    return {};
}

void UnlinkReceipt(Connection& C, int TypDokumentu, int Xid)
{
    const char* table = unlinkTable(TypDokumentu);
    if (!table)
        throw kel::db::DbError(QStringLiteral("Tego dokumentu nie można odpiąć od dokumentu PZ."));
    Query q(C, QStringLiteral("DELETE FROM %1 WHERE ID = :ID")
                   .arg(Connection::quoteIdentifier(QString::fromLatin1(table).toLower())));
    q.setParam(QStringLiteral("ID"), Xid);
    q.exec();
}

TListPZXDocsForm::TListPZXDocsForm(QWidget* Owner, kel::db::Connection* Connection, int PzId, bool ReadOnly)
    : TMasterListForm(Owner, lmSelect, 0, Connection)
    , m_pz(PzId)
    , m_readOnly(ReadOnly)
{
    setObjectName(QStringLiteral("ListPZXDocsForm"));
    setWindowTitle(QStringLiteral("Dokumenty podpięte do dokumentu PZ"));
    resize(560, 380);
    SetListSql(QStringLiteral(
        "SELECT V.TYPDOKUMENTU, V.X_DOC, V.X_PZ, V.XID AS ID, V.XID, V.DATA_WYSTAWIENIA, V.NR_DOC, V.X_FIRMA, "
        "K.NAZWA FROM V_PZ_DOCS V JOIN FIRMA K ON K.ID = V.X_FIRMA WHERE V.X_PZ = :PZ_ID "
        "ORDER BY V.TYPDOKUMENTU, V.XID"));
    SetParam(QStringLiteral("PZ_ID"), PzId);
    SetColumns({{QStringLiteral("NR_DOC"), QStringLiteral("Numer dokumentu")},
                {QStringLiteral("DATA_WYSTAWIENIA"), QStringLiteral("Data wystawienia")},
                {QStringLiteral("NAZWA"), QStringLiteral("Kontrahent")}});

    auto* header = new QWidget(ClientArea());
    auto* form = new QFormLayout(header);
    lblNumer = new QLabel(header);
    lblKontrahent = new QLabel(header);
    lblData = new QLabel(header);
    form->addRow(QStringLiteral("Nr dokumentu:"), lblNumer);
    form->addRow(QStringLiteral("Kontrahent:"), lblKontrahent);
    form->addRow(QStringLiteral("Data wystawienia:"), lblData);
    if (auto* l = qobject_cast<QVBoxLayout*>(ClientArea()->layout()))
        l->insertWidget(0, header);

    pmPodepnij = new QMenu(QStringLiteral("Podepnij pod dokument"), this);
    const std::pair<const char*, TReceiptLinkKind> kinds[] = {
        {"Podepnij do FS", TReceiptLinkKind::Invoice},
        {"Podepnij do paragonu", TReceiptLinkKind::Receipt},
        {"Podepnij do FZ", TReceiptLinkKind::PurchaseInvoice},
        {"Podepnij do KFS", TReceiptLinkKind::SalesCorrection},
        {"Podepnij do KFZ", TReceiptLinkKind::PurchaseCorrection},
    };
    for (const auto& [caption, kind] : kinds) {
        QAction* a = pmPodepnij->addAction(QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, [this, kind = kind] { Link(kind); });
    }
    actPodepnij = pmPodepnij->menuAction();
    actPodepnij->setObjectName(QStringLiteral("actPodepnij"));
    actOtworz = actEdytuj;
    actOtworz->setText(QStringLiteral("Otwórz dokument"));
    actOdepnij = actUsun;
    actOdepnij->setText(QStringLiteral("Odepnij dokument"));
    actDodaj->setVisible(false);
    BarManager->removeAction(actDodaj);
    BarManager->insertAction(BarManager->actions().value(0), actPodepnij);
    if (auto* b = qobject_cast<QToolButton*>(BarManager->widgetForAction(actPodepnij)))
        b->setPopupMode(QToolButton::InstantPopup);
    connect(actOtworz, &QAction::triggered, this, &TListPZXDocsForm::OpenDocument);
    connect(actOdepnij, &QAction::triggered, this, &TListPZXDocsForm::Unlink);
    btnOK->setText(QStringLiteral("Zapisz"));
    btnOK->setEnabled(false);
    btnCancel->setText(QStringLiteral("Zamknij"));

    if (m_readOnly) {
        for (QAction* a : {actPodepnij, actOdepnij}) {
            a->setVisible(false);
            BarManager->removeAction(a);
        }
        btnOK->setVisible(false);
    }

    PickDocument = [](QWidget* Owner, TReceiptLinkKind Kind) {
        switch (Kind) {
        case TReceiptLinkKind::Invoice:
            return ShowSelectFakturaForm(Owner, false);
        case TReceiptLinkKind::Receipt:
            return ShowSelectParagonForm(Owner);
        case TReceiptLinkKind::PurchaseInvoice:
            return ShowSelectFakturaZakupuForm(Owner, false);
        case TReceiptLinkKind::SalesCorrection:
            return ShowSelectKFSForm(Owner);
        case TReceiptLinkKind::PurchaseCorrection:
            break;
        }
        return ShowSelectKFZForm(Owner);
    };
}

void TListPZXDocsForm::FormShow()
{
    loadHeader();
    TMasterListForm::FormShow();
}

void TListPZXDocsForm::loadHeader()
{
    // Read on the receipt's connection: a receipt not saved yet is there.
    Query q(QueryConnection(), QStringLiteral("SELECT K.ID, K.NAZWA, P.DATA, "
                                              "CAST(KEL_DOC_NR(10, COALESCE(P.TYP_PRZYJECIA, 0), P.NR) AS VARCHAR(50)) "
                                              "FROM PZ P LEFT JOIN FIRMA K ON K.ID = P.X_FIRMA WHERE P.ID = :ID"));
    q.setParam(QStringLiteral("ID"), m_pz);
    q.open();
    if (q.isEmpty())
        return;
    m_number = q.field(3).asString();
    lblNumer->setText(m_number);
    lblKontrahent->setText(q.field(1).asString());
    lblData->setText(q.field(2).value().toDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void TListPZXDocsForm::Link(TReceiptLinkKind Kind)
{
    if (m_readOnly)
        return;
    try {
        if (ReceiptLinkCount(QueryConnection(), m_pz) >= 1) {
            ShowError(QStringLiteral("Do dokumentu %1 podłączone sa juz dokumenty sprzedaży lub zakupu").arg(m_number),
                      this, QStringLiteral("Kel"));
            return;
        }
        const int document = PickDocument ? PickDocument(this, Kind) : 0;
        if (document <= 0)
            return;
        const QString duplicate = LinkReceipt(QueryConnection(), m_pz, Kind, document);
        if (!duplicate.isEmpty()) {
            ShowInfo(duplicate, this, QStringLiteral("Kel"));
            return;
        }
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    m_linked = true;
    RefreshList();
    btnOK->setEnabled(true);
}

void TListPZXDocsForm::Unlink()
{
    if (m_readOnly || !ListOpen() || QList->rowCount() == 0)
        return;
    const int kind = CurrentValue(QStringLiteral("typdokumentu")).toInt();
    if (kind == 11)
        return;
    if (!AskQuestion(QStringLiteral("Czy odpiąć dokument %1 od dokumentu PZ?")
                         .arg(CurrentValue(QStringLiteral("nr_doc")).toString()),
                     this, false, QStringLiteral("Powiązanie PZ")))
        return;
    try {
        UnlinkReceipt(QueryConnection(), kind, CurrentValue(QStringLiteral("xid")).toInt());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    m_linked = true;
    CloseList();
    OpenList();
    btnOK->setEnabled(true);
}

void TListPZXDocsForm::OpenDocument()
{
    if (!ListOpen() || QList->rowCount() == 0)
        return;
    const int type = windowTypeOf(CurrentValue(QStringLiteral("typdokumentu")).toInt());
    const int id = CurrentValue(QStringLiteral("x_doc")).toInt();
    if (type == 0 || id <= 0)
        return;
    kel::db::Connection* tx = nullptr;
    try {
        tx = OpenTransactionConnection(nullptr, true);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    OpenDocumentEx({.WindowType = type, .Connection = tx, .DocumentId = id, .Owner = this});
    btnOK->setEnabled(false);
}

void TListPZXDocsForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    if (!actOtworz)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    actOtworz->setEnabled(rows);
    actOdepnij->setEnabled(rows && !m_readOnly && CurrentValue(QStringLiteral("typdokumentu")).toInt() != 11);
    actDodaj->setEnabled(false);
}
