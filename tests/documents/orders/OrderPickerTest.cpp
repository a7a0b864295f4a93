// The goods pickers of order and offer lines: the purchase order's
// analysis inserting every proposed row, a refused line leaving nothing,
// and the sales order's duplicate check.

#include "tests/documents/orders/OrderFixture.h"

#include "core/MirtTransactions.h"
#include "documents/lines/LineEditors.h"
#include "documents/orders/OrderPickers.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

namespace {

using kel::test::recorder;

// Counted back from today, so that the analysis periods, which are set in days, cover the same
// documents on any day the tests run.
QString daysBack(int Days)
{
    return QDate::currentDate().addDays(-Days).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00");
}

// The names of the listed rows whose ids are among Ids, in list order.
QStringList listedOf(TBaseListForm& Picker, const QList<int>& Ids)
{
    // Filtering by id keeps rows of other goods out of the comparison. The names follow the order
    // of the list and not that of Ids, so a caller can check the sorting as well.
    QStringList names;
    for (int r = 0; r < Picker.QList->rowCount(); ++r)
        if (Ids.contains(Picker.QList->value(r, QStringLiteral("id")).toInt()))
            names << Picker.QList->value(r, QStringLiteral("nazwa")).toString();
    return names;
}

class OrderPickers : public kel::ordertest::OrderFixture {
protected:
    void SetUp() override
    {
        // The settings are written after the base set-up and before any picker exists, so a picker
        // opened in a test starts from these values.
        OrderFixture::SetUp();
        // 10 days of sales projected over 10 days ahead, rounded.
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_SPRZEDAZ_OKRES"), 10);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_SPRZEDAZ_TYP"), 0);
        // Lead time and demand period add up: 5 + 5 days ahead against 10 days of sales, which
        // makes the proposal equal to the quantity sold.
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_REALIZACJA_OKRES"), 5);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_REALIZACJA_TYP"), 0);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_ZAPOTRZEBOWANIE_OKRES"), 5);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_ZAPOTRZEBOWANIE_TYP"), 0);
        // With the minimum and maximum rules off, the proposal is the bare forecast.
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_STAN_MIN"), 0);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_STAN_MAX"), 0);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_ZAOKRAGLENIE_WARTOSCI"), 1);
        WriteSettingBool(QStringLiteral("ZMW_ZEROWE"), true);
        WriteSettingBool(QStringLiteral("ZEROWE"), true);
    }

    // Goods of the supplier sold Sold within the last days (from a stock
    // of as much), so that the analysis proposes Sold.
    int sold(const QString& Name, const QString& Sold)
    {
        // Everything received is issued again, so no stock reduces the proposal: 12 sold in the 10
        // days is 1.2 a day, times 10 days ahead is 12. The goods must be linked to the supplier,
        // as the analysis lists a supplier's own goods.
        const int g = Goods(Name);
        link(g, supplier);
        Receipt(w, daysBack(30), g, Sold, QStringLiteral("1.00"));
        Issue(w, daysBack(3), g, Sold);
        return g;
    }

    // The picker works on the window's connection and queries, so its lines land in the window's
    // transaction. The caller holds it in a local variable, which is destroyed at the end of the
    // test body, before TearDown closes the window whose queries it borrows.
    std::unique_ptr<TSelectTowarDoZamowieniaWlasnegoForm> analysisPicker(TDokumentZMWForm* F)
    {
        TOrderPickerValues v;
        v.DocumentId = F->DocumentId;
        v.FirmaId = supplier;
        v.DocumentDate = QDateTime::currentDateTime();
        v.Analysis = true;
        auto p = std::make_unique<TSelectTowarDoZamowieniaWlasnegoForm>(F, F->Connection(), F->LinesQuery(),
                                                                        F->VatRatesQuery(), v);
        // Events are processed so that whatever the picker does on being shown is finished before
        // a test looks at it.
        p->show();
        kel::test::processEvents(30);
        return p;
    }

    QString linesOf(TDokumentZMWForm* F)
    {
        // Read through the window's connection, because the lines are not committed yet and the
        // main connection would not see them. Sorting by name makes the text independent of the
        // order of insertion, and an order without lines gives an empty text.
        return onWindow(F, QStringLiteral("SELECT string_agg(T.NAZWA || '=' || P.ILOSC::text, ' ' ORDER BY T.NAZWA) "
                                          "FROM ZMW_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR WHERE P.X_ZMW = :Z"),
                        {F->DocumentId})
            .toString();
    }
};

