// The sales offer list over committed offers of one year of its own: the
// filter, the own-customer restriction, the rights of its actions, the
// opener's requests of new, change, print, PDF and mail, the delete that
// keeps the list's place, the item search, the five conversions and the
// question before a second order, the catalogue row, and a look. Also the
// invoice list's pro forma to order, which opens the sales order window.
#include "lists/orders/ListOS.h"
#include "lists/orders/OrderListWindows.h"
#include "lists/sales/ListFaktury.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/orders/DokumentZMW.h"
#include "platform/db/QueryModel.h"
#include "tests/lists/orders/OrderListFixture.h"
#include "tests/lists/sales/SalesListFixture.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/SqlHelpers.h"
#include "ui/DocumentGrid.h"
#include "ui/OkresPanel.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Every right the list's actions ask for.
const QList<int> kAllRights{int(Right::ViewSalesOffers),      int(Right::CreateSalesOffers),
                            int(Right::ModifySalesOffers),    int(Right::DeleteSalesOffers),
                            int(Right::PrintSalesOfferLists), int(Right::CreateSalesDocuments),
                            int(Right::CreateSalesOrders),    int(Right::CreatePurchaseOrders)};

// The tests add their rows straight to the tables, open the real list window on the test year and
// drive its actions. Windows and dialogs that would stop a run are replaced by recorders, so a
// test reads back what was asked for, then looks in the database for what stayed.
class OfferList : public kel::ordertest::OrderListFixture {
protected:
    // The restricting right OnlyAssignedCustomers is left out of this list on purpose, because
    // adding it would hide offers. Tests that need fewer rights copy kAllRights, change the copy
    // and pass it to setRights.
    QList<int> AllRights() const override { return kAllRights; }

    // A committed offer of the test year with one line of 10.00 net.
    int offer(int Customer, const QString& Nr)
    {
        // The braces evaluate from left to right, so the ++serial inside the date comes first and
        // IDX gets the same new number. The day is 1 + serial % 28, which stays within 1 to 28 and
        // so is valid in May: serial 3 gives day 04, serial 28 gives day 01. Offers made one after
        // another thus get rising dates until the serial passes a multiple of 28, and the tests
        // that expect the newest offer first rely on that.
        const int id = insertId(*c,
                                QStringLiteral("INSERT INTO OS (DATA, DATADOSTAWY, NR, IDX, X_FIRMA, X_WALUTA, KURSWALUTY, "
                                               "X_UZYTKOWNIK, IMIENAZWISKO) VALUES (CAST(:D AS timestamp), "
                                               "CAST(:D AS timestamp), :N, :I, :F, -1, 1, :U, 'Ewa Zając')"),
                                {QStringLiteral("%1-05-%2 10:00").arg(kYear).arg(1 + (++serial % 28), 2, 10, QLatin1Char('0')),
                                 Nr, serial, Customer, kUser});
        // The goods row is made by the first offer and shared by the later ones. Its id must be
        // known before the line below is inserted, which also takes the VAT rate from it.
        if (!goods)
            goods = md->goods({.name = QStringLiteral("Pompa ciepła"), .symbol = QStringLiteral("PC")});
        // The line has quantity 2 at a net price of 10.00. The conversion tests count on there
        // being exactly one line per offer.
        exec(*c,
             QStringLiteral("INSERT INTO OS_X_POZYCJA (X_OS, X_TOWAR, ILOSC, CENANETTO, X_VAT) "
                            "VALUES (:O, :T, 2, 10.00, (SELECT X_VAT FROM TOWAR WHERE ID = :T))"),
             {id, goods});
        return id;
    }

