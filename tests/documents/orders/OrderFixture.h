#pragma once

// The order windows' tests: fresh goods, warehouses and suppliers committed
// on the main connection, the purchase order window opened through the
// document opener on a transaction of its own, and the company settings
// it reads put back after each test.
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/orders/DokumentZMW.h"
#include "documents/sales/InvoiceGrid.h"
#include "platform/report/ReportRender.h"
#include "reports/output/MirtReports.h"
#include "ui/print/MirtPrintDialog.h"
#include "tests/support/Offscreen.h"
#include "tests/support/TestDatabase.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <iostream>

namespace kel::ordertest {

// The texts of the messages the recorder took, for failure output.
inline QStringList recordedTexts()
{
    QStringList out;
    for (const auto& m : kel::test::recorder().messages())
        out << m.text();
    return out;
}

class OrderFixture : public kel::stocktest::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        RegisterOrderWindows();
        CurrentUserId = -1;
        FloatingWindows = true;
        saved = MirtValues;
        MirtValues.X_FORMAPLATNOSCI = 0;
        w = Warehouse(QStringLiteral("Główny"));
        AktMag = w;
        supplier = Supplier(unique(QStringLiteral("Hurtownia")));
        paymentForm = kel::test::insertId(
            *c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ) VALUES (:N, 14, false)"),
            {unique(QStringLiteral("przelew 14"))});
    }

    void TearDown() override
    {
        if (HasFailure())
            for (const auto& m : kel::test::recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
        closeWindows();
        MirtValues = saved;
        CurrentUserId = -1;
        AktMag = 0;
        StockFixture::TearDown();
    }

    void closeWindows()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(widget)) {
                f->CloseMode = 1;
                f->close();
            }
        kel::test::processEvents(10);
    }

    TDokumentZMWForm* open(int Id, const QVariantList& Params = {})
    {
        return openWindow<TDokumentZMWForm>(dwtZMW, Id, Params);
    }

    // The order window of the type through the document opener, on a new
    // transaction connection (or Connection, with the document already on
    // it, as a conversion hands it over).
    template <class Form>
    Form* openWindow(int WindowType, int Id, const QVariantList& Params = {}, kel::db::Connection* Connection = nullptr,
                     bool NewDocument = false)
    {
        const int n = OpenDocumentEx({.WindowType = WindowType,
                                      .Connection = Connection ? Connection : OpenTransactionConnection(nullptr, true),
                                      .DocumentId = Id,
                                      .NewDocument = NewDocument || Id == 0,
                                      .Params = Params});
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                return qobject_cast<Form*>(MirtDocumentList().Item(i)->Form.data());
        return nullptr;
    }

    QVariant onWindow(TOrderDocumentForm* F, const QString& Sql, const QVariantList& Params = {})
    {
        return kel::test::value(*F->Connection(), Sql, Params);
    }
    QVariant header(TOrderDocumentForm* F, const QString& Field)
    {
        return onWindow(F, QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(Field, F->Shape().Table),
                        {F->DocumentId});
    }

    // A line written on the window's transaction as the picker posts one.
    int addLine(TOrderDocumentForm* F, int GoodsId, const QString& Quantity, const QString& Price = QStringLiteral("2.00"))
    {
        int id = 0;
        F->RunLineOperation([&] {
            id = kel::test::insertId(*F->Connection(),
                                     QStringLiteral("INSERT INTO %1 (%2, X_TOWAR, ILOSC, CENANETTO, X_VAT, "
                                                    "X_JEDNOSTKAMIARY) VALUES (:Z, :T, CAST(:Q AS numeric), "
                                                    "CAST(:P AS numeric), (SELECT X_VAT FROM TOWAR WHERE ID = :T), "
                                                    "(SELECT X_JEDNOSTKAMIARY FROM TOWAR WHERE ID = :T))")
                                         .arg(F->Shape().LinesTable, F->Shape().ParentField),
                                     {F->DocumentId, GoodsId, Quantity, Price});
        });
        return id;
    }

    // A counterparty paid by a form of 17 days, picked on the new document
    // F: the form brings its days, and the document falls due 17 days after
    // its date. (A new document starts with the first form's days, which
    // are never these.)
    void expectTheFormBringsItsDays(TOrderDocumentForm* F, int Counterparty)
    {
        const int form17 = kel::test::insertId(
            *c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ) VALUES (:N, 17, false)"),
            {unique(QStringLiteral("przelew 17 dni"))});
        kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET FORMA_PLATNOSCI = :P WHERE ID = :F"),
                        {form17, Counterparty});
        ASSERT_NE(F->edtDni->value(), 17);
        F->SetCustomer(Counterparty);
        EXPECT_EQ(header(F, QStringLiteral("X_FORMAPLATNOSCI")).toInt(), form17);
        EXPECT_EQ(F->edtDni->value(), 17);
        EXPECT_EQ(header(F, QStringLiteral("TERMINPLATNOSCI")).toDate(),
                  header(F, QStringLiteral("DATA")).toDateTime().date().addDays(17));
    }

    // The shown texts of one column of the lines grid, row by row.
    static QStringList columnTexts(const TInvoiceGridModel* Lines, const QString& Field)
    {
        QStringList out;
        for (int r = 0; r < Lines->rowCount(); ++r)
            out << Lines->CellText(r, Lines->ColumnOf(Field));
        return out;
    }

    // A committed purchase order of the supplier with one line per goods.
    int committedOrder(int Supplier, const QList<QPair<int, QString>>& Lines)
    {
        const int id = kel::test::insertId(
            *c,
            QStringLiteral("INSERT INTO ZMW (X_FIRMA, DATA, DATADOSTAWY, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS, "
                           "X_FORMAPLATNOSCI) VALUES (:F, LOCALTIMESTAMP, LOCALTIMESTAMP, 'ZMW/1', 1, -1, 1, 1, "
                           ":P)"),
            {Supplier, paymentForm});
        for (const auto& [goods, qty] : Lines)
            kel::test::exec(*c,
                            QStringLiteral("INSERT INTO ZMW_X_POZYCJA (X_ZMW, X_TOWAR, ILOSC, CENANETTO) "
                                           "VALUES (:Z, :T, CAST(:Q AS numeric), 1)"),
                            {id, goods, qty});
        return id;
    }
    int orderLine(int Order, int Goods)
    {
        return kel::test::value(*c, QStringLiteral("SELECT ID FROM ZMW_X_POZYCJA WHERE X_ZMW = :Z AND X_TOWAR = :T"),
                                {Order, Goods})
            .toInt();
    }

    // A customer (B_KLIENT) of the short name and tax number.
    int Customer(const QString& ShortName, const QString& Nip = {})
    {
        kel::test::MasterData::Customer cu;
        cu.name = unique(ShortName);
        cu.shortName = ShortName;
        cu.nip = Nip;
        return md->customer(cu);
    }

    void link(int GoodsId, int SupplierId)
    {
        kel::test::exec(*c, QStringLiteral("INSERT INTO TOWAR_X_DOSTAWCA (X_TOWAR, X_FIRMA) VALUES (:T, :F)"),
                        {GoodsId, SupplierId});
    }

    // A user holding only the given rights, logged in.
    void loginWithRights(const QList<int>& Rights)
    {
        const int user = md->user(unique(QStringLiteral("zaopatrzeniowiec")));
        for (int r : Rights) {
            kel::test::exec(*c, QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (:R, 'Prawo', 'Z') "
                                               "ON CONFLICT (ID) DO NOTHING"),
                            {r});
            kel::test::exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"),
                            {user, r});
        }
        LoadPrawa();
        LoadPrawaUzytkownika();
        CurrentUserId = user;
    }

    // A purchase order of the supplier in the window, with one goods line.
    TDokumentZMWForm* orderWithLine(const QString& Quantity, int& GoodsId)
    {
        TDokumentZMWForm* f = open(0);
        if (!f)
            return nullptr;
        f->SetCustomer(supplier);
        GoodsId = Goods(QStringLiteral("Wkręt"));
        addLine(f, GoodsId, Quantity);
        return f;
    }

    TMirtValues saved;
    int w = 0, supplier = 0, paymentForm = 0;
};

