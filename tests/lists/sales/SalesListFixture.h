#pragma once

// What the tests of the sales invoice list's actions and of the receipt
// list share: a user with the rights a case names, invoices and receipts of
// one year of their own, the lists shown offscreen on that year, a fiscal
// printer driver answering from a script, and a recording document opener
// that lets a test look at the transaction it hands to the window.

#include "core/DrukarkiGlobals.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/vornNetId.h"
#include "lists/documents/DocumentListForm.h"
#include "platform/db/QueryModel.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/SqlHelpers.h"
#include "ui/FiscalPrinterDriver.h"
#include "ui/OkresPanel.h"

#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace kel::test {

// A fiscal printer that answers the link test as the test says and
// counts the tests.
class ScriptedFiscalDriver : public TFiscalPrinterDriver {
public:
    ScriptedFiscalDriver() : m_previous(SetFiscalPrinterDriver(this)) {}
    ~ScriptedFiscalDriver() override { SetFiscalPrinterDriver(m_previous); }
    bool CheckConnection(const TDFConfig&, const TDFTexts&) override
    {
        ++checks;
        return linkUp;
    }
    bool linkUp = true;
    int checks = 0;

private:
    TFiscalPrinterDriver* m_previous;
};

// The recording opener with a look at each request before its connection
// is rolled back and freed.
class InspectingOpener : public RecordingOpener {
public:
    int OpenDocument(const TOpenDocumentRequest& R) override
    {
        if (inspect && R.Connection)
            inspect(R, *R.Connection);
        return RecordingOpener::OpenDocument(R);
    }
    std::function<void(const TOpenDocumentRequest&, db::Connection&)> inspect;
};

class SalesListFixture : public ::testing::Test {
protected:
    static constexpr int kUser = 948;

    static void SetUpTestSuite()
    {
        dataModule();
        exec(*DM->MirtConnection,
             QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY, IMIE, NAZWISKO) "
                            "VALUES (:U, 'test_akcje', true, 'Anna', 'Nowak') ON CONFLICT (ID) DO NOTHING"),
             {kUser});
    }

    void SetUp() override
    {
        recorder().clear();
        c = DM->MirtConnection;
        md.emplace(*c);
        CurrentUserId = kUser;
        AuditLogActive = true;
        setRights({101, 102, 103, 104, 105, 306});
        clearYear();
        // No fiscal printer and no registered receipt unless a test makes one.
        exec(*c, QStringLiteral("DELETE FROM DF"));
        exec(*c, QStringLiteral("UPDATE FS SET ZAREJ = FALSE WHERE ZAREJ"));
        DeleteRegKey(TBaseListForm::ListsKey());
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
    }

    void TearDown() override
    {
        clearYear();
        exec(*c, QStringLiteral("DELETE FROM DF"));
        exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        LoadPrawaUzytkownika();
        CurrentUserId = -1;
        md.reset();
    }

    void clearYear()
    {
        exec(*c, QStringLiteral("DELETE FROM KELLOG"));
        exec(*c, QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE X_FS IN (SELECT ID FROM FS WHERE DATA >= :A AND DATA < :B)"),
             {QDate(year, 1, 1), QDate(year + 1, 1, 1)});
        exec(*c, QStringLiteral("DELETE FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT IN "
                                "(SELECT ID FROM FS WHERE DATA >= :A AND DATA < :B)"),
             {QDate(year, 1, 1), QDate(year + 1, 1, 1)});
        exec(*c, QStringLiteral("DELETE FROM FS WHERE DATA >= :A AND DATA < :B"), {QDate(year, 1, 1), QDate(year + 1, 1, 1)});
    }

    void setRights(const QList<int>& Rights)
    {
        exec(*c, QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U"), {kUser});
        for (int r : Rights)
            exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"), {kUser, r});
        LoadPrawa();
        LoadPrawaUzytkownika();
    }

    // This computer's fiscal printer.
    void fiscalPrinter()
    {
        exec(*c, QStringLiteral("INSERT INTO DF (HOST, TYP, COM, NRDF) VALUES (:H, 1, 1, 'ABC12345678')"),
             {GetLocalComputerName()});
    }

    int customer(const QString& Name = QStringLiteral("Klient akcji"))
    {
        MasterData::Customer cu;
        cu.name = Name;
        cu.shortName = Name;
        return md->customer(cu);
    }

    // A row of FS of the test year with Lines lines of 10.00; Extra sets
    // other columns ("B_PF = TRUE, ...").
    int document(const QString& Nr, int Lines = 1, const QString& Extra = QString(), bool Invoice = true)
    {
        if (!m_customer)
            m_customer = customer();
        const int fs = insertId(*c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, NR, IDX, X_FIRMA, KURSWALUTY, "
                                                   "X_FORMAPLATNOSCI, B_PROFORMA) VALUES (CAST(:D AS timestamp), :FS, "
                                                   ":PF, :N, :I, :C, 1, 0, FALSE)"),
                                {QStringLiteral("%1-04-%2 12:00").arg(year).arg(1 + (++serial % 28), 2, 10, QLatin1Char('0')),
                                 Invoice, !Invoice, Nr, serial, m_customer});
        if (!m_goods)
            m_goods = md->goods();
        MasterData::InvoiceLine line;
        line.goods = m_goods;
        line.vat = md->vat23();
        line.netPrice = QStringLiteral("10.00");
        for (int i = 0; i < Lines; ++i)
            md->invoiceLine(fs, line);
        if (!Extra.isEmpty())
            exec(*c, QStringLiteral("UPDATE FS SET %1 WHERE ID = :ID").arg(Extra), {fs});
        return fs;
    }

    void receivable(int Fs, const QString& Full, const QString& Open)
    {
        exec(*c, QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, NALEZNOSC, KWOTA) "
                                "VALUES (3, :F, CAST(:N AS numeric), CAST(:K AS numeric))"),
             {Fs, Full, Open});
    }

    // The list window, shown offscreen on the test year.
    template <class TList>
    std::unique_ptr<TList> show()
    {
        auto list = std::make_unique<TList>(nullptr, lmBrowse, 0, nullptr);
        list->show();
        processEvents();
        list->OkresPanel->SetCOkresChecked(true);
        list->OkresPanel->SetCDataOdValue(QDate(year, 1, 1));
        list->OkresPanel->SetCDataDoValue(QDate(year, 12, 31));
        list->OkresPanel->Apply();
        emit list->OkresPanel->OnChange();
        return list;
    }

    // Puts the list's cursor on the document's row; false when not listed.
    static bool select(TDocumentListForm& List, int Id)
    {
        const int row = List.QList->findRow(QStringLiteral("id"), Id);
        if (row < 0)
            return false;
        List.GridListaViewTable->setCurrentIndex(List.QList->index(row, 0));
        List.UpdateActions();
        return true;
    }

    QVariant field(int Fs, const QString& Expression)
    {
        return value(*c, QStringLiteral("SELECT %1 FROM FS WHERE ID = :ID").arg(Expression), {Fs});
    }

    int audits(const QString& Text)
    {
        return value(*c, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O"), {Text}).toInt();
    }

    // The texts the recorder saw, in order.
    static QStringList texts()
    {
        QStringList out;
        for (const RecordedMessage& m : recorder().messages())
            out << m.text();
        return out;
    }

    db::Connection* c = nullptr;
    std::optional<MasterData> md;
    int year = 2042;
    int serial = 0;
    int m_customer = 0;
    int m_goods = 0;
};

} // namespace kel::test