    std::unique_ptr<TListOSFloatForm> show()
    {
        // The window has no parent, so the returned pointer is its sole owner and a test can
        // destroy it with reset(). Rows arrive while events are processed, so the wait comes
        // before the return: callers read row counts and positions at once.
        auto list = std::make_unique<TListOSFloatForm>(nullptr, lmBrowse, 0, nullptr);
        showOnTestYear(*list);
        waitComplete(*list);
        return list;
    }
    // The footer, once the server has summed, counts and sums the very
    // rows the list shows.
    static void expectFooterOfTheRowsShown(TListOSFloatForm& L, const char* Case)
    {
        // The footer text is filled in by later events, so this pumps them for at most 300 rounds
        // and stops at the first text. If none comes, the checks below fail instead of the test
        // hanging.
        for (int i = 0; i < 300 && L.Grid->FooterText(QStringLiteral("numer")).isEmpty(); ++i)
            kel::test::processEvents(10);
        // A failed ASSERT leaves only this helper, not the test that called it, so the remaining
        // filter cases still run. Case is printed to tell which filter was in force.
        ASSERT_TRUE(L.Grid->FooterFromServer()) << Case;
        EXPECT_EQ(L.Grid->FooterText(QStringLiteral("numer")),
                  FormatDisplayValue(kel::Decimal(qsizetype(L.QList->rowCount())), QStringLiteral(",#0 dokumentów")))
            << Case;
        // The sum is taken again from the displayed rows and compared as formatted text. A value
        // that does not parse as a decimal adds nothing, and an empty list leaves the starting
        // value.
        kel::Decimal shown;
        for (int r = 0; r < L.QList->rowCount(); ++r)
            if (const auto v = kel::Decimal::parse(L.QList->value(r, QStringLiteral("wartoscbrutto")).toString()))
                shown += *v;
        EXPECT_EQ(L.Grid->FooterText(QStringLiteral("wartoscbrutto")), FormatDisplayValue(shown, QStringLiteral(",#0.00")))
            << Case;
    }

