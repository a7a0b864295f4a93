#pragma once

// Items of one customer of its own, committed (the settling operation works
// on a transaction connection of its own, a session apart), and removed
// with everything settled for them at the end of each test. The user holds
// the settlement right unless a test takes it away.

#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/settlements/SettlementModel.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace kel::test {

// Stands in for the payment document windows: keeps each request and what
// the handed transaction held, then saves (commits) or closes it unsaved
// (rolls back), as the document window would, and frees the connection.
class SettlingOpener : public TDocumentOpener {
public:
    struct Request {
        int WindowType = 0;
        int DocumentId = 0;
        bool NewDocument = false;
        bool Modal = false;
        bool OwnsConnection = false;
        bool InTransaction = false;
        QVariantList Params;
        QString Amount;  // the document's KWOTA as the handed transaction sees it
        QString Title;   // its TYTULEM
    };

    explicit SettlingOpener(bool Save) : save(Save), m_previous(SetDocumentOpener(this)) {}
    ~SettlingOpener() override { SetDocumentOpener(m_previous); }
    SettlingOpener(const SettlingOpener&) = delete;
    SettlingOpener& operator=(const SettlingOpener&) = delete;

    int OpenDocument(const TOpenDocumentRequest& R) override
    {
        Request r{R.WindowType, R.DocumentId, R.NewDocument, R.Modal, R.OwnsConnection,
                  R.Connection && R.Connection->inTransaction(), R.Params, {}, {}};
        static const QMap<int, QString> tables{{1, "BP"}, {2, "BW"}, {7, "KP"}, {8, "KW"}};
        if (R.Connection && tables.contains(R.WindowType)) {
            const QString table = tables.value(R.WindowType);
            r.Amount = text(*R.Connection, QStringLiteral("SELECT KWOTA FROM %1 WHERE ID = :I").arg(table), {R.DocumentId});
            r.Title = text(*R.Connection, QStringLiteral("SELECT TYTULEM FROM %1 WHERE ID = :I").arg(table), {R.DocumentId});
        }
        requests.push_back(r);
        if (R.Connection) {
            if (save)
                committed = CommitTransaction(*R.Connection);
            else
                RollbackTransaction(*R.Connection);
            if (R.OwnsConnection)
                delete R.Connection;
        }
        return save ? R.DocumentId : 0;
    }

    bool save;
    bool committed = false;
    std::vector<Request> requests;

private:
    TDocumentOpener* m_previous;
};

class SettlementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dataModule();
        recorder().clear();
        c = DM->MirtConnection;
        md.emplace(*c);
        user = value(*c, QStringLiteral("SELECT ID FROM UZYTKOWNIK WHERE LOGIN = 'rozliczenia'")).toInt();
        if (user == 0)
            user = md->user(QStringLiteral("rozliczenia"), QStringLiteral("Ewa"), QStringLiteral("Księgowa"));
        CurrentUserId = user;
        setRights({SettlementRightId});
        MasterData::Customer k;
        k.name = QStringLiteral("Hurtownia Żółty Łoś sp. z o.o.");
        k.shortName = QStringLiteral("Żółty Łoś");
        customer = md->customer(k);
    }

    void TearDown() override
    {
        // Deleting a payment document takes its settlements (and those of
        // its operation) with it; what is left is deleted by item.
        for (const char* table : {"KP", "KW", "BP", "BW"})
            exec(*c, QStringLiteral("DELETE FROM %1 WHERE X_FIRMA = :F").arg(QLatin1String(table)), {customer});
        exec(*c, QStringLiteral("DELETE FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC IN "
                                "(SELECT ID FROM NALEZNOSC WHERE X_FIRMA = :F)"),
             {customer});
        exec(*c, QStringLiteral("DELETE FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE IN "
                                "(SELECT ID FROM ZOBOWIAZANIE WHERE X_FIRMA = :F)"),
             {customer});
        exec(*c, QStringLiteral("DELETE FROM NALEZNOSC WHERE X_FIRMA = :F"), {customer});
        exec(*c, QStringLiteral("DELETE FROM ZOBOWIAZANIE WHERE X_FIRMA = :F"), {customer});
        exec(*c, QStringLiteral("DELETE FROM FIRMA WHERE ID = :F"), {customer});
        setRights({});
        CurrentUserId = -1;
        md.reset();
    }

    void setRights(const QList<int>& Rights)
    {
        exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {user});
        for (int r : Rights)
            exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"), {user, r});
        LoadPrawa();
        LoadPrawaUzytkownika();
    }

    struct Item {
        const char* amount = "0";   // open amount
        const char* full = nullptr; // full amount, the open one when null
        QString document;
        int kind = 0;
        QString due = QStringLiteral("2031-03-10");
        int currency = -1;
        bool withExisting = false;  // B_ROZLICZ_ISTNIEJACYM
        int documentId = 0;         // X_DOKUMENT (0: the item's own, set by the database)
        int customer = 0;           // another customer's item
    };

    int item(const char* table, const char* fullColumn, const Item& i)
    {
        const int id = insertId(
            *c,
            QStringLiteral("INSERT INTO %1 (DATA, DOKUMENT, %2, KWOTA, X_FIRMA, X_WALUTA, TERMINPLATNOSCI, "
                           "TYPDOKUMENTU, B_ROZLICZ_ISTNIEJACYM) VALUES ('2031-01-15 10:00', :D, CAST(:P AS numeric), "
                           "CAST(:K AS numeric), :F, :W, CAST(:T AS date), :R, :B)")
                .arg(QLatin1String(table), QLatin1String(fullColumn)),
            {i.document, QString::fromLatin1(i.full ? i.full : i.amount), QString::fromLatin1(i.amount),
             i.customer ? i.customer : customer, i.currency, i.due, i.kind, i.withExisting});
        if (i.documentId)
            exec(*c, QStringLiteral("UPDATE %1 SET X_DOKUMENT = :X WHERE ID = :I").arg(QLatin1String(table)),
                 {i.documentId, id});
        return id;
    }
    int payable(const Item& i) { return item("ZOBOWIAZANIE", "ZOBOWIAZANIE", i); }
    int receivable(const Item& i) { return item("NALEZNOSC", "NALEZNOSC", i); }

    QString open(const char* table, int id)
    {
        return text(*c, QStringLiteral("SELECT KWOTA FROM %1 WHERE ID = :I").arg(QLatin1String(table)), {id});
    }
    int count(const QString& sql, const QVariantList& params = {}) { return value(*c, sql, params).toInt(); }
    // Settlement rows written for the customer's items.
    int settlements()
    {
        return count(QStringLiteral("SELECT (SELECT count(*) FROM ROZLICZENIENALEZNOSCI R JOIN NALEZNOSC N "
                                    "ON N.ID = R.X_NALEZNOSC WHERE N.X_FIRMA = :F) + (SELECT count(*) FROM "
                                    "ROZLICZENIEZOBOWIAZANIA R JOIN ZOBOWIAZANIE Z ON Z.ID = R.X_ZOBOWIAZANIE "
                                    "WHERE Z.X_FIRMA = :F2)"),
                     {customer, customer});
    }
    int paymentDocuments()
    {
        return count(QStringLiteral("SELECT (SELECT count(*) FROM KP WHERE X_FIRMA = :A) + (SELECT count(*) FROM KW "
                                    "WHERE X_FIRMA = :B) + (SELECT count(*) FROM BP WHERE X_FIRMA = :C) + "
                                    "(SELECT count(*) FROM BW WHERE X_FIRMA = :D)"),
                     {customer, customer, customer, customer});
    }

    static constexpr int SettlementRightId = 306;
    db::Connection* c = nullptr;
    std::optional<MasterData> md;
    int user = 0;
    int customer = 0;
};

inline kel::Decimal money(const char* text)
{
    return *kel::Decimal::parse(QString::fromLatin1(text));
}

} // namespace kel::test