TEST_F(OrderPickers, NothingSelectedInsertsEveryProposedRowWithoutADialog)
{
    const int a = sold(QStringLiteral("Alfa"), QStringLiteral("12"));
    const int b = sold(QStringLiteral("Beta"), QStringLiteral("7"));
    TDokumentZMWForm* f = open(0);
    ASSERT_NE(f, nullptr);
    f->SetCustomer(supplier);
    auto p = analysisPicker(f);
    ASSERT_TRUE(p->AnalysisOn());
    EXPECT_TRUE(p->pnlParametry->isVisibleTo(p.get()));
    EXPECT_FALSE(p->rbUslugi->isEnabled());
    EXPECT_EQ(p->btnOK->text(), QStringLiteral("Wstaw do zamówienia"));
    EXPECT_EQ(listedOf(*p, {a, b}), (QStringList{unique(QStringLiteral("Alfa")), unique(QStringLiteral("Beta"))}));
    // With no row selected InsertSelection takes all the proposed rows. A selection left over from
    // opening the list would test another path.
    p->GridListaViewTable->clearSelection();
    recorder().clear();
    // The result is the number of lines inserted. No editor may open here, since nothing in this
    // test would answer it.
    EXPECT_EQ(p->InsertSelection(), 2);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(linesOf(f), QStringLiteral("%1=12.000 %2=7.000").arg(unique(QStringLiteral("Alfa")), unique(QStringLiteral("Beta"))));
    // Inserted goods leave the list.
    EXPECT_EQ(p->QList->rowCount(), 0);
    p->close();
}

TEST_F(OrderPickers, ARefusedLineLeavesNothingAndThePickerOpen)
{
    const int good = sold(QStringLiteral("Dobry"), QStringLiteral("4"));
    // 300 sold give a proposal of 300. At the price of 500000000000 invoiced below, that line
    // would be worth 150000000000000.
    const int dear = sold(QStringLiteral("Drogi"), QStringLiteral("300"));
    // The supplier's last price of the dear goods makes the value of 10 of
    // them too large for a line of the order.
    const int fz = kel::test::insertId(
        *c, QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_WALUTA, KURSWALUTY, NR, IDX) "
                           "VALUES (LOCALTIMESTAMP, CURRENT_DATE, :F, -1, 1, 'FZ/3', 3)"),
        {supplier});
    // Written on the main connection before the window opens, so the price is already committed
    // when the picker looks for it.
    kel::test::exec(*c, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, CENANETTO) "
                                       "VALUES (:F, 1, :T, 1, 500000000000)"),
                    {fz, dear});
    TDokumentZMWForm* f = open(0);
    ASSERT_NE(f, nullptr);
    f->SetCustomer(supplier);
    auto p = analysisPicker(f);
    p->GridListaViewTable->clearSelection();
    recorder().clear();
    // Only the accepted line is counted. The refused one shows up as a single error message and
    // does not stop the other from going in.
    EXPECT_EQ(p->InsertSelection(), 1);
    EXPECT_EQ(recorder().count(kel::ui::DialogKind::Error), 1u);
    // PostgreSQL refuses further statements in a transaction after a failed one, until it is
    // rolled back at least to a savepoint. That this read works and still finds the good line
    // shows that the refusal undid its own insert and nothing more.
    EXPECT_EQ(linesOf(f), QStringLiteral("%1=4.000").arg(unique(QStringLiteral("Dobry"))));
    EXPECT_TRUE(p->isVisible());
    // The window's transaction goes on.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM ZMW_X_POZYCJA WHERE X_ZMW = :Z AND X_TOWAR = :T"),
                       {f->DocumentId, dear})
                  .toInt(),
              0);
    Q_UNUSED(good);
    p->close();
}