    // Counts what is visible outside the new document's own transaction, so an order still open
    // and unsaved in its window counts as 0. The table name is put into the text because a bound
    // parameter cannot stand for a table.
    int madeFrom(const QString& Table, int Offer)
    {
        return value(*c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE X_OS = :O").arg(Table), {Offer}).toInt();
    }

};

// One window goes through all the filters in turn, so a case also fails if rows of the previous
// filter are left behind.
TEST_F(OfferList, TheFilterFindsNumberShortNameAddressAndTaxNumberDigits)
{
    // Only this customer has a tax number and an address. With the dashes taken out the number
    // reads 1234567890, which contains the 4567890 searched for below.
    const int a = customer(QStringLiteral("Żurawie Budowlane"), QStringLiteral("123-456-78-90"),
                           QStringLiteral("ul. Kwiatowa 3"));
    const int b = customer(QStringLiteral("Inny Odbiorca"));
    offer(a, QStringLiteral("1/2041"));
    offer(b, QStringLiteral("2/2041"));
    offer(b, QStringLiteral("12/2041"));
    auto list = show();
    // Expected numbers stand in list order, newest first. "12/" must find 12/2041 but not 2/2041,
    // and "%" must act like no filter. "żurawie" and "KWIATOWA" differ in case from the stored
    // text, so the match has to ignore case for Polish letters too.
    const struct {
        const char* filter;
        QStringList numbers;
    } cases[] = {
        {"", {QStringLiteral("OS 12/2041"), QStringLiteral("OS 2/2041"), QStringLiteral("OS 1/2041")}},
        {"%", {QStringLiteral("OS 12/2041"), QStringLiteral("OS 2/2041"), QStringLiteral("OS 1/2041")}},
        {"12/", {QStringLiteral("OS 12/2041")}},
        {"żurawie", {QStringLiteral("OS 1/2041")}},
        {"KWIATOWA", {QStringLiteral("OS 1/2041")}},
        // Stored with dashes, found by its digits.
        {"4567890", {QStringLiteral("OS 1/2041")}},
        {"inny", {QStringLiteral("OS 12/2041"), QStringLiteral("OS 2/2041")}},
        {"nic takiego", {}},
    };
    for (const auto& t : cases) {
        // Setting the parameter comes before RefreshList, which is what fetches the rows again.
        // The filters are narrow literals with Polish letters, hence fromUtf8.
        list->SetParam(QStringLiteral("FILTER"), QString::fromUtf8(t.filter));
        list->RefreshList();
        waitComplete(*list);
        EXPECT_EQ(numbers(*list), t.numbers) << t.filter;
        expectFooterOfTheRowsShown(*list, t.filter);
    }
    // An offer saved while the list is open is in the next refresh's sums,
    // under the same filter.
    offer(b, QStringLiteral("13/2041"));
    list->SetParam(QStringLiteral("FILTER"), QStringLiteral("inny"));
    list->RefreshList();
    waitComplete(*list);
    EXPECT_EQ(numbers(*list), (QStringList{QStringLiteral("OS 13/2041"), QStringLiteral("OS 12/2041"),
                                           QStringLiteral("OS 2/2041")}));
    expectFooterOfTheRowsShown(*list, "inny, one more");
    // The helper builds its expected text with FormatDisplayValue, so this literal pins the
    // wording itself: three rows give "3 dokumentów".
    EXPECT_EQ(list->Grid->FooterText(QStringLiteral("numer")), QStringLiteral("3 dokumentów"));
}

TEST_F(OfferList, WithTheOwnCustomerRightOnlyAssignedCustomersOffersShow)
{
    const int mine = customer(QStringLiteral("Przypisany"));
    const int other = customer(QStringLiteral("Obcy"));
    const int shown = offer(mine, QStringLiteral("1/2041"));
    offer(other, QStringLiteral("2/2041"));
    QList<int> rights = kAllRights;
    // This right narrows instead of allowing: with it the list shows one of the two offers,
    // without it both.
    rights << int(Right::OnlyAssignedCustomers);
    setRights(rights);
    // The assignment is a row linking customer and user. It is added before the list opens, so the
    // first load already sees it.
    exec(*c, QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:F, :U)"), {mine, kUser});
    auto list = show();
    ASSERT_EQ(list->QList->rowCount(), 1);
    EXPECT_EQ(list->QList->value(0, QStringLiteral("id")).toInt(), shown);
    // The first window is destroyed before the rights change, so the second count comes from a
    // list opened entirely under the wider rights.
    list.reset();
    setRights(kAllRights);
    list = show();
    EXPECT_EQ(list->QList->rowCount(), 2);
}

TEST_F(OfferList, EachActionWantsItsRightAndARow)
{
    offer(customer(QStringLiteral("Prawa")), QStringLiteral("1/2041"));
    // Actions are held as pointers to members, not as QAction pointers, because each case opens a
    // new window and the table must work for all of them.
    struct Case {
        const char* name;
        QList<int> missing;
        QList<QAction* TListOSFloatForm::*> disabled;
    };
    // Each case takes away the rights in missing and names every action that must then be off.
    // Without the modify right only the printout goes grey; PDF and mail stay enabled and are
    // refused when run, which the next test checks.
    const Case cases[] = {
        {"every right", {}, {}},
        {"no modify right: no printout", {int(Right::ModifySalesOffers)}, {&TListOSFloatForm::actDrukujDokument}},
        {"no sales documents",
         {int(Right::CreateSalesDocuments)},
         {&TListOSFloatForm::actGenerujFS, &TListOSFloatForm::actGenerujFSProforma,
          &TListOSFloatForm::actGenerujFSZaliczka}},
        {"no sales orders", {int(Right::CreateSalesOrders)}, {&TListOSFloatForm::actGenerujZMO}},
        {"no purchase orders", {int(Right::CreatePurchaseOrders)}, {&TListOSFloatForm::actGenerujZMW}},
        {"no delete", {int(Right::DeleteSalesOffers)}, {&TListOSFloatForm::actUsun}},
        {"no new", {int(Right::CreateSalesOffers)}, {&TListOSFloatForm::actDodaj}},
        {"no list printout", {int(Right::PrintSalesOfferLists)}, {&TListOSFloatForm::actDrukuj, &TListOSFloatForm::actExport}},
    };
    const QList<QAction* TListOSFloatForm::*> all{
        &TListOSFloatForm::actDrukujDokument, &TListOSFloatForm::actZapiszPDF,   &TListOSFloatForm::actSendEmail,
        &TListOSFloatForm::actGenerujFS,      &TListOSFloatForm::actGenerujFSProforma,
        &TListOSFloatForm::actGenerujFSZaliczka, &TListOSFloatForm::actGenerujZMO, &TListOSFloatForm::actGenerujZMW,
        &TListOSFloatForm::actUsun,           &TListOSFloatForm::actDodaj,       &TListOSFloatForm::actDrukuj,
        &TListOSFloatForm::actExport,         &TListOSFloatForm::actFiltrPozycje};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        QList<int> rights = kAllRights;
        for (int r : t.missing)
            rights.removeAll(r);
        setRights(rights);
        auto list = show();
        // Without a row the actions that work on one would be disabled for a reason other than the
        // rights, so the case stops here if the offer is not shown.
        ASSERT_EQ(list->QList->rowCount(), 1);
        list->GridListaViewTable->setCurrentIndex(list->QList->index(0, 1));
        list->UpdateActions();
        // Checked in both directions: an action named in the case must be disabled and each other
        // one in the list enabled. A right that switches off too much therefore fails as well.
        for (QAction* TListOSFloatForm::*a : all)
            EXPECT_EQ((list.get()->*a)->isEnabled(), !t.disabled.contains(a)) << (list.get()->*a)->text().toStdString();
    }
    // An empty list offers nothing to do with a row.
    setRights(kAllRights);
    clearYear();
    auto empty = show();
    for (QAction* a : {empty->actDrukujDokument, empty->actZapiszPDF, empty->actSendEmail, empty->actUsun,
                       empty->actGenerujFS, empty->actGenerujZMO, empty->actGenerujZMW})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // A new offer needs no selected row, so this action depends on its right alone.
    EXPECT_TRUE(empty->actDodaj->isEnabled());
}

