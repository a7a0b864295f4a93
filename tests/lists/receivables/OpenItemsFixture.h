/*
 * Writes its rows with plain SQL, so that a test picks each item's amount, due date and document
 * link itself. A test asks for a customer, then for a document, and last adds the receivable or
 * payable that points at the document by kind and id. That order matters, because creating a
 * document wipes the items found for it. The customers' ids gather in one list, which steers the
 * clean-up when the fixture dies. A separate template opens a list form and narrows it to one
 * customer group.
 */
#pragma once

// Open items of a few customers of their own, entered straight into the
// tables: invoices, corrections, purchase invoices, cash receipts and
// items entered by hand, each with its receivable or payable. Dates are
// relative to the server's date.

#include "core/MirtDM.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "ui/BaseListForm.h"

#include <QDate>

#include <memory>
#include <optional>

namespace kel::test {

class OpenItemsFixture {
public:
    explicit OpenItemsFixture(kel::db::Connection& C) : c(C), md(C) {}

    // The body runs before the members are destroyed, so the connection and the customer list are
    // still usable here.
    ~OpenItemsFixture() { clear(); }

    void clear()
    {
        // Deletes by customer, not by inserted id, so items added for these customers by triggers
        // go too. Items go before documents, and KFS before FS because a correction keeps its
        // invoice's id in X_FS.
        for (int id : customers) {
            exec(c, QStringLiteral("DELETE FROM NALEZNOSC WHERE X_FIRMA = :F"), {id});
            exec(c, QStringLiteral("DELETE FROM ZOBOWIAZANIE WHERE X_FIRMA = :F"), {id});
            exec(c, QStringLiteral("DELETE FROM KFS WHERE X_FIRMA = :F"), {id});
            exec(c, QStringLiteral("DELETE FROM FS WHERE X_FIRMA = :F"), {id});
            exec(c, QStringLiteral("DELETE FROM FZ WHERE X_FIRMA = :F"), {id});
            exec(c, QStringLiteral("DELETE FROM KP WHERE X_FIRMA = :F"), {id});
        }
        customers.clear();
    }

    int customer(const QString& Name, const QString& City = QStringLiteral("Gdańsk"))
    {
        MasterData::Customer cu;
        cu.name = Name;
        cu.shortName = Name;
        cu.street = QStringLiteral("Długa 1");
        cu.city = City;
        cu.nip = QStringLiteral("584-003-95-67");
        const int id = md.customer(cu);
        customers << id;
        return id;
    }

    // Negative numbers lie in the past: day(-10) is ten days ago. The ISO text is cast to date or
    // timestamp in the SQL.
    static QString day(int FromToday) { return QDate::currentDate().addDays(FromToday).toString(Qt::ISODate); }

    // An item of Table (NALEZNOSC or ZOBOWIAZANIE) of the kind and document.
    int item(const QString& Table, int Customer, int Kind, int Document, const QString& Text, const QString& Full,
             const QString& Open, int DueFromToday, const QString& Extra = QString(), int Currency = -1)
    {
        // The column of the full amount is named like its table, while KWOTA takes the open amount
        // in both.
        const QString full = Table == QLatin1String("NALEZNOSC") ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE");
        // Table and column names cannot be bound as parameters, so they are pasted in and only the
        // values are bound. The item is dated 14 days before it falls due: due at -10, it is dated
        // day(-24).
        const int id = insertId(c,
                                QStringLiteral("INSERT INTO %1 (X_FIRMA, TYPDOKUMENTU, X_DOKUMENT, DOKUMENT, %2, KWOTA, "
                                               "TERMINPLATNOSCI, DATA, X_WALUTA) VALUES (:F, :K, :D, :T, CAST(:N AS numeric), "
                                               "CAST(:O AS numeric), CAST(:DUE AS date), CAST(:DATA AS timestamp), :W)")
                                    .arg(Table, full),
                                {Customer, Kind, Document, Text, Full, Open, day(DueFromToday), day(DueFromToday - 14), Currency});
        // Extra is raw SQL for the SET clause, such as "B_NALEZNOSC = TRUE", and sets columns the
        // insert leaves alone.
        if (!Extra.isEmpty())
            exec(c, QStringLiteral("UPDATE %1 SET %2 WHERE ID = :ID").arg(Table, Extra), {id});
        return id;
    }
    // Open serves as the full amount too, so the item looks entirely unpaid; a partly paid one
    // needs item() directly.
    int receivable(int Customer, int Kind, int Document, const QString& Text, const QString& Open, int DueFromToday,
                   const QString& Extra = QString(), int Currency = -1)
    {
        return item(QStringLiteral("NALEZNOSC"), Customer, Kind, Document, Text, Open, Open, DueFromToday, Extra, Currency);
    }
    int payable(int Customer, int Kind, int Document, const QString& Text, const QString& Open, int DueFromToday,
                const QString& Extra = QString())
    {
        return item(QStringLiteral("ZOBOWIAZANIE"), Customer, Kind, Document, Text, Open, Open, DueFromToday, Extra);
    }