TEST_F(OrderPickers, ASalesOrderTakesATextServiceAgainOnlyWithAnotherText)
{
    const int customer = md->customer();
    const int service = Goods(QStringLiteral("Montaż"), QStringLiteral("M"), QStringLiteral("0"), false, 2);
    const QString name = unique(QStringLiteral("Montaż"));
    // The order lives in a transaction without a window and is rolled back at the end. The
    // connection is declared before the query and the picker that use it, so it is destroyed after
    // them.
    std::unique_ptr<kel::db::Connection> doc(OpenTransactionConnection(nullptr, true));
    const int zmo = kel::test::insertId(
        *doc, QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS) "
                             "VALUES (:F, LOCALTIMESTAMP, 'ZMO/1', 1, -1, 1, 1)"),
        {customer});
    // The existing line carries the service's own name as its text. The editor offers the same
    // text when left untouched, and that makes the first attempt below a duplicate.
    kel::test::exec(*doc, QStringLiteral("INSERT INTO ZMO_X_POZYCJA (X_ZMO, X_TOWAR, ILOSC, CENANETTO, TRESC) "
                                         "VALUES (:Z, :T, 1, 10, :X)"),
                    {zmo, service, name});
    kel::db::Query lines(*doc, QStringLiteral("SELECT P.* FROM ZMO_X_POZYCJA P WHERE P.X_ZMO = :Z ORDER BY P.ID"));
    lines.setUpdateTable(QStringLiteral("ZMO_X_POZYCJA"));
    lines.setParam(QStringLiteral("Z"), zmo);
    lines.open();
    TOrderPickerValues v;
    v.DocumentId = zmo;
    v.FirmaId = customer;
    TSelectTowarDoZamowieniaObcegoForm p(nullptr, doc.get(), &lines, nullptr, v);
    p.show();
    kel::test::processEvents(30);
    EXPECT_EQ(p.btnOK->text(), QStringLiteral("Wstaw do zamówienia"));
    p.rbUslugi->setChecked(true);
    kel::test::processEvents(10);
    const int row = p.QList->findRow(QStringLiteral("id"), service);
    ASSERT_GE(row, 0);
    // The handler is set before InsertSelection, because that call does not return until the modal
    // editor is closed. The row is searched for on each attempt, as the list may have changed
    // since the last one. An empty Text leaves the editor's own text in place.
    const auto insertWith = [&](const QString& Text) {
        p.GridListaViewTable->setCurrentIndex(p.QList->index(p.QList->findRow(QStringLiteral("id"), service), 0));
        whenModal([Text] {
            auto* e = qobject_cast<TEditTowarDoZMOPozycjaForm*>(QApplication::activeModalWidget());
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->windowTitle(), QStringLiteral("Pozycja zamówienia sprzedaży"));
            EXPECT_TRUE(e->edtTresc->isVisibleTo(e));
            if (!Text.isEmpty())
                e->edtTresc->setPlainText(Text);
            e->btnOK->click();
        });
        return p.InsertSelection();
    };
    recorder().clear();
    // Same goods and same text: nothing is inserted, the user is told why, and the order keeps its
    // single line.
    EXPECT_EQ(insertWith(QString()), 0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Towar %1\r\nzostał już wprowadzony do zamówienia.\r\nNie można go "
                                                       "wprowadzić ponownie jako nową pozycję zamówienia.")
                                            .arg(name));
    EXPECT_EQ(kel::test::value(*doc, QStringLiteral("SELECT COUNT(*) FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z"), {zmo}).toInt(), 1);
    recorder().clear();
    // A different text is enough to let the same service in as a second line, without any message.
    EXPECT_EQ(insertWith(QStringLiteral("Montaż na drugim piętrze")), 1);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(kel::test::value(*doc, QStringLiteral("SELECT COUNT(*) FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z"), {zmo}).toInt(), 2);
    p.close();
    RollbackTransaction(*doc);
}

TEST_F(OrderPickers, TheAnalysisPickerLooksTidy)
{
    sold(QStringLiteral("Łożysko kulkowe żółte"), QStringLiteral("12"));
    TDokumentZMWForm* f = open(0);
    ASSERT_NE(f, nullptr);
    f->SetCustomer(supplier);
    auto p = analysisPicker(f);
    p->resize(1000, 520);
    kel::test::processEvents(30);
    // This checks only that a picture was made. Whether the picker looks tidy is for a person to
    // judge from the image.
    EXPECT_FALSE(kel::test::grabToPng(p.get(), QStringLiteral("purchase_order_analysis_picker")).isEmpty());
    p->close();
}

} // namespace