TEST_F(OfferList, NewChangeAndOutputGoThroughTheOpenerAndOutputAsksTheModifyRightWhenRun)
{
    const int k = customer(QStringLiteral("Otwieranie"));
    const int os = offer(k, QStringLiteral("1/2041"));
    // The offer window: its inputs are kept, no window is made (the opener
    // then frees the connection it was handed).
    QList<TDocumentWindowInputs> opened;
    // The connection is checked inside the callback because it is freed once no window comes back.
    // The copies kept in opened are later read for their WindowType only; their Connection must
    // not be followed.
    TScopedDocumentWindow stub(dwtOS, [&](const TDocumentWindowInputs& In) {
        opened << In;
        EXPECT_NE(In.Connection, DM->MirtConnection);
        EXPECT_TRUE(In.Connection && In.Connection->inTransaction());
        return nullptr;
    });
    auto list = show();
    ASSERT_TRUE(select(*list, os));

    list->actDodaj->trigger();
    list->actEdytuj->trigger();
    list->OutputCurrentDocument(OutputMode::Print);
    list->actZapiszPDF->trigger();
    list->actSendEmail->trigger();
    // New, change, print, PDF and mail make one request each, five together. That none of them
    // raised a message or moved the current row is checked just below.
    EXPECT_EQ(opened.size(), 5);
    for (const auto& in : opened)
        EXPECT_EQ(in.WindowType, dwtOS);
    EXPECT_EQ(list->CurrentId(), os);
    EXPECT_EQ(recorder().count(), 0u) << recordedTexts().join('|').toStdString();

    // The right taken away while the list is open: PDF and mail are still
    // enabled, and refused with the rights' message when run.
    QList<int> rights = kAllRights;
    rights.removeAll(int(Right::ModifySalesOffers));
    setRights(rights);
    ASSERT_TRUE(list->actZapiszPDF->isEnabled());
    list->actZapiszPDF->trigger();
    list->actSendEmail->trigger();
    // Still five, so neither refused action reached the opener. Each refusal shows one message,
    // which makes two.
    EXPECT_EQ(opened.size(), 5);
    EXPECT_EQ(recorder().count(), 2u);
}

TEST_F(OfferList, DeleteAsksAndStaysOnTheRowsPlaceAndTheOrdersMadeFromItStay)
{
    const int k = customer(QStringLiteral("Usuwanie"));
    const int first = offer(k, QStringLiteral("1/2041"));
    const int second = offer(k, QStringLiteral("2/2041"));
    const int third = offer(k, QStringLiteral("3/2041"));
    // This order refers to the second offer through X_OS. Deleting the offer has to clear that
    // link and keep the order.
    const int order = insertId(*c, QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA, NR, IDX, X_WALUTA, KURSWALUTY, "
                                                  "X_ZM_STATUS, X_OS) VALUES (:F, LOCALTIMESTAMP, 'ZMO 9/2041', 9, -1, 1, "
                                                  "1, :O)"),
                               {k, second});
    auto list = show();
    ASSERT_EQ(numbers(*list), (QStringList{QStringLiteral("OS 3/2041"), QStringLiteral("OS 2/2041"),
                                           QStringLiteral("OS 1/2041")}));
    ASSERT_TRUE(select(*list, second));

    // The answer is set before the action is triggered, because the question is asked and answered
    // within trigger().
    recorder().answer(ModalResult::No);
    list->actUsun->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz usunąć dokument „OS 2/2041”?"));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM OS WHERE ID = :O"), {second}).toInt(), 1);

    recorder().answer(ModalResult::Yes);
    list->actUsun->trigger();
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM OS WHERE ID = :O"), {second}).toInt(), 0);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM OS_X_POZYCJA WHERE X_OS = :O"), {second}).toInt(), 0);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM ZMO WHERE ID = :Z AND X_OS IS NULL"), {order}).toInt(), 1);
    // The row below takes the deleted row's place.
    EXPECT_EQ(list->QList->rowCount(), 2);
    // The rows were 3/2041, 2/2041 and 1/2041 at places 0, 1 and 2. With the middle one gone,
    // 1/2041 moves up to place 1 and becomes the current row.
    EXPECT_EQ(list->GridListaViewTable->currentIndex().row(), 1);
    EXPECT_EQ(list->CurrentId(), first);
    // The order is removed by its own id, since its X_OS is null by now and would no longer find
    // it.
    exec(*c, QStringLiteral("DELETE FROM ZMO WHERE ID = :Z"), {order});
    (void)third;
}

