#pragma once

// What the tests of the hand-entered receivables and payables and of the
// settlement detail share: the cash and bank windows (the dialogs the
// detail opens) and this family's windows registered, a customer, items
// and cash documents made straight in the database, and settlements made
// the way the database makes them.

#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/receivables/ReceivablesWindows.h"
#include "tests/documents/cashbank/CashBankFixture.h"

namespace kel::test {

class ReceivablesTest : public CashBankTest {
protected:
    void SetUp() override
    {
        CashBankTest::SetUp();
        if (IsSkipped())
            return;
        static bool registered = false;
        if (!registered) {
            registered = true;
            RegisterReceivablesWindows();
        }
    }

    // A hand-entered item of the customer.
    int item(const char* table, const char* amount, const char* full = nullptr, const char* nr = nullptr)
    {
        const QString t = QString::fromLatin1(table);
        const QString fullColumn = t == QLatin1String("NALEZNOSC") ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE");
        return value(QStringLiteral("INSERT INTO %1 (DATA, TERMINPLATNOSCI, DOKUMENT, KWOTA, %2, X_FIRMA, X_WALUTA, NR) "
                                    "VALUES ('2042-03-01', '2042-03-15', 'Saldo otwarcia', CAST(:A AS numeric), "
                                    "CAST(:F AS numeric), :C, -1, :N) RETURNING ID")
                         .arg(t, fullColumn),
                     {QString::fromLatin1(amount), QString::fromLatin1(full ? full : amount), customer,
                      nr ? QVariant(QString::fromUtf8(nr)) : QVariant(QMetaType(QMetaType::QString))})
            .toInt();
    }
    // An item made by a document of a kind (no document row behind it).
    int documentItem(const char* table, int kind, int documentId, const char* amount, const char* doc,
                     const char* due = "2042-03-20")
    {
        const QString t = QString::fromLatin1(table);
        const QString fullColumn = t == QLatin1String("NALEZNOSC") ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE");
        return value(QStringLiteral("INSERT INTO %1 (DATA, TERMINPLATNOSCI, DOKUMENT, KWOTA, %2, X_FIRMA, X_WALUTA, "
                                    "TYPDOKUMENTU, X_DOKUMENT) VALUES ('2042-03-01', CAST(:T AS date), :D, "
                                    "CAST(:A AS numeric), CAST(:A2 AS numeric), :C, -1, :K, :X) RETURNING ID")
                         .arg(t, fullColumn),
                     {QString::fromLatin1(due), QString::fromLatin1(doc), QString::fromLatin1(amount),
                      QString::fromLatin1(amount), customer, kind, documentId})
            .toInt();
    }
    // A KP of the customer marked for settlement; the database gives it its
    // counter payable.
    int kp(const char* amount, const char* nr = "1/2042")
    {
        return value(QStringLiteral("INSERT INTO KP (DATA, IDX, NR, KWOTA, X_FIRMA, X_WALUTA, B_DO_ROZLICZENIA) VALUES "
                                    "('2042-04-02 10:00', 1, :N, CAST(:A AS numeric), :F, -1, true) RETURNING ID"),
                     {QString::fromLatin1(nr), QString::fromLatin1(amount), customer})
            .toInt();
    }
    int counterPayable(int kpId)
    {
        return value(QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 7 AND X_DOKUMENT = :D"), {kpId})
            .toInt();
    }
    int newOperation() { return value(QStringLiteral("SELECT CAST(nextval('TRANSAKCJA_SEQ') AS integer)")).toInt(); }
    void settle(int nal, int zob, const char* amount, int operation = 0)
    {
        value(QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY(:N, :Z, CAST(:K AS numeric), :O)"),
              {nal, zob, QString::fromLatin1(amount), operation ? operation : newOperation()});
    }
    QString amountOf(const char* table, int id, const char* column = "KWOTA")
    {
        return text(QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(QString::fromLatin1(column),
                                                                           QString::fromLatin1(table)),
                    {id});
    }
    // A user holding only the given rights, logged in.
    void loginWithRights(const QList<int>& rights)
    {
        exec(QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (59, 'ksiegowa', true) "
                            "ON CONFLICT (ID) DO NOTHING; DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 59"));
        for (int r : rights)
            exec(QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (%1, 'Prawo', 'K') ON CONFLICT (ID) "
                                "DO NOTHING; INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (59, %1)")
                     .arg(r));
        LoadPrawa();
        LoadPrawaUzytkownika();
        CurrentUserId = 59;
    }
};

} // namespace kel::test