    // Documents, without the items their triggers may have made.
    int invoice(int Customer, const QString& Nr, const QString& Extra = QString())
    {
        const int fs = insertId(c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, NR, IDX, X_FIRMA, WARTOSCBRUTTO, "
                                                  "KURSWALUTY, X_FORMAPLATNOSCI) VALUES (CAST(:D AS timestamp), TRUE, FALSE, "
                                                  ":N, 1, :C, 0, 1, 0)"),
                                {day(-20), Nr, Customer});
        if (!Extra.isEmpty())
            exec(c, QStringLiteral("UPDATE FS SET %1 WHERE ID = :ID").arg(Extra), {fs});
        // The kind must equal the one the test later gives its item: 3 for FS, 5 for KFS, 4 for FZ
        // and 7 for KP.
        dropItems(3, fs);
        return fs;
    }
    int correction(int Customer, int Fs, const QString& Nr)
    {
        const int k = insertId(c, QStringLiteral("INSERT INTO KFS (DATA, NR, X_FS, X_FIRMA) VALUES (CAST(:D AS timestamp), :N, :FS, :C)"),
                               {day(-10), Nr, Fs, Customer});
        dropItems(5, k);
        return k;
    }
    int purchase(int Customer, const QString& Nrorg)
    {
        const int fz = insertId(c, QStringLiteral("INSERT INTO FZ (DATAWYSTAWIENIA, NR, NRORG, X_FIRMA) "
                                                  "VALUES (CAST(:D AS timestamp), :N, :O, :C)"),
                                {day(-20), Nrorg, Nrorg, Customer});
        dropItems(4, fz);
        return fz;
    }
    int cashReceipt(int Customer, bool Waiting)
    {
        // Amount and number are the same for every receipt. The text and sum a test expects in a
        // list come from the payable it adds, not from here.
        const int kp = insertId(c, QStringLiteral("INSERT INTO KP (DATA, KWOTA, NR, X_FIRMA, B_DO_ROZLICZENIA) "
                                                  "VALUES (CAST(:D AS timestamp), 300, 'KP/1', :C, :W)"),
                                {day(-3), Customer, Waiting});
        dropItems(7, kp);
        return kp;
    }

    // Clears both tables, whichever side a trigger wrote to. The kind is part of the key because
    // ids of different document tables may coincide. Hand-entered items carry kind 0 and document
    // 0, so that pair would delete them for all customers.
    void dropItems(int Kind, int Document)
    {
        exec(c, QStringLiteral("DELETE FROM NALEZNOSC WHERE TYPDOKUMENTU = :K AND X_DOKUMENT = :D"), {Kind, Document});
        exec(c, QStringLiteral("DELETE FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = :K AND X_DOKUMENT = :D"), {Kind, Document});
    }

    kel::db::Connection& c;
    MasterData md;
    QList<int> customers;
};

// A receivables or payables list shown offscreen on one customer group.
template <class List>
std::unique_ptr<List> showOnGroup(int Group)
{
    auto list = std::make_unique<List>(nullptr, lmBrowse, 0, nullptr);
    list->show();
    processEvents();
    // The group has to be in the combo box by now: findData gives -1 for an unknown one, and that
    // index clears the selection.
    list->cbGrupa->setCurrentIndex(list->cbGrupa->findData(Group));
    processEvents();
    return list;
}

} // namespace kel::test