TEST_F(OfferList, TheItemSearchLooksThroughOfferLines)
{
    QVariantMap values;
    int opened = 0;
    // The factory is replaced for as long as stand lives. It writes to values and opened by
    // reference, so both are declared before it and outlive it.
    TScopedWindow stand(QStringLiteral("ShowListPozycjeFiltrForm"), TListWindowFactory([&](const TListWindowInputs& In) {
                            ++opened;
                            values = In.Values;
                            return TWindow();
                        }));
    ASSERT_TRUE(stand.registered());
    auto list = show();
    // No offer was added and no row selected, so the search must be available without one.
    ASSERT_TRUE(list->actFiltrPozycje->isEnabled());
    list->actFiltrPozycje->trigger();
    EXPECT_EQ(opened, 1);
    // A missing key would convert to 0, so this also proves that the type was passed. The flag
    // below would read false even if absent.
    EXPECT_EQ(values.value(QStringLiteral("DocumentType")).toInt(), 24);
    EXPECT_FALSE(values.value(QStringLiteral("AllDocumentTypes")).toBool());
}

TEST_F(OfferList, EachConversionOpensItsNewDocumentOnItsOwnTransactionAndLeavesNothingUnsaved)
{
    const int k = customer(QStringLiteral("Konwersje"));
    const int os = offer(k, QStringLiteral("1/2041"));
    struct Case {
        const char* name;
        void (TListOSFloatForm::*make)();
        int windowType;
        QVariantList params;
        const char* table;
    };
    // The three invoice kinds share the window type dwtFS and the table FS, and only the parameter
    // tells them apart: none, 36 or 37. The two orders pass no parameter.
    const Case cases[] = {
        {"invoice", &TListOSFloatForm::MakeInvoice, dwtFS, {}, "FS"},
        {"pro forma", &TListOSFloatForm::MakeProForma, dwtFS, {36}, "FS"},
        {"advance invoice", &TListOSFloatForm::MakeAdvanceInvoice, dwtFS, {37}, "FS"},
        {"sales order", &TListOSFloatForm::MakeSalesOrder, dwtZMO, {}, "ZMO"},
        {"purchase order", &TListOSFloatForm::MakePurchaseOrder, dwtZMW, {}, "ZMW"},
    };
    kel::test::InspectingOpener opener;
    auto list = show();
    ASSERT_TRUE(select(*list, os));
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // The value -1 cannot come from a COUNT, so it shows that the inspection never ran.
        int onItsConnection = -1;
        // The new row can be seen only on the document's own connection while its transaction is
        // open, so it is counted from within the opener. The callback refers to locals of this
        // round and is therefore set anew before each conversion.
        opener.inspect = [&](const TOpenDocumentRequest& R, kel::db::Connection& Tx) {
            onItsConnection = value(Tx,
                                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :I AND X_OS = :O")
                                        .arg(QLatin1String(t.table)),
                                    {R.DocumentId, os})
                                  .toInt();
        };
        opener.requests.clear();
        (list.get()->*t.make)();
        // Recorded message texts are printed on failure, so a conversion that was refused shows
        // its reason.
        ASSERT_EQ(opener.requests.size(), 1u) << recordedTexts().join('|').toStdString();
        const auto& r = opener.requests.front();
        EXPECT_EQ(r.WindowType, t.windowType);
        EXPECT_EQ(r.Params, t.params);
        EXPECT_TRUE(r.NewDocument);
        EXPECT_GT(r.DocumentId, 0);
        EXPECT_TRUE(r.InTransaction);
        EXPECT_TRUE(r.OwnsConnection);
        EXPECT_EQ(onItsConnection, 1);
        // The window that would have held it is gone unsaved: nothing is left.
        EXPECT_EQ(madeFrom(QLatin1String(t.table), os), 0);
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :I").arg(QLatin1String(t.table)),
                        {r.DocumentId})
                      .toInt(),
                  0);
    }
    // No question either, because the offer has no saved orders at any point of the loop.
    EXPECT_EQ(recorder().count(), 0u);
}