// Printouts of the order windows go to PDF files of a folder of the test,
// through the print dialog a test answers.
class OrderPrintingFixture : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        SetPrinterProvider([] { return TPrinterChoice{{QStringLiteral("Biuro")}, QStringLiteral("Biuro")}; });
        kel::reports::SetFolderBrowser([this](QWidget*, const QString&) { return folder.path(); });
        kel::report::ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
        kel::report::ReportPrinter().setOutputFileName(folder.filePath(QStringLiteral("druk.pdf")));
    }
    void TearDown() override
    {
        SetPrinterProvider({});
        kel::reports::SetFolderBrowser({});
        kel::reports::SetMailMessageDialog({});
        kel::reports::SetMailTransport({});
        kel::report::ReportPrinter().setOutputFileName({});
        OrderFixture::TearDown();
    }
    // The print dialog, when it opens: Prepare ticks its boxes, then OK (or
    // Cancel).
    void answerPrintDialog(bool Ok = true, std::function<void(TMirtPrintDialogForm&)> Prepare = {})
    {
        QTimer::singleShot(0, [this, Ok, Prepare] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            dialogSeen = true;
            if (Prepare)
                Prepare(*d);
            (Ok ? d->btnOK : d->btnCancel)->click();
        });
    }
    void okOnPrintDialog() { answerPrintDialog(true); }
    QStringList pdfs() const { return QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files); }
    QString pdfText(const QString& File) const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), folder.filePath(File), QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    bool flag(const QString& Table, const QString& Field, int Id)
    {
        return kel::test::value(*c, QStringLiteral("SELECT COALESCE(%1, false) FROM %2 WHERE ID = :I").arg(Field, Table),
                                {Id})
            .toBool();
    }

    QTemporaryDir folder;
    bool dialogSeen = false;
};

} // namespace kel::ordertest