// Two sales orders and one purchase order are saved for the offer beforehand. Each question must
// name only orders of its own kind, with several numbers joined by a comma without a space.
TEST_F(OfferList, ASecondOrderOfAnOfferAsksNamingTheOrdersMadeSoFar)
{
    const int k = customer(QStringLiteral("Drugie zamówienie"));
    const int os = offer(k, QStringLiteral("5/2041"));
    for (const char* nr : {"ZMO 1/2041", "ZMO 2/2041"})
        exec(*c, QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS, X_OS) "
                                "VALUES (:F, LOCALTIMESTAMP, :N, 1, -1, 1, 1, :O)"),
             {k, QString::fromLatin1(nr), os});
    exec(*c, QStringLiteral("INSERT INTO ZMW (X_FIRMA, DATA, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS, X_OS) "
                            "VALUES (:F, LOCALTIMESTAMP, 'ZMW 4/2041', 1, -1, 1, 1, :O)"),
         {k, os});
    kel::test::RecordingOpener opener;
    auto list = show();
    ASSERT_TRUE(select(*list, os));

    recorder().answer(ModalResult::No);
    list->MakeSalesOrder();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Question);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Dla oferty sprzedaży 5/2041 zostało już wystawione zamówienie sprzedaży "
                             "ZMO 1/2041,ZMO 2/2041.\r\nCzy utworzyć kolejne zamówienie sprzedaży?"));
    // After the answer No, nothing may reach the opener.
    EXPECT_TRUE(opener.requests.empty());

    recorder().answer(ModalResult::Yes);
    list->MakeSalesOrder();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, dwtZMO);

    recorder().answer(ModalResult::Yes);
    list->MakePurchaseOrder();
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Dla oferty sprzedaży 5/2041 zostało już wystawione zamówienie zakupu ZMW 4/2041.\r\n"
                             "Czy utworzyć kolejne zamówienie zakupu?"));
    ASSERT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(opener.requests[1].WindowType, dwtZMW);

    // An offer without orders asks nothing.
    const int fresh = offer(k, QStringLiteral("6/2041"));
    // The list was loaded before this offer existed, so it must be refreshed before the row can be
    // selected.
    list->RefreshList(fresh);
    ASSERT_TRUE(select(*list, fresh));
    // Three questions have been recorded so far. Clearing them lets the zero below speak for the
    // fresh offer alone, while the opener's requests go on from two to three.
    recorder().clear();
    list->MakeSalesOrder();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(opener.requests.size(), 3u);
    exec(*c, QStringLiteral("DELETE FROM ZMO WHERE X_OS = :O"), {os});
    exec(*c, QStringLiteral("DELETE FROM ZMW WHERE X_OS = :O"), {os});
}

TEST_F(OfferList, ASalesOrderFromAnOfferOpensInItsWindowAndClosedUnsavedLeavesNothing)
{
    // Here the real order window is opened, not recorded, so its type has to be registered first.
    RegisterOrderWindows();
    const int k = customer(QStringLiteral("Okno zamówienia"));
    const int os = offer(k, QStringLiteral("7/2041"));
    auto list = show();
    ASSERT_TRUE(select(*list, os));
    list->MakeSalesOrder();
    TDokumentZMOForm* order = nullptr;
    // The list does not hand back the window it opens, so it is looked up among the application's
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TDokumentZMOForm*>(w))
            order = f;
    ASSERT_NE(order, nullptr) << recordedTexts().join('|').toStdString();
    EXPECT_TRUE(order->IsNew);
    // Read through the window's own connection, as the order is not committed yet. The same count
    // taken from outside gives 0 a few lines below.
    EXPECT_EQ(value(*order->Connection(), QStringLiteral("SELECT X_OS FROM ZMO WHERE ID = :Z"), {order->DocumentId}).toInt(),
              os);
    // The offer's single line must have been carried over to the order.
    EXPECT_EQ(value(*order->Connection(), QStringLiteral("SELECT COUNT(*) FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z"),
                    {order->DocumentId})
                  .toInt(),
              1);
    EXPECT_EQ(madeFrom(QStringLiteral("ZMO"), os), 0);
    order->CloseMode = 1;
    order->close();
    // Lets the work that closing left in the event queue run before the table is read again.
    kel::test::processEvents(10);
    EXPECT_EQ(madeFrom(QStringLiteral("ZMO"), os), 0);
}

TEST_F(OfferList, TheCatalogueRowOpensTheList)
{
    RegisterOrderListWindows();
    const TListWindowFactory factory = ListWindowFactory(QStringLiteral("ShowListOSFloatForm"));
    // Checked before the call, since an unknown launcher name would leave nothing to call.
    ASSERT_TRUE(factory);
    TListWindowInputs in;
    in.Launcher = QStringLiteral("ShowListOSFloatForm");
    // The test takes ownership of the form the factory returns, so it is destroyed at the end even
    // when a check fails.
    std::unique_ptr<TBaseForm> form(factory(in).Form);
    auto* list = qobject_cast<TListOSFloatForm*>(form.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Oferty sprzedaży"));
}

TEST_F(OfferList, TheListLooksTidy)
{
    const int a = customer(QStringLiteral("Przedsiębiorstwo „Żuraw”"));
    const int b = customer(QStringLiteral("Hurtownia Łódź"));
    // Odd numbers go to the first customer and even ones to the second, so the two long names with
    // quotes and Polish letters alternate in the picture.
    for (int i = 1; i <= 6; ++i)
        offer(i % 2 ? a : b, QStringLiteral("%1/2041").arg(i));
    auto list = show();
    list->resize(1000, 520);
    kel::test::processEvents(20);
    // This fails only when no picture is produced; how the list looks has to be judged from the
    // image.
    EXPECT_FALSE(kel::test::grabToPng(list.get(), QStringLiteral("sales_offer_list")).isEmpty());
}

// ------------------------------------------------------------ the invoice list's pro forma

TEST_F(OfferList, TheInvoiceListsProFormaToOrderOpensTheSalesOrderWindowWithItsProForma)
{
    RegisterOrderWindows();
    InstallProFormaDeleter();
    const int k = customer(QStringLiteral("Pro forma"));
    // The date has to lie in the year that showOnTestYear displays, or the row would not be found
    // below.
    const int fs = md->invoice({.customer = k, .date = QStringLiteral("2041-03-10 12:00"),
                                .number = QStringLiteral("PF 3/2041"), .proforma = true});
    md->invoiceLine(fs, {.goods = md->goods(), .qty = QStringLiteral("1"), .netPrice = QStringLiteral("5.00")});
    exec(*c, QStringLiteral("UPDATE FS SET IDX = 3, X_FORMAPLATNOSCI = 0 WHERE ID = :F"), {fs});
    auto list = std::make_unique<TListFakturyFloatForm>(nullptr, lmBrowse, 0, nullptr, 0, QString());
    showOnTestYear(*list);
    // The pro forma view.
    list->cbWidok->setCurrentIndex(1);
    // Changing the view loads the rows again, so findRow has to wait for them. The loop gives up
    // after 2000 rounds, and a missing row is then caught by the check on row.
    for (int i = 0; i < 2000 && !list->QList->complete(); ++i)
        kel::test::processEvents(5);
    const int row = list->QList->findRow(QStringLiteral("id"), fs);
    ASSERT_GE(row, 0);
    list->GridListaViewTable->setCurrentIndex(list->QList->index(row, 1));
    list->ProFormaToOrder();
    TDokumentZMOForm* order = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TDokumentZMOForm*>(w))
            order = f;
    ASSERT_NE(order, nullptr) << recordedTexts().join('|').toStdString();
    // Stops the test before the optional is dereferenced. The window must know the invoice's id
    // and number, and must open for editing, not viewing.
    ASSERT_TRUE(order->ProForma.has_value());
    EXPECT_EQ(order->ProForma->InvoiceId, fs);
    EXPECT_FALSE(order->ProForma->Number.isEmpty());
    EXPECT_FALSE(order->ViewMode);
    order->CloseMode = 1;
    order->close();
    kel::test::processEvents(10);
    // Closing the order unsaved must leave the pro forma in place, even with the deleter
    // installed.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM FS WHERE ID = :F"), {fs}).toInt(), 1);
}

} // namespace
