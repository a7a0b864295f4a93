// The VAT registers against a company database: the rate list and the
// lists of each kind (amounts per rate in the home currency, advance
// invoices, payment forms, profiles, a rate name that is no column name),
// the dialog, both windows, the export, the template printouts as the
// engine's prepared pages and as PDF, and the text printout on the raw
// printer's file target. Every test works in a month of its own.

#include "core/Login.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/Query.h"
#include "platform/rawprint/RAWPrinter.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "reports/base/ReportGrid.h"
#include "reports/output/MirtReports.h"
#include "reports/vatregister/RaportRejestrVAT.h"
#include "reports/vatregister/RaportRejestrVATParam.h"
#include "reports/vatregister/VatRegisterOutput.h"
#include "reports/vatregister/VatRegisterQueries.h"
#include "reports/vatregister/VatRegisterText.h"
#include "tests/reports/base/PrintingReportFixture.h"
#include "tests/reports/rawtext/Golden.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/MirtGridExport.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MirtPrintDialog.h"
#include "ui/print/ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kel::test;
using namespace kel::vatregister;
using kel::Decimal;

namespace {

// Amounts are compared as text with two decimals, so the number of decimals the server sends does
// not matter. A value that is no number comes back as it is, which shows it in the failure
// message.
QString money(const QVariant& V)
{
    const auto d = Decimal::parse(V.toString());
    return d ? d->toString(2) : V.toString();
}

// The helpers below write documents straight into the tables, with only the columns the registers
// need, and return the new id so that corrections and profiles can refer to it. Lists are then
// read either through RegisterQuery() and read(), without a window, or through open(), which goes
// by way of the dialog and keeps the window for TearDown() to delete.
class VatRegister : public PrintingReportFixture {
protected:
    void SetUp() override
    {
        PrintingReportFixture::SetUp();
        if (IsSkipped())
            return;
        customer = md().customer({.name = QStringLiteral("Przedsiębiorstwo „Żuraw” Sp. z o.o."),
                                  .shortName = QStringLiteral("Żuraw"),
                                  .nip = QStringLiteral("526-100-20-30"),
                                  .street = QStringLiteral("ul. Długa 5"),
                                  .postCode = QStringLiteral("00-950"),
                                  .city = QStringLiteral("Łódź")});
        goods = md().goods();
    }
    void TearDown() override
    {
        // A QPointer turns null when its window has already been deleted, and deleting null does
        // nothing. The windows go before the base class is torn down, while the fixture they were
        // opened on still stands.
        for (QPointer<TRejestrVATBaseForm>& w : windows)
            delete w;
        // The chooser is global, and a test's own one captures that test's local variables by
        // reference. It must not remain installed once they are gone.
        SetGridExportFileChooser({});
        PrintingReportFixture::TearDown();
    }
    void registerWindows() override { RegisterVatRegisterWindows(); }

    // The return value is the id of the rate, and the other helpers take that id, not the
    // percentage. A rate without a Name is shown by its percentage, as "23%"; one with a Name by
    // that name, as "zw".
    int rate(const char* Percent, const char* Name = nullptr)
    {
        return md().vatRate(QString::fromLatin1(Percent), Name ? QString::fromUtf8(Name) : QString());
    }
    int form(const QString& Name)
    {
        return value(QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI) VALUES (:N, 0) RETURNING ID"), {Name}).toInt();
    }
    int profile(const QString& Name)
    {
        return value(QStringLiteral("INSERT INTO PROFIL (NAZWA) VALUES (:N) RETURNING ID"), {Name}).toInt();
    }
    // Type tells sales from purchases, whose ids come from separate tables and may coincide: 3 is
    // used for a sale and 4 for a purchase.
    void link(int Profile, int Type, int Document)
    {
        exec(QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL) VALUES (:T, :D, :P)"),
             {Type, Document, Profile});
    }

    struct Line {
        int vat;
        const char* net;
    };
    // The tests fill this by position, so a field added anywhere but at the end shifts the values
    // of existing calls. The const char* members only point at text the caller owns; a date built
    // at run time therefore has to sit in a named QByteArray until fs() returns.
    struct Doc {
        const char* at;
        QString nr;
        std::vector<Line> lines;
        int form = 0;
        bool receipt = false;
        bool invoiceToo = false;  // a receipt with its invoice
        bool proforma = false;
        const char* rate = "1";
        QString nrpar;
        QString nrdf;
    };
    int fs(const Doc& D)
    {
        // A rate of "1" stands for the home currency and passes no currency id. Any other rate
        // makes the invoice one in euro, with its amounts to be converted.
        const int id = md().invoice({.customer = customer,
                                     .date = QString::fromLatin1(D.at),
                                     .number = D.nr,
                                     .receipt = D.receipt,
                                     .proforma = D.proforma,
                                     .currency = QString::fromLatin1(D.rate) == QLatin1String("1") ? 0 : euro(),
                                     .rate = QString::fromLatin1(D.rate)});
        // These columns are set after the insert, since they are not among the values given to the
        // invoice helper. A form of 0 is stored as null, the document without a payment form. B_FS
        // is combined with OR, so the flag can be added to a receipt but is not taken from a plain
        // invoice.
        exec(QStringLiteral("UPDATE FS SET X_FORMAPLATNOSCI = :F, NRPAR = :P, NRDF = :D, B_FS = B_FS OR :B WHERE ID = :I"),
             {D.form ? QVariant(D.form) : QVariant(QMetaType(QMetaType::Int)), D.nrpar, D.nrdf, D.invoiceToo, id});
        for (const Line& l : D.lines)
            md().invoiceLine(id, {.goods = goods, .vat = l.vat, .netPrice = QString::fromLatin1(l.net)});
        return id;
    }
    // A correction of one line of FS (0: of no document): Net off at the
    // rate.
    int kfs(int Fs, const char* At, const QString& Nr, int Vat, const char* Percent, const char* Net)
    {
        // An Fs of 0 is written as null, which makes a correction that refers to no invoice.
        const int id = value(QStringLiteral("INSERT INTO KFS (DATA, NR, X_FS, X_FIRMA, KURSWALUTY, B_BRUTTO) "
                                            "VALUES (CAST(:D AS timestamp), :N, :F, :K, 1, false) RETURNING ID"),
                             {QString::fromLatin1(At), Nr, Fs ? QVariant(Fs) : QVariant(QMetaType(QMetaType::Int)),
                              customer})
                           .toInt();
        // The old quantity is 1 at the price Net and the quantity changes by -1, so the line is
        // worth Net less. With 40.00 at 23 % the register shows -40.00 and -9.20. The rate goes in
        // twice, as the id and as a fraction (23 / 100 = 0.23), so Vat and Percent have to
        // describe the same rate.
        exec(QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, X_TOWAR, ILOSC_OLD, CENANETTO_OLD, CENABRUTTO_OLD, ILOSC, "
                            "CENANETTO, CENABRUTTO, X_VAT, X_VAT_NEW, VAT, VAT_NEW) "
                            "VALUES (:K, :T, 1, CAST(:C AS numeric), 0, -1, 0, 0, :V, :V, CAST(:R AS numeric) / 100, "
                            "CAST(:R AS numeric) / 100)"),
             {id, goods, QString::fromLatin1(Net), Vat, QString::fromLatin1(Percent)});
        return id;
    }
    int fz(const char* At, const QString& NrOrg, int Vat, const char* Net)
    {
        // The internal number is the same for every purchase, while NRORG takes the caller's. The
        // register of purchases lists NRORG, so that is the number the tests look for.
        const int id = value(QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, DATAWYSTAWIENIA, X_FIRMA, KURSWALUTY) "
                                            "VALUES (CAST(:D AS timestamp), 'FZ-wew', :O, CAST(:D AS timestamp), :K, 1) "
                                            "RETURNING ID"),
                             {QString::fromLatin1(At), NrOrg, customer})
                           .toInt();
        exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) "
                            "VALUES (:F, :T, 1, CAST(:C AS numeric), :V, 1)"),
             {id, goods, QString::fromLatin1(Net), Vat});
        return id;
    }
    // An advance invoice of Net at the rate, dated At, whose advance row
    // collects it all, and its correction dated CorrectionAt that takes
    // Back (net) of the advance back: values on advance rows only.
    int advanceCorrection(const char* At, const char* CorrectionAt, const QString& Nr, int Vat, const char* Percent,
                          const char* Net, const char* Back)
    {
        const int fs = md().invoice({.customer = customer,
                                     .date = QString::fromLatin1(At),
                                     .number = Nr + QStringLiteral("/FZAL"),
                                     .advance = true});
        const int line = md().invoiceLine(fs, {.goods = goods, .vat = Vat, .netPrice = QString::fromLatin1(Net)});
        // The inner SELECT turns the percentage into a fraction once, and the outer one derives
        // the VAT and gross from it. For 1000.00 at 7 % the row holds 1000, 70 and 1070.
        const int advance =
            value(QStringLiteral("INSERT INTO FS_ZALICZKA (X_FS_X_POZYCJA, WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, VAT, X_VAT) "
                                 "SELECT :L, N, round(N * R, 2), N + round(N * R, 2), R, :V "
                                 "  FROM (SELECT CAST(:N AS numeric) AS N, CAST(:R AS numeric) / 100 AS R) X RETURNING ID"),
                  {line, Vat, QString::fromLatin1(Net), QString::fromLatin1(Percent)})
                .toInt();
        const int kfs = value(QStringLiteral("INSERT INTO KFS (DATA, NR, X_FS, X_FIRMA, KURSWALUTY, B_BRUTTO, B_ZALICZKA) "
                                             "VALUES (CAST(:D AS timestamp), :N, :F, :K, 1, false, true) RETURNING ID"),
                              {QString::fromLatin1(CorrectionAt), Nr, fs, customer})
                            .toInt();
        // The correction gets no row in KFS_X_POZYCJA, only this one with negated amounts: taking
        // back 50.00 at 7 % gives -50, -3.50 and -53.50. A rate list that read the ordinary lines
        // alone would miss the rate.
        exec(QStringLiteral("INSERT INTO KFS_ZALICZKA (X_FS_ZALICZKA, X_FS_X_POZYCJA, WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, VAT, "
                            "X_VAT) SELECT :Z, :L, -N, -round(N * R, 2), -(N + round(N * R, 2)), R, :V "
                            "  FROM (SELECT CAST(:B AS numeric) AS N, CAST(:R AS numeric) / 100 AS R) X"),
             {advance, line, Vat, QString::fromLatin1(Back), QString::fromLatin1(Percent)});
        return kfs;
    }
    // A purchase correction of one line from the rate From to the rate To,
    // the quantity and net price kept.
    int kfz(const char* At, const QString& NrOrg, int From, int To, const char* Net)
    {
        const int id = value(QStringLiteral("INSERT INTO KFZ (DATA, NR, NRORG, X_FIRMA, KURSWALUTY, B_BRUTTO) "
                                            "VALUES (CAST(:D AS timestamp), 'KFZ-wew', :O, :K, 1, false) RETURNING ID"),
                             {QString::fromLatin1(At), NrOrg, customer})
                           .toInt();
        // The second quantity and price are differences, so 0 and 0 leave both as they were, and
        // only the rate moves from From to To.
        exec(QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_TOWAR, ILOSC_OLD, ILOSC, CENANETTO_OLD, CENANETTO, X_VAT_OLD, X_VAT) "
                            "VALUES (:K, :T, 1, 0, CAST(:C AS numeric), 0, :A, :B)"),
             {id, goods, QString::fromLatin1(Net), From, To});
        return id;
    }
    // A month whose rates are not all on its documents: an invoice at 23 %;
    // corrections at 8 % of an invoice of the month before, at 5 % of no
    // invoice, at 7 % of an advance of the month before (on its advance
    // rows alone), and at "zw" of a receipt of the month before; a purchase
    // at 23 % and its correction from 23 % to 8 %.
    void ratesOnlyOnCorrections(const QDate& Month)
    {
        const int v23 = rate("23"), v8 = rate("8"), v7 = rate("7"), v5 = rate("5"), zw = rate("0", "zw");
        // fs() and its fellows take a bare pointer to the date, so the text is returned as a
        // QByteArray and stored in a named variable below, which keeps it alive during the calls.
        const auto at = [&](const QDate& Day, const char* Time) {
            return (Day.toString(Qt::ISODate) + QLatin1Char(' ') + QString::fromLatin1(Time)).toLatin1();
        };
        // Month has to be the first day of a month. For 2035-03-01 this gives 2035-02-15, well
        // outside the period, so the documents corrected later do not bring their own rates into
        // the month's list.
        const QDate before = Month.addMonths(-1).addDays(14);
        const QString m = Month.toString(QStringLiteral("MM"));
        const QByteArray b1 = at(before, "10:00"), b2 = at(before, "11:00");
        // Each corrected document carries its rate in the month before. In the month itself only
        // 23 % is then on a sale, and 8 %, 7 %, 5 % and "zw" can come from the corrections alone.
        const int earlier = fs({b1.constData(), QStringLiteral("FS/P/") + m, {{v8, "50.00"}}});
        const int receipt = fs({b2.constData(), QString(), {{zw, "30.00"}}, 0, true, false, false, "1",
                                QStringLiteral("PAR/P/") + m});
        const QByteArray d2 = at(Month.addDays(1), "10:00"), d4 = at(Month.addDays(3), "10:00"),
                         d5 = at(Month.addDays(4), "10:00"), d6 = at(Month.addDays(5), "10:00"),
                         d7 = at(Month.addDays(6), "10:00");
        fs({d2.constData(), QStringLiteral("FS/R/") + m, {{v23, "100.00"}}});
        // The corrections are dated one day apart, so their order in the list is fixed: 8 %, 5 %,
        // the advance at 7 %, then "zw". Their net amounts are -20, -10, -50 and -30, together
        // -110, a total that a later test compares on screen and on paper.
        kfs(earlier, d4.constData(), QStringLiteral("KFS/R/1/") + m, v8, "8", "20.00");
        kfs(0, d5.constData(), QStringLiteral("KFS/R/2/") + m, v5, "5", "10.00");
        advanceCorrection(b1.constData(), d6.constData(), QStringLiteral("KZAL/R/") + m, v7, "7", "1000.00", "50.00");
        kfs(receipt, d7.constData(), QStringLiteral("KFS/R/3/") + m, zw, "0", "30.00");
        fz(d2.constData(), QStringLiteral("DOST/R/") + m, v23, "300.00");
        kfz(d4.constData(), QStringLiteral("KDOST/R/") + m, v23, v8, "100.00");
    }
    int euro()
    {
        // The currency is created on first use and its id kept, so several invoices of a test
        // share one row. The fixture object is new for each test, and so is the 0.
        if (!m_euro)
            m_euro = md().currency(QStringLiteral("Euro"), QStringLiteral("EUR"));
        return m_euro;
    }

    // The rows of a list: each field of each row by its lower-case name.
    std::vector<QVariantMap> read(const TRegisterQuery& Q)
    {
        kel::db::Query q(main(), Q.Sql);
        for (auto it = Q.Params.begin(); it != Q.Params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        std::vector<QVariantMap> out;
        for (bool more = q.first(); more; more = q.next()) {
            QVariantMap row;
            // The names are lowered here, so the tests can look fields up in lower case however
            // the statement or the server spells them. Looking up a column the list does not have
            // gives an empty value, not an error.
            for (int i = 0; i < q.fieldCount(); ++i)
                row.insert(q.fieldName(i).toLower(), q.field(i).value());
            out.push_back(row);
        }
        return out;
    }
    static QStringList column(const std::vector<QVariantMap>& Rows, const char* Field)
    {
        QStringList out;
        for (const QVariantMap& r : Rows)
            out << r.value(QString::fromLatin1(Field)).toString();
        return out;
    }
    QList<int> allForms(std::initializer_list<int> Own = {})
    {
        // The list starts with 0, which stands for documents without a payment form. Without it
        // they would drop out even though every real form is in the list.
        QList<int> out{0};
        kel::db::Query q(main(), QStringLiteral("SELECT ID FROM FORMAPLATNOSCI WHERE ID > -1000"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            out << q.field(QStringLiteral("ID")).asInteger();
        for (int id : Own)
            if (!out.contains(id))
                out << id;
        return out;
    }

    // Opens a register window through the opener, answering its dialog.
    template <class W = TRaportRejestrVAT2011Form>
    W* open(const QDate& From, const QDate& To, int Kind, const QVariantList& Params = {2011},
            std::function<void(TRaportRejestrVATParamForm&)> More = {})
    {
        // The callback is copied into the answer and runs after the period and the kind are set,
        // so More can still change either. The answer has to be queued before the window is asked
        // for.
        dialogs.next(true, [=](TReportParamDialog& d) {
            choosePeriod(d, From, To);
            auto& v = static_cast<TRaportRejestrVATParamForm&>(d);
            v.SetKind(Kind);
            if (More)
                More(v);
        });
        const int before = MirtDocumentList().Count();
        // Each call opens a connection of its own, so two windows made this way behave like two
        // workstations. The default parameter 2011 asks for the newer window; an empty list leads
        // to the older one.
        OpenDocumentEx({.WindowType = dwtRaportRejestrVAT, .Connection = OpenTransactionConnection(nullptr, true),
                        .Params = Params});
        processEvents(20);
        // The number of open documents tells whether a window came up at all. If none was added
        // the result is null, and no earlier window is taken for the new one.
        if (MirtDocumentList().Count() == before)
            return nullptr;
        // The cast gives null when the opener chose another class than W, so callers assert the
        // pointer before they use it. Only a window of the expected class is put on the list that
        // TearDown() deletes.
        auto* w = qobject_cast<W*>(MirtDocumentList().Item(MirtDocumentList().Count() - 1)->Form.data());
        if (w)
            windows.push_back(w);
        return w;
    }
    static QStringList captions(const TReportGrid& G)
    {
        QStringList out;
        for (const TReportColumn& c : G.Columns())
            out << c.Caption;
        return out;
    }
    void expectNoMessages()
    {
        // Progress windows are let through because they are part of a normal run. Any other
        // message fails the test with its own text.
        for (const auto& m : recorder().messages())
            if (m.kind() != kel::ui::DialogKind::Progress)
                ADD_FAILURE() << m.text().toStdString();
    }
    // The dump's line of the named memo.
    QString item(const QString& Name) const
    {
        // The space after the name ends the match, so "netto" does not find the line of "netto23".
        // When the memo is printed on several pages the first one is returned, and an empty string
        // means it was not printed.
        for (const QString& l : dump.split(QLatin1Char('\n')))
            if (l.startsWith(QStringLiteral("  text ") + Name + QLatin1Char(' ')))
                return l;
        return QString();
    }
    // left and width of a dumped memo, in tenths of a millimetre.
    QPair<int, int> place(const QString& Name) const
    {
        // Split at the spaces, the line gives "text", the name, "left,top" and "width x height"
        // written without spaces; the left edge and the width are taken from the last two. A memo
        // that was not printed gives -1 and -1, which matches no real width.
        const QStringList parts = item(Name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 4)
            return {-1, -1};
        return {parts[2].section(QLatin1Char(','), 0, 0).toInt(), parts[3].section(QLatin1Char('x'), 0, 0).toInt()};
    }

    int customer = 0;
    int goods = 0;
    std::vector<QPointer<TRejestrVATBaseForm>> windows;

private:
    int m_euro = 0;
};

// ---- the lists

TEST_F(VatRegister, RatesComeHighestFirstAndEveryDocumentIsSplitByRateInTheHomeCurrency)
{
    // The rates are created out of order, with 5 % last, so the descending order expected below
    // has to come from the list and not from the order of their ids.
    const int v23 = rate("23"), v8 = rate("8"), zw = rate("0", "zw"), v5 = rate("5");
    fs({"2033-01-10 09:00", QStringLiteral("FS/1/2033"), {{v23, "100.00"}, {v8, "50.00"}, {zw, "30.00"}}});
    // At 4.1234 the net 10.00 becomes 41.234, so 41.23, and the VAT 2.30 becomes 9.4838, so 9.48.
    // The gross is their sum, 50.71; converting 12.30 in one step would give 50.7178 and so 50.72,
    // and the row would no longer add up.
    fs({"2033-01-05 12:00", QStringLiteral("FS/2/2033"), {{v23, "10.00"}}, 0, false, false, false, "4.1234"});
    fs({"2033-01-07 08:00", QString(), {{v5, "20.00"}}, 0, true, false, false, "1", QStringLiteral("PAR/7"),
        QStringLiteral("DF-01")});
    // A proforma enters none of these lists, and its conspicuous 999.00 would spoil the totals if
    // it did.
    fs({"2033-01-08 08:00", QStringLiteral("PF/1/2033"), {{v23, "999.00"}}, 0, false, false, true});
    // The period ends before 1 February 00:00, and this invoice stands exactly on that bound. It
    // checks that the end is left out while the whole of 31 January still counts.
    fs({"2033-02-01 00:00", QStringLiteral("FS/3/2033"), {{v23, "1.00"}}});
    const TReportPeriod jan = HalfOpenPeriod(QDate(2033, 1, 1), QDate(2033, 1, 31));

    const TRegisterRates invoices = ReadRegisterRates(main(), rkInvoices, false, jan);
    QStringList got;
    for (const TRegisterRate& r : invoices)
        got << r.Name + QLatin1Char('/') + r.Caption;
    EXPECT_EQ(got, (QStringList{QStringLiteral("23/23%"), QStringLiteral("8/8%"), QStringLiteral("ZW/zw")}));
    // Both kinds together have 23 %, 8 %, 5 % and "zw". The 5 % is only on the receipt, so it is
    // missing from the invoices' list and is the single rate of the receipts'.
    EXPECT_EQ(ReadRegisterRates(main(), rkSalesAndReceipts, false, jan).size(), 4);
    ASSERT_EQ(ReadRegisterRates(main(), rkReceipts, false, jan).size(), 1);

    // The columns of the statement are made from the rates passed in, so they have to be read for
    // the same kind, list and period. In the filter, 0 as the profile means no narrowing by
    // profile.
    const auto rows = read(RegisterQuery(rkInvoices, false, invoices, jan, {0, allForms()}));
    ASSERT_EQ(rows.size(), 2u);
    // By date: FS/2 first; the euro invoice at the home currency, each
    // amount rounded by itself.
    EXPECT_EQ(column(rows, "nr"), (QStringList{QStringLiteral("FS/2/2033"), QStringLiteral("FS/1/2033")}));
    EXPECT_EQ(column(rows, "lp"), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(money(rows[0]["netto23"]), QStringLiteral("41.23"));
    EXPECT_EQ(money(rows[0]["vat23"]), QStringLiteral("9.48"));
    EXPECT_EQ(money(rows[0]["wartosc"]), QStringLiteral("50.71"));
    EXPECT_EQ(rows[0]["waluta_nazwa"].toString(), QStringLiteral("Euro"));
    const QVariantMap& a = rows[1];
    EXPECT_EQ(money(a["netto23"]) + u' ' + money(a["vat23"]), QStringLiteral("100.00 23.00"));
    EXPECT_EQ(money(a["netto8"]) + u' ' + money(a["vat8"]), QStringLiteral("50.00 4.00"));
    EXPECT_EQ(money(a["nettozw"]) + u' ' + money(a["vatzw"]), QStringLiteral("30.00 0.00"));
    // 100 + 50 + 30 = 180 net and 23 + 4 + 0 = 27 VAT, together 207. The zero rate adds to the net
    // alone.
    EXPECT_EQ(money(a["netto"]) + u' ' + money(a["vat"]) + u' ' + money(a["wartosc"]),
              QStringLiteral("180.00 27.00 207.00"));
    EXPECT_EQ(a["firma"].toString(), QStringLiteral("Żuraw"));
    EXPECT_EQ(a["firma_pelna_nazwa"].toString(), QStringLiteral("Przedsiębiorstwo „Żuraw” Sp. z o.o."));
    EXPECT_EQ(a["adres"].toString(), QStringLiteral("ul. Długa 5, 00-950 Łódź"));
    EXPECT_EQ(a["nip"].toString(), QStringLiteral("526-100-20-30"));

    // The receipt: its number is the receipt's, the rest stays for kinds
    // 0 and 2.
    const auto receipts = read(RegisterQuery(rkReceipts, false, ReadRegisterRates(main(), rkReceipts, false, jan), jan,
                                             {0, allForms()}));
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0]["nr"].toString(), QStringLiteral("PAR/7"));
    EXPECT_EQ(receipts[0]["nrdf"].toString(), QStringLiteral("DF-01"));
    EXPECT_EQ(money(receipts[0]["netto5"]), QStringLiteral("20.00"));
}

TEST_F(VatRegister, KindsSelectTheirDocumentsAndCorrections)
{
    const int v23 = rate("23");
    const int invoice = fs({"2033-03-02 10:00", QStringLiteral("FS/1"), {{v23, "100.00"}}});
    const int receipt = fs({"2033-03-03 10:00", QString(), {{v23, "10.00"}}, 0, true, false, false, "1",
                            QStringLiteral("PAR/1")});
    // This sale is a receipt with its invoice. It belongs to the invoices, under its invoice
    // number, and is not listed a second time among the receipts.
    fs({"2033-03-04 10:00", QStringLiteral("FS/2"), {{v23, "20.00"}}, 0, true, true, false, "1", QStringLiteral("PAR/2")});
    fs({"2033-03-05 10:00", QStringLiteral("PRO/1"), {{v23, "30.00"}}, 0, false, false, true});
    kfs(invoice, "2033-03-10 10:00", QStringLiteral("KFS/1"), v23, "23", "40.00");
    // A correction follows the document it corrects: this one belongs to a receipt, so it appears
    // with the receipts and not with the invoices.
    kfs(receipt, "2033-03-11 10:00", QStringLiteral("KFS/2"), v23, "23", "5.00");
    fz("2033-03-06 10:00", QStringLiteral("DOST/77"), v23, "300.00");
    const TReportPeriod march = HalfOpenPeriod(QDate(2033, 3, 1), QDate(2033, 3, 31));
    struct Case {
        int kind;
        QStringList documents;
        QStringList corrections;
    };
    const std::vector<Case> cases = {
        {rkSalesAndReceipts, {QStringLiteral("FS/1"), QStringLiteral("PAR/1"), QStringLiteral("FS/2")},
         {QStringLiteral("KFS/1"), QStringLiteral("KFS/2")}},
        {rkInvoices, {QStringLiteral("FS/1"), QStringLiteral("FS/2")}, {QStringLiteral("KFS/1")}},
        {rkReceipts, {QStringLiteral("PAR/1")}, {QStringLiteral("KFS/2")}},
        {rkPurchases, {QStringLiteral("DOST/77")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const TRegisterFilter all{0, allForms()};
        EXPECT_EQ(column(read(RegisterQuery(c.kind, false, ReadRegisterRates(main(), c.kind, false, march), march, all)),
                         "nr"),
                  c.documents);
        // The rates are read anew for the corrections, because their rates need not be those of
        // the documents list.
        const auto corrections =
            read(RegisterQuery(c.kind, true, ReadRegisterRates(main(), c.kind, true, march), march, all));
        EXPECT_EQ(column(corrections, "nr"), c.corrections);
        // The first correction is KFS/1, except for the receipts, where KFS/2 stands alone: 40.00
        // at 23 % gives -9.20 and 5.00 gives -1.15.
        if (!corrections.empty()) {
            EXPECT_EQ(money(corrections[0]["netto23"]) + u' ' + money(corrections[0]["vat23"]),
                      c.kind == rkReceipts ? QStringLiteral("-5.00 -1.15") : QStringLiteral("-40.00 -9.20"));
        }
    }
}

TEST_F(VatRegister, PaymentFormsAndTheProfileNarrowTheLists)
{
    const int v23 = rate("23");
    const int cash = form(QStringLiteral("Gotówka (rejestr)")), transfer = form(QStringLiteral("Przelew (rejestr)"));
    const int a = fs({"2033-04-02 10:00", QStringLiteral("A"), {{v23, "1.00"}}, cash});
    fs({"2033-04-03 10:00", QStringLiteral("B"), {{v23, "2.00"}}, transfer});
    fs({"2033-04-04 10:00", QStringLiteral("C"), {{v23, "3.00"}}});
    const int p = profile(QStringLiteral("Sklep internetowy"));
    link(p, 3, a);
    // The same id as a purchase (another kind code) is not the sale.
    link(p, 4, a + 1);
    const TReportPeriod april = HalfOpenPeriod(QDate(2033, 4, 1), QDate(2033, 4, 30));
    const TRegisterRates rates = ReadRegisterRates(main(), rkInvoices, false, april);
    struct Case {
        const char* name;
        TRegisterFilter filter;
        QStringList listed;
    };
    // An empty list of forms lets nothing through; it does not mean that the filter is off. The
    // value 0 picks the documents whose form is null, which a plain comparison with form ids would
    // miss.
    const std::vector<Case> cases = {
        {"every form", {0, allForms({cash, transfer})}, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
        {"no form checked", {0, {}}, {}},
        {"\"-brak-\" alone: the documents without a form", {0, {0}}, {QStringLiteral("C")}},
        {"one form", {0, {transfer}}, {QStringLiteral("B")}},
        {"the profile", {p, allForms({cash, transfer})}, {QStringLiteral("A")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = read(RegisterQuery(rkInvoices, false, rates, april, c.filter));
        EXPECT_EQ(column(rows, "nr"), c.listed);
        // The position is counted after the filter: "B" is the second invoice of the month but has
        // to be number 1 when it is listed alone.
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i]["lp"].toInt(), int(i) + 1);
    }
}

TEST_F(VatRegister, AnAdvanceInvoiceEntersWhatItCollects)
{
    const int v23 = rate("23");
    const int adv = fs({"2033-05-02 10:00", QStringLiteral("FZAL/1"), {{v23, "1000.00"}}});
    // The flag is set afterwards because Doc has no field for it. The line stays worth 1000.00,
    // and only the 100.00 in FS_ZALICZKA has been collected, so the register has to show 100, 23
    // and 123.
    exec(QStringLiteral("UPDATE FS SET B_ZALICZKA = true WHERE ID = :I"), {adv});
    exec(QStringLiteral("INSERT INTO FS_ZALICZKA (X_FS_X_POZYCJA, WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, X_VAT) "
                        "SELECT ID, 100.00, 23.00, 123.00, X_VAT FROM FS_X_POZYCJA WHERE X_FS = :I"),
         {adv});
    const TReportPeriod may = HalfOpenPeriod(QDate(2033, 5, 1), QDate(2033, 5, 31));
    const auto rows = read(
        RegisterQuery(rkInvoices, false, ReadRegisterRates(main(), rkInvoices, false, may), may, {0, allForms()}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(money(rows[0]["netto23"]) + u' ' + money(rows[0]["vat23"]) + u' ' + money(rows[0]["wartosc"]),
              QStringLiteral("100.00 23.00 123.00"));
}

// The amount a cell holds (the server's text or a shown "-1 234,50").
Decimal amountOf(const QVariant& V)
{
    // A shown "-1 234,50" becomes "-1234.50": plain and no-break spaces go and the comma turns
    // into a point. Text that is no number counts as zero, so empty cells can simply be added up.
    QString text = V.toString();
    text.remove(QLatin1Char(' ')).remove(QChar(0xa0)).replace(QLatin1Char(','), QLatin1Char('.'));
    const auto d = Decimal::parse(text);
    return d ? *d : Decimal();
}

// Each row's rate columns add up to its net and VAT totals.
void expectRateColumnsAddUp(const std::vector<QVariantMap>& Rows, const TRegisterRates& Rates)
{
    // A field that is not in the row counts as zero here. A rate that has a value but no column
    // therefore shows up as a difference from the totals, which is just the failure this looks
    // for.
    for (const QVariantMap& r : Rows) {
        Decimal net, vat;
        for (const TRegisterRate& rate : Rates) {
            net += amountOf(r.value(NetField(rate.Name)));
            vat += amountOf(r.value(VatField(rate.Name)));
        }
        const std::string nr = r.value(QStringLiteral("nr")).toString().toStdString();
        EXPECT_EQ(net.toString(2), amountOf(r.value(QStringLiteral("netto"))).toString(2)) << nr;
        EXPECT_EQ(vat.toString(2), amountOf(r.value(QStringLiteral("vat"))).toString(2)) << nr;
    }
}

TEST_F(VatRegister, EveryRateWithAValueHasItsColumnAndTheColumnsAddUpToTheTotals)
{
    // The month's own sale has only 23 %, so the rates of the corrections have to be gathered from
    // the corrections themselves. Taking the documents' rates for both lists would leave amounts
    // in the totals that stand in no column.
    ratesOnlyOnCorrections(QDate(2035, 3, 1));
    const TReportPeriod march = HalfOpenPeriod(QDate(2035, 3, 1), QDate(2035, 3, 31));
    struct Case {
        int kind;
        bool corrections;
        QStringList numbers;
        QStringList captions;
    };
    const QString k1 = QStringLiteral("KFS/R/1/03"), k2 = QStringLiteral("KFS/R/2/03"), kz = QStringLiteral("KZAL/R/03"),
                  k3 = QStringLiteral("KFS/R/3/03");
    // The receipts' documents list is empty because the corrected receipt is dated in the month
    // before, yet its correction still brings the "zw" column to the other list. With no rates at
    // all the statement still has to run and return no rows.
    const std::vector<Case> cases = {
        {rkSalesAndReceipts, false, {QStringLiteral("FS/R/03")}, {QStringLiteral("23%")}},
        {rkSalesAndReceipts, true, {k1, k2, kz, k3},
         {QStringLiteral("8%"), QStringLiteral("7%"), QStringLiteral("5%"), QStringLiteral("zw")}},
        {rkInvoices, false, {QStringLiteral("FS/R/03")}, {QStringLiteral("23%")}},
        {rkInvoices, true, {k1, k2, kz}, {QStringLiteral("8%"), QStringLiteral("7%"), QStringLiteral("5%")}},
        {rkReceipts, false, {}, {}},
        {rkReceipts, true, {k3}, {QStringLiteral("zw")}},
        {rkPurchases, false, {QStringLiteral("DOST/R/03")}, {QStringLiteral("23%")}},
        // The old rate of a purchase correction keeps its (empty) column.
        {rkPurchases, true, {QStringLiteral("KDOST/R/03")}, {QStringLiteral("23%"), QStringLiteral("8%")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1%2").arg(c.kind).arg(c.corrections ? QStringLiteral(" corrections") : QString()).toStdString());
        const TRegisterRates rates = ReadRegisterRates(main(), c.kind, c.corrections, march);
        QStringList captions;
        for (const TRegisterRate& r : rates)
            captions << r.Caption;
        EXPECT_EQ(captions, c.captions);
        const auto rows = read(RegisterQuery(c.kind, c.corrections, rates, march, {0, allForms()}));
        EXPECT_EQ(column(rows, "nr"), c.numbers);
        expectRateColumnsAddUp(rows, rates);
    }

    // What each correction moves, at its own rate.
    const auto corrections = read(RegisterQuery(rkSalesAndReceipts, true,
                                                ReadRegisterRates(main(), rkSalesAndReceipts, true, march), march,
                                                {0, allForms()}));
    ASSERT_EQ(corrections.size(), 4u);
    // The amounts are the corrections' own: 20.00 at 8 % is 1.60, 10.00 at 5 % is 0.50, 50.00 at 7
    // % is 3.50, and 30.00 at "zw" has no VAT.
    EXPECT_EQ(money(corrections[0]["netto8"]) + u' ' + money(corrections[0]["vat8"]), QStringLiteral("-20.00 -1.60"));
    EXPECT_EQ(money(corrections[1]["netto5"]) + u' ' + money(corrections[1]["vat5"]), QStringLiteral("-10.00 -0.50"));
    EXPECT_EQ(money(corrections[2]["netto7"]) + u' ' + money(corrections[2]["vat7"]), QStringLiteral("-50.00 -3.50"));
    EXPECT_EQ(money(corrections[3]["nettozw"]) + u' ' + money(corrections[3]["netto"]), QStringLiteral("-30.00 -30.00"));
}

TEST_F(VatRegister, ARateNameThatIsNoColumnNameNeverReachesTheStatement)
{
    // Names of rates become parts of column names in the statement, and this one contains a quote
    // and further SQL. The caption has to keep it letter for letter, while Name, used for the
    // fields, has to be a suffix that ValidRateSuffix() accepts.
    const char* evil = "zw\"); DROP TABLE FS; --'";
    const int bad = rate("0", evil);
    fs({"2033-06-02 10:00", QStringLiteral("FS/E"), {{bad, "12.00"}}});
    const TReportPeriod june = HalfOpenPeriod(QDate(2033, 6, 1), QDate(2033, 6, 30));
    const TRegisterRates rates = ReadRegisterRates(main(), rkInvoices, false, june);
    ASSERT_EQ(rates.size(), 1);
    EXPECT_EQ(rates[0].Caption, QString::fromUtf8(evil));
    EXPECT_TRUE(ValidRateSuffix(rates[0].Name)) << rates[0].Name.toStdString();
    const TRegisterQuery q = RegisterQuery(rkInvoices, false, rates, june, {0, allForms()});
    EXPECT_FALSE(q.Sql.contains(QStringLiteral("DROP"))) << q.Sql.toStdString();
    EXPECT_FALSE(q.Sql.contains(QStringLiteral("zw\""))) << q.Sql.toStdString();
    const auto rows = read(q);
    ASSERT_EQ(rows.size(), 1u);
    // The field is looked up through NetField() because the suffix is chosen by
    // ReadRegisterRates() and is not known here.
    EXPECT_EQ(money(rows[0][NetField(rates[0].Name)]), QStringLiteral("12.00"));

    // A suffix that could break out of its identifier stops the run before
    // any statement is made, naming the rate.
    const TRegisterRates forged = {{QStringLiteral("x\"; DROP TABLE FS; --"), QStringLiteral("np."), Decimal()}};
    try {
        RegisterQuery(rkInvoices, false, forged, june, {0, allForms()});
        ADD_FAILURE() << "no refusal";
    } catch (const kel::KelException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("„np.”"))) << e.message().toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM FS WHERE NR = 'FS/E'")).toInt(), 1);
}

// ---- the dialog and the windows

TEST_F(VatRegister, TheRegistersMenuOpensTheNewerWindowWithAPairOfColumnsPerRate)
{
    // The invoice with 8 % and "zw" is dated before the one with 23 %, so the order of the columns
    // below cannot come from the order in which the documents are read.
    const int v23 = rate("23"), v8 = rate("8"), zw = rate("0", "zw");
    fs({"2033-07-02 10:00", QStringLiteral("FS/7/1"), {{v8, "50.00"}, {zw, "5.00"}}});
    fs({"2033-07-03 10:00", QStringLiteral("FS/7/2"), {{v23, "100.00"}}});
    // The menu command goes through the document opener, so the opener has to be installed and the
    // dialog's answer queued before the command is called.
    InstallDocumentOpener();
    dialogs.next(true, [&](TReportParamDialog& d) {
        choosePeriod(d, QDate(2033, 7, 1), QDate(2033, 7, 31));
        static_cast<TRaportRejestrVATParamForm&>(d).SetKind(rkInvoices);
    });
    const int before = MirtDocumentList().Count();
    OpenRejestrVAT2011(nullptr);
    processEvents(20);
    ASSERT_EQ(MirtDocumentList().Count(), before + 1);
    // Documents are added at the end, so the index of the new one equals the count taken before.
    auto* w = qobject_cast<TRaportRejestrVAT2011Form*>(MirtDocumentList().Item(before)->Form.data());
    ASSERT_NE(w, nullptr);
    windows.push_back(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rejestr VAT - ZESTAWIENIA"));
    EXPECT_EQ(w->pcRejestr->tabText(0), QStringLiteral("Rejestr faktur VAT za okres od 2033-07-01 do 2033-07-31"));
    EXPECT_EQ(w->pcRejestr->tabText(1), QStringLiteral("Rejestr korekt VAT za okres od 2033-07-01 do 2033-07-31"));
    const QStringList cols = captions(*w->GridDokumenty);
    const QStringList rateCols = cols.mid(cols.indexOf(QStringLiteral("Wartość brutto")) + 1);
    // Exact equality pins the order: a net and a VAT column per rate, the highest rate first, and
    // "Podatek" after the last pair. On screen the zero rate has its VAT column too, unlike on
    // paper.
    EXPECT_EQ(rateCols, (QStringList{QStringLiteral("netto 23%"), QStringLiteral("VAT 23%"), QStringLiteral("netto 8%"),
                                     QStringLiteral("VAT 8%"), QStringLiteral("netto zw"), QStringLiteral("VAT zw"),
                                     QStringLiteral("Podatek")}));
    ASSERT_EQ(w->GridDokumenty->RowCount(), 2);
    EXPECT_EQ(w->GridDokumenty->FooterText(QStringLiteral("NR")), QStringLiteral("2 dokumentów"));
    EXPECT_EQ(w->GridDokumenty->FooterText(QStringLiteral("NETTO23")), QStringLiteral("100,00"));
    // 4.00 from the 8 % line, 0 from "zw" and 23.00 from the second invoice.
    EXPECT_EQ(w->GridDokumenty->FooterText(QStringLiteral("VAT")), QStringLiteral("27,00"));
    EXPECT_TRUE(w->GridKorekty->IsOpen());
    EXPECT_EQ(w->GridKorekty->RowCount(), 0);
    EXPECT_EQ(lastAudit(), QStringLiteral("Rejestr VAT - ZESTAWIENIA, [2033-07-01 - 2033-07-31]"));
    expectNoMessages();
    processEvents(20);
    // The count with its word shows whole under its column.
    const int nr = w->GridDokumenty->Model->fieldIndex(QStringLiteral("nr"));
    // The footer text is wider than a document number may be, so the column has to be sized for
    // both or the count would be cut.
    EXPECT_GE(w->GridDokumenty->View->horizontalHeader()->sectionSize(nr),
              w->GridDokumenty->FooterView->fontMetrics().horizontalAdvance(QStringLiteral("2 dokumentów")));
    const QString png = grabToPng(w, QStringLiteral("rejestr_vat_2011"));
    EXPECT_EQ(untidyPlaces(w), QStringList());
    EXPECT_FALSE(png.isEmpty());
}

TEST_F(VatRegister, WithoutTheParameterTheOlderWindowOpensWithItsFixedColumns)
{
    // The documents below refer to the predefined rates by their negative ids, so the test first
    // makes sure that the row is there.
    const int v22 = value(QStringLiteral("SELECT ID FROM VAT WHERE ID = -1")).toInt();
    ASSERT_EQ(v22, -1) << "the predefined 22 % rate";
    fs({"2033-08-02 10:00", QStringLiteral("FS/8/1"), {{-1, "100.00"}, {-3, "10.00"}}});
    // No parameter and a parameter of -1 both have to lead to the older window; only 2011 asks for
    // the newer one.
    for (const QVariantList& params : {QVariantList{}, QVariantList{-1}}) {
        auto* w = open<TRaportRejestrVATForm>(QDate(2033, 8, 1), QDate(2033, 8, 31), rkInvoices, params);
        ASSERT_NE(w, nullptr);
        const QStringList cols = captions(*w->GridDokumenty);
        EXPECT_TRUE(cols.contains(QStringLiteral("netto 22%")));
        EXPECT_TRUE(cols.contains(QStringLiteral("netto zw")));
        EXPECT_FALSE(cols.contains(QStringLiteral("VAT zw")));
        ASSERT_EQ(w->GridDokumenty->RowCount(), 1);
        EXPECT_EQ(money(w->GridDokumenty->Value(0, QStringLiteral("NETTO22"))), QStringLiteral("100.00"));
        // 100.00 at 22 % and 10.00 at 5 %: 22.00 + 0.50.
        EXPECT_EQ(money(w->GridDokumenty->Value(0, QStringLiteral("VAT"))), QStringLiteral("22.50"));
        EXPECT_EQ(w->findChild<QCheckBox*>(QStringLiteral("cbProfil")), nullptr);
    }
}

TEST_F(VatRegister, TheOlderRegistersVatTotalIsThatOf22To3PerCent)
{
    // One invoice per predefined rate, in the order of its id.
    const struct {
        int vat;
        const char* net;
        const char* vatTotal;
    } cases[] = {{-1, "100.00", "22.00"}, {-2, "200.00", "14.00"}, {-3, "300.00", "15.00"},
                 {-4, "400.00", "12.00"}, {-5, "500.00", "0.00"},  {-6, "600.00", "0.00"}};
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // Invoice i is dated i + 2 September, so the list, which runs by date, has its rows in the
        // order of the cases and both can share one index. The named byte array keeps the date
        // alive until fs() returns.
        const QByteArray at = QStringLiteral("2035-09-%1 10:00").arg(i + 2, 2, 10, QLatin1Char('0')).toLatin1();
        fs({at.constData(), QStringLiteral("FS/9/%1").arg(i + 1), {{cases[i].vat, cases[i].net}}});
    }
    const auto rows = read(OldRegisterQuery(rkInvoices, false, HalfOpenPeriod(QDate(2035, 9, 1), QDate(2035, 9, 30))));
    // The size is asserted before the loop, as rows[i] does no bounds check of its own.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].vat);
        // The amounts give the rates away: 22 of 100, 14 of 200 is 7 %, 15 of 300 is 5 %, 12 of
        // 400 is 3 %. The last two add no VAT, yet their net still counts in the net total.
        EXPECT_EQ(money(rows[i]["vat"]), QString::fromLatin1(cases[i].vatTotal));
        EXPECT_EQ(money(rows[i]["netto"]), QString::fromLatin1(cases[i].net));
    }
}

TEST_F(VatRegister, TheKindDecidesTheReceiptAndPrinterColumns)
{
    struct Case {
        int kind;
        bool receipt;
        bool printer;
    };
    // The month holds no documents: the columns follow from the kind alone and have to be there
    // for an empty list too. The receipts drop "Paragon", because there the receipt's number
    // already is the document's number, and the purchases have neither column.
    for (const Case& c : {Case{rkSalesAndReceipts, true, true}, Case{rkInvoices, true, true},
                          Case{rkReceipts, false, true}, Case{rkPurchases, false, false}}) {
        SCOPED_TRACE(c.kind);
        auto* w = open(QDate(2033, 9, 1), QDate(2033, 9, 30), c.kind);
        ASSERT_NE(w, nullptr);
        const QStringList docs = captions(*w->GridDokumenty);
        EXPECT_EQ(docs.contains(QStringLiteral("Paragon")), c.receipt);
        EXPECT_EQ(docs.contains(QStringLiteral("Nr. drukarki")), c.printer);
        const QStringList corr = captions(*w->GridKorekty);
        EXPECT_FALSE(corr.contains(QStringLiteral("Paragon")));
        EXPECT_FALSE(corr.contains(QStringLiteral("Nr. drukarki")));
    }
}

TEST_F(VatRegister, TheKindIsRememberedAndThePaymentFormsStartAllChecked)
{
    const int v23 = rate("23");
    const int cash = form(QStringLiteral("Gotówka (okno)"));
    fs({"2033-10-02 10:00", QStringLiteral("FS/10/1"), {{v23, "1.00"}}, cash});
    fs({"2033-10-03 10:00", QStringLiteral("FS/10/2"), {{v23, "2.00"}}});
    auto* w = open(QDate(2033, 10, 1), QDate(2033, 10, 31), rkInvoices);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GridDokumenty->RowCount(), 2);

    // Asked again: the kind comes back, every form is checked again.
    dialogs.next(true, [&](TReportParamDialog& d) {
        auto& v = static_cast<TRaportRejestrVATParamForm&>(d);
        EXPECT_EQ(v.Kind(), rkInvoices);
        EXPECT_EQ(v.CheckedPaymentForms().size(), v.lstFormyPlatnosci->count());
        EXPECT_EQ(v.lstFormyPlatnosci->item(0)->text(), QStringLiteral("-brak-"));
        // The kind and the ticks were as expected on opening. Now no form is left ticked, which is
        // a valid answer that gives two empty lists, and with no rows there is nothing to print.
        v.actOdznaczWszystkie->trigger();
        EXPECT_TRUE(v.CheckedPaymentForms().isEmpty());
    });
    ASSERT_TRUE(w->AskAndRun(w));
    EXPECT_EQ(w->GridDokumenty->RowCount(), 0);
    EXPECT_EQ(w->GridKorekty->RowCount(), 0);
    EXPECT_FALSE(w->actDrukuj->isEnabled());

    dialogs.next(true, [&](TReportParamDialog& d) {
        auto& v = static_cast<TRaportRejestrVATParamForm&>(d);
        // Each time the dialog opens the forms are all ticked again, so they have to be cleared
        // once more before "-brak-" is ticked alone. That leaves the invoice without a payment
        // form.
        v.actOdznaczWszystkie->trigger();
        v.lstFormyPlatnosci->item(0)->setCheckState(Qt::Checked);
    });
    ASSERT_TRUE(w->AskAndRun(w));
    ASSERT_EQ(w->GridDokumenty->RowCount(), 1);
    EXPECT_EQ(w->GridDokumenty->Value(0, QStringLiteral("NR")).toString(), QStringLiteral("FS/10/2"));

    // A stored kind no radio button has: none is chosen, "Wykonaj" waits.
    TRaportRejestrVATParamForm d(nullptr);
    // The value is written before SetValues(), which reads the stored kind. The key is asked from
    // the dialog, so both use the same one.
    WriteRegInt(d.RegistryKey(), TRaportRejestrVATParamForm::StoredKindValue(), 7);
    d.SetValues(QStringLiteral("Rejestr VAT"), {});
    d.show();
    processEvents(10);
    EXPECT_EQ(d.Kind(), -1);
    EXPECT_FALSE(d.btnOK->isEnabled());
    d.SetKind(rkPurchases);
    EXPECT_TRUE(d.btnOK->isEnabled());
    EXPECT_EQ(d.edtProfil->itemText(0), QStringLiteral("< wszystkie >"));
    grabToPng(&d, QStringLiteral("rejestr_vat_param"));
    EXPECT_EQ(untidyPlaces(&d), QStringList());
    d.close();
}

TEST_F(VatRegister, TwoRunsAndTwoWorkstationsNumberFromOne)
{
    const int v23 = rate("23");
    // The dates are inserted out of order, and the number takes the day from its date: characters
    // 8 and 9 of "2033-11-03 10:00" give "FS/11/03". Position r + 1 therefore has to meet
    // "FS/11/0" followed by r + 1, which holds only if the rows are numbered by date and not by
    // id.
    for (const char* at : {"2033-11-03 10:00", "2033-11-01 10:00", "2033-11-02 10:00"})
        fs({at, QStringLiteral("FS/11/") + QString::fromLatin1(at).mid(8, 2), {{v23, "1.00"}}});
    auto* a = open(QDate(2033, 11, 1), QDate(2033, 11, 30), rkInvoices);
    auto* b = open(QDate(2033, 11, 1), QDate(2033, 11, 30), rkInvoices);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The windows have to be on different connections, or the check would say nothing about two
    // workstations.
    ASSERT_NE(&a->QueryConnection(), &b->QueryConnection());
    // The first window runs again after the second has been opened. Its numbers have to start at 1
    // once more and not go on from its own first run or from the other window's.
    ASSERT_TRUE(a->Run());
    for (auto* w : {a, b}) {
        ASSERT_EQ(w->GridDokumenty->RowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(w->GridDokumenty->Value(r, QStringLiteral("LP")).toInt(), r + 1);
            EXPECT_EQ(w->GridDokumenty->Value(r, QStringLiteral("NR")).toString(), QStringLiteral("FS/11/0%1").arg(r + 1));
        }
    }
}

TEST_F(VatRegister, ExportWritesEachListThatHasRows)
{
    const int v23 = rate("23");
    const int invoice = fs({"2033-12-02 10:00", QStringLiteral("FS/12/1"), {{v23, "1.00"}}});
    QStringList proposed;
    // The chooser notes the proposed name and returns false, as if the user had cancelled, so no
    // file is written. The number of names tells how many lists the export tried to save.
    SetGridExportFileChooser([&](QString& FileName, QWidget*) {
        proposed << FileName;
        return false;
    });
    auto* w = open(QDate(2033, 12, 1), QDate(2033, 12, 31), rkInvoices);
    ASSERT_NE(w, nullptr);
    w->actEksport->trigger();
    EXPECT_EQ(proposed, (QStringList{QStringLiteral("Rejestr faktur VAT za okres od 2033-12-01 do 2033-12-31.xlsx")}));

    // The correction is added while the window is open. Run() reads the lists again with the
    // parameters already chosen, so no dialog has to be answered, and now both lists have rows.
    kfs(invoice, "2033-12-05 10:00", QStringLiteral("KFS/12/1"), v23, "23", "1.00");
    proposed.clear();
    ASSERT_TRUE(w->Run());
    w->actEksport->trigger();
    EXPECT_EQ(proposed.size(), 2);
    EXPECT_EQ(proposed.value(1), QStringLiteral("Rejestr korekt VAT za okres od 2033-12-01 do 2033-12-31.xlsx"));

    // The older window: the active list, with no name proposed.
    auto* old = open<TRaportRejestrVATForm>(QDate(2033, 12, 1), QDate(2033, 12, 31), rkInvoices, {});
    ASSERT_NE(old, nullptr);
    proposed.clear();
    // The older window exports the list of the active tab, so the corrections, which have a row by
    // now, are brought to the front first.
    old->pcRejestr->setCurrentIndex(1);
    old->actEksport->trigger();
    EXPECT_EQ(proposed, QStringList{QString()});
}

// ---- the printouts

class VatRegisterPrint : public VatRegister {
protected:
    // Two non-zero rates and a zero rate, a receipt with its printer, a
    // correction; the window of Kind.
    TRaportRejestrVAT2011Form* registerOf(int Kind, const QDate& Month)
    {
        const int v23 = rate("23"), v8 = rate("8"), zw = rate("0", "zw");
        // Month has to be the first of a month. The digits and the colon in the format are copied
        // as they stand, so January 2034 gives "2034-01-02 10:00".
        const QString at = Month.toString(QStringLiteral("yyyy-MM-02 10:00"));
        const QByteArray day = at.toLatin1();
        // The lines are entered as 8 %, "zw", 23 %, so the order by rate in the printout has to be
        // made by the register. This invoice also carries a receipt number and a printer number,
        // for the extra lines of the document column.
        const int invoice = fs({day.constData(), QStringLiteral("FS/P/1"), {{v8, "50.00"}, {zw, "5.00"}, {v23, "100.00"}},
                                form(QStringLiteral("Przelew %1").arg(Month.month())), false, false, false, "1",
                                QStringLiteral("PAR/9"), QStringLiteral("DRUK-1")});
        fs({day.constData(), QString(), {{v23, "10.00"}}, 0, true, false, false, "1", QStringLiteral("PAR/10"),
            QStringLiteral("DRUK-2")});
        const QByteArray later = Month.toString(QStringLiteral("yyyy-MM-05 10:00")).toLatin1();
        kfs(invoice, later.constData(), QStringLiteral("KFS/P/1"), v23, "23", "10.00");
        return open(Month, Month.addMonths(1).addDays(-1), Kind);
    }
    int print(TRaportRejestrVAT2011Form& W, OutputMode Mode, const TRegisterPrint& P)
    {
        // The mode is set before printing because it decides where the printout goes. Both
        // datasets only read the grids' models, and each list is passed with its own rates, since
        // the corrections may have other columns than the documents.
        TMirtReports* reports = TMirtReports::Of(&W);
        reports->SetOutputMode(Mode);
        TRegisterRowsDataset docs(*W.GridDokumenty->Model), corr(*W.GridKorekty->Model);
        return PrintRejestrVAT2011(*reports, P, {&docs, W.DocumentRates}, {&corr, W.CorrectionRates});
    }
};

TEST_F(VatRegisterPrint, TheTableHasAStawkaGroupPerRateHigherFirstAndAZeroRateNetOnly)
{
    auto* w = registerOf(rkSalesAndReceipts, QDate(2034, 1, 1));
    ASSERT_NE(w, nullptr);
    // The options are a copy of what the panel says, so changing them here leaves the window as it
    // is.
    TRegisterPrint p = w->PrintOptions();
    p.WithPaymentForm = true;
    EXPECT_EQ(print(*w, OutputMode::Preview, p), 3);
    ASSERT_EQ(previews, 1);
    const QString h = QStringLiteral("RejestrColumnHeader_");
    EXPECT_TRUE(item(h + QStringLiteral("netto23_stawka")).contains(QStringLiteral("\"Stawka 23%\""))) << dump.toStdString();
    EXPECT_TRUE(item(h + QStringLiteral("netto8_stawka")).contains(QStringLiteral("\"Stawka 8%\"")));
    EXPECT_TRUE(item(h + QStringLiteral("nettozw_stawka")).contains(QStringLiteral("\"Stawka zw\"")));
    // A zero rate prints its net column alone. Its heading is therefore 150 wide, while the
    // heading over the net and VAT of 23 % takes 2 x 150 = 300.
    EXPECT_TRUE(item(h + QStringLiteral("vatzw")).isEmpty());
    // Widths (tenths of a mm) and order.
    EXPECT_EQ(place(h + QStringLiteral("lp")).second, 50);
    EXPECT_EQ(place(h + QStringLiteral("kontrahent")).second, 450);
    EXPECT_EQ(place(h + QStringLiteral("data")).second, 150);
    EXPECT_EQ(place(h + QStringLiteral("nip")).second, 300);
    EXPECT_EQ(place(h + QStringLiteral("dokument")).second, 300);
    EXPECT_EQ(place(h + QStringLiteral("netto23_stawka")).second, 300);
    EXPECT_EQ(place(h + QStringLiteral("nettozw_stawka")).second, 150);
    EXPECT_EQ(place(h + QStringLiteral("vat23")).second, 150);
    // The order is read from the left edges: 23 % before 8 %, then "zw", and the total VAT after
    // them.
    EXPECT_LT(place(h + QStringLiteral("netto23")).first, place(h + QStringLiteral("netto8")).first);
    EXPECT_LT(place(h + QStringLiteral("netto8")).first, place(h + QStringLiteral("nettozw")).first);
    EXPECT_LT(place(h + QStringLiteral("nettozw")).first, place(h + QStringLiteral("vat")).first);
    // The document column: receipt, printer and payment-form lines.
    const QString doc = item(h + QStringLiteral("dokument"));
    EXPECT_TRUE(doc.contains(QStringLiteral("Nr paragonu")) && doc.contains(QStringLiteral("Nr drukarki")) &&
                doc.contains(QStringLiteral("Forma płatności")) && !doc.contains(QStringLiteral("Profil")))
        << doc.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Par: PAR/9"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Druk: DRUK-1")));
    // The corrections' table: the same rates its list has, no receipt or
    // printer line.
    const QString kh = item(QStringLiteral("RejestrKorektColumnHeader_dokument"));
    EXPECT_TRUE(kh.contains(QStringLiteral("Forma płatności")) && !kh.contains(QStringLiteral("Nr paragonu")) &&
                !kh.contains(QStringLiteral("Nr drukarki")))
        << kh.toStdString();
    // Both sum bands, on both pages.
    EXPECT_TRUE(item(QStringLiteral("RejestrFooter_netto23")).contains(QStringLiteral("\"110,00\""))) << dump.toStdString();
    EXPECT_TRUE(item(QStringLiteral("RejestrPageFooter_netto23")).contains(QStringLiteral("\"110,00\"")));
    EXPECT_TRUE(item(QStringLiteral("RejestrFooter_podpis")).contains(QStringLiteral("RAZEM FAKTURY I PARAGONY FISKALNE:")));
    EXPECT_TRUE(item(QStringLiteral("RejestrPageFooter_podpis")).contains(QStringLiteral("Podsumowanie strony:")));
    EXPECT_TRUE(item(QStringLiteral("RejestrKorektFooter_netto23")).contains(QStringLiteral("\"-10,00\"")));
    EXPECT_TRUE(item(QStringLiteral("RejestrKorektFooter_podpis")).contains(QStringLiteral("RAZEM KOREKTY:")));
    // 27.5 cm of table: A4 landscape.
    EXPECT_TRUE(dump.startsWith(QStringLiteral("page 1 2970x2100"))) << dump.left(40).toStdString();
}

TEST_F(VatRegisterPrint, ReceiptsShowThePrinterLineOnlyAndModeThreeSendsNothing)
{
    auto* w = registerOf(rkReceipts, QDate(2034, 2, 1));
    ASSERT_NE(w, nullptr);
    TRegisterPrint p = w->PrintOptions();
    p.WithProfile = true;
    ASSERT_EQ(print(*w, OutputMode::Preview, p), 3);
    const QString doc = item(QStringLiteral("RejestrColumnHeader_dokument"));
    // The kind decides over the lines: the receipt has the number PAR/10, but that is already its
    // document number, so only the printer's line is added. The profile is there because it was
    // asked for above.
    EXPECT_TRUE(doc.contains(QStringLiteral("Nr drukarki")) && !doc.contains(QStringLiteral("Nr paragonu")) &&
                doc.contains(QStringLiteral("Profil")))
        << doc.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("Druk: DRUK-2")));
    EXPECT_FALSE(dump.contains(QStringLiteral("Par: ")));

    // The audit entries are counted before and after, so the check does not depend on those
    // written by the preview above or by other tests. The preview counter goes back to 0 for the
    // same reason.
    const int audits = value(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 601")).toInt();
    previews = 0;
    EXPECT_EQ(print(*w, OutputMode::Mail, p), 3);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 601")).toInt(), audits);
}

TEST_F(VatRegisterPrint, ThePrintDialogCarriesThePanelAndThePrintoutReadsAsPdf)
{
    auto* w = registerOf(rkInvoices, QDate(2034, 3, 1));
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rejestr.pdf"));
    // The printer is redirected to a file, so the print job accepted in the dialog can be read
    // back.
    kel::report::ReportPrinter().setOutputFileName(pdf);
    bool asked = false;
    QString artifacts;
    // The print command blocks in its dialog, so the answer is queued first. The flag asked shows
    // afterwards that the lambda ran at all; otherwise its checks would be skipped without a
    // failure.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        asked = true;
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("RejestrVAT2011.fr3"));
        // The options panel belongs to the window and is lent to the dialog while it is open. Once
        // the dialog is closed it has to be hidden and back under the window, or it would go with
        // the dialog.
        EXPECT_TRUE(d->isAncestorOf(w->pnlDrukuj));
        EXPECT_TRUE(w->pnlDrukuj->isVisible());
        // The boxes are ticked while the dialog is open, so the full name and the street expected
        // in the PDF show that the options are read when the dialog is accepted and not when it
        // opens.
        w->cbPelnaNazwa->setChecked(true);
        w->cbAdresy->setChecked(true);
        artifacts = QFileInfo(grabToPng(d, QStringLiteral("rejestr_vat_drukuj"))).absolutePath();
        EXPECT_EQ(untidyPlaces(d), QStringList());
        d->SetMode(OutputMode::Print);
        d->btnOK->click();
    });
    w->actDrukuj->trigger();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(w->pnlDrukuj->isVisible());
    EXPECT_EQ(w->pnlDrukuj->parentWidget(), w);
    ASSERT_TRUE(QFile::exists(pdf)) << (recorder().count() ? recorder().last().text().toStdString() : std::string());
    QProcess p;
    // This needs the pdftotext tool on the machine. The option "-layout" keeps the columns in
    // place and "-" writes the text to the standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // QFile::copy() does not overwrite, so the copy of an earlier run is removed first; it would
    // otherwise stay there and pass for the new one.
    QFile::remove(artifacts + QStringLiteral("/rejestr_vat_2011.pdf"));
    QFile::copy(pdf, artifacts + QStringLiteral("/rejestr_vat_2011.pdf"));
    for (const char* text : {"REJESTR - FAKTURY VAT", "Stawka 23%", "Stawka 8%", "Stawka zw", "RAZEM FAKTURY:",
                             "Podsumowanie strony:", "Przedsiębiorstwo „Żuraw”", "ul. Długa 5", "RAZEM KOREKTY:"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(text))) << text << "\n" << out.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT OPIS FROM KELLOG WHERE X_PRAWA = 601 ORDER BY ID DESC LIMIT 1"))
                  .toString()
                  .contains(QStringLiteral("Rejestr VAT")),
              true);
}

TEST_F(VatRegisterPrint, WithRawPrintingThePrintGoesOutAsTheRegistersText)
{
    auto* w = registerOf(rkInvoices, QDate(2034, 4, 1));
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    // The printer takes ownership of the spooler, so a plain pointer to it is fetched back on the
    // next line. It is valid only until another spooler is set, and the cast relies on the spooler
    // having just been installed here.
    DM->RAWPrinter->SetSpooler(std::make_unique<kel::rawprint::FileSpooler>(dir.filePath(QStringLiteral("raw.prn")),
                                                                            QStringLiteral("igla-plik")));
    auto* file = static_cast<kel::rawprint::FileSpooler*>(DM->RAWPrinter->CurrentSpooler());
    // This setting sends a print job to the raw printer as text instead of through the template.
    MirtValues.DIGLA = true;
    const TRegisterPrint p = w->PrintOptions();
    EXPECT_EQ(print(*w, OutputMode::Print, p), 0);
    ASSERT_EQ(file->Jobs().size(), 1u);
    TRegisterRowsDataset docs(*w->GridDokumenty->Model), corr(*w->GridKorekty->Model);
    TRegister2011Text t;
    // The expected bytes are composed here from the same rows, rates and company data and compared
    // as a whole. The comparison alone would accept a text that is wrong on both sides, so a
    // document number and a rate heading are also looked for.
    GetCompanyData(*DM, main(), t.Company);
    t.Title = RegisterPrintTitle(p, true);
    t.Documents = ReadTextList(docs, w->DocumentRates);
    t.Corrections = ReadTextList(corr, w->CorrectionRates);
    EXPECT_EQ(file->Jobs().front().Bytes, PrintedBytes(QStringLiteral("Rejestr VAT"), ComposeRegister2011Text(t)));
    EXPECT_TRUE(file->Jobs().front().Bytes.contains(QByteArray("|FS/P/1")));
    EXPECT_TRUE(file->Jobs().front().Bytes.contains(QByteArray("STAWKA 23%")));
    expectNoMessages();
}

// The text of the dump's memo (its last quoted part).
QString memoText(const QString& Line)
{
    // The closing quote is found first and the opening one is searched backwards from before it,
    // so a line ending in "110,00" gives just that amount. The test for end > 0 matters because
    // lastIndexOf() counts a negative start from the end of the string. A text that itself
    // contains a quote would be cut.
    const qsizetype end = Line.lastIndexOf(QLatin1Char('"'));
    const qsizetype start = end > 0 ? Line.lastIndexOf(QLatin1Char('"'), end - 1) : -1;
    return start < 0 ? QString() : Line.mid(start + 1, end - start - 1);
}

TEST_F(VatRegisterPrint, ARateOnlyOnCorrectionsHasItsColumnsOnScreenOnPaperAndInText)
{
    ratesOnlyOnCorrections(QDate(2035, 6, 1));
    auto* w = open(QDate(2035, 6, 1), QDate(2035, 6, 30), rkSalesAndReceipts);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GridKorekty->RowCount(), 4);

    // On screen: a pair per rate, whose footers add up to the totals'.
    const QStringList cols = captions(*w->GridKorekty);
    for (const char* c : {"netto 8%", "VAT 8%", "netto 7%", "VAT 7%", "netto 5%", "VAT 5%", "netto zw"})
        EXPECT_TRUE(cols.contains(QString::fromLatin1(c))) << c << " in " << cols.join(u',').toStdString();
    Decimal net, vat;
    // The footers are texts such as "-20,00", so amountOf() turns them back into numbers. Their
    // sum has to be the footer of the total: -20 - 10 - 50 - 30 = -110.
    for (const TRegisterRate& r : w->CorrectionRates) {
        net += amountOf(w->GridKorekty->FooterText(NetField(r.Name)));
        vat += amountOf(w->GridKorekty->FooterText(VatField(r.Name)));
    }
    EXPECT_EQ(net.toString(2), amountOf(w->GridKorekty->FooterText(QStringLiteral("NETTO"))).toString(2));
    EXPECT_EQ(vat.toString(2), amountOf(w->GridKorekty->FooterText(QStringLiteral("VAT"))).toString(2));
    EXPECT_EQ(net.toString(2), QStringLiteral("-110.00"));
    w->pcRejestr->setCurrentIndex(1);
    processEvents(20);
    // The rate columns come last; the picture shows them with their footers.
    w->GridKorekty->View->horizontalScrollBar()->setValue(w->GridKorekty->View->horizontalScrollBar()->maximum());
    processEvents(20);
    grabToPng(w, QStringLiteral("rejestr_vat_2011_korekty"));

    // On paper: the corrections' table has the same columns, and its sums
    // add up alike.
    ASSERT_EQ(print(*w, OutputMode::Preview, w->PrintOptions()), 3);
    const QString f = QStringLiteral("RejestrKorektFooter_");
    Decimal printedNet, printedVat;
    for (const TRegisterRate& r : w->CorrectionRates) {
        const QString n = item(f + NetField(r.Name));
        // A missing memo would count as zero in the sum, so its presence is checked for each rate
        // by itself. This also covers a rate whose amounts happen to cancel out.
        EXPECT_FALSE(n.isEmpty()) << r.Caption.toStdString() << "\n" << dump.toStdString();
        printedNet += amountOf(memoText(n));
        // A zero rate has no VAT memo on paper, so only the other rates are asked for theirs.
        if (!r.IsZero())
            printedVat += amountOf(memoText(item(f + VatField(r.Name))));
    }
    EXPECT_EQ(printedNet.toString(2), amountOf(memoText(item(f + QStringLiteral("netto")))).toString(2));
    EXPECT_EQ(printedVat.toString(2), amountOf(memoText(item(f + QStringLiteral("vat")))).toString(2));
    EXPECT_EQ(printedNet.toString(2), QStringLiteral("-110.00"));

    // In the dot-matrix text: a block per rate, and each row's cells add
    // up to its gross and its VAT.
    TRegisterRowsDataset corr(*w->GridKorekty->Model);
    const TTextList list = ReadTextList(corr, w->CorrectionRates);
    ASSERT_EQ(list.Rows.size(), 4);
    for (const TTextRow& row : list.Rows) {
        Decimal cells, vats;
        // Net and Vat run side by side, one entry per rate, so one index serves both. For the
        // correction at 8 % the cells give -20.00 - 1.60 = -21.60, its gross.
        for (int i = 0; i < row.Net.size(); ++i) {
            cells += row.Net[i] + row.Vat[i];
            vats += row.Vat[i];
        }
        EXPECT_EQ(cells.toString(2), row.Wartosc.toString(2)) << row.Nr.toStdString();
        EXPECT_EQ(vats.toString(2), row.VatTotal.toString(2)) << row.Nr.toStdString();
    }
    TRegister2011Text t;
    t.Title = QStringLiteral("czerwiec");
    t.Corrections = list;
    const QString text = ComposeRegister2011Text(t).join(u'\n');
    // Only the text after the corrections' heading is searched, so a rate heading from the
    // documents' part cannot satisfy the check.
    const QString section = text.section(QStringLiteral("KOREKTY FAKTUR VAT"), 1);
    for (const char* c : {"STAWKA 8%", "STAWKA 7%", "STAWKA 5%", "STAWKA zw"})
        EXPECT_TRUE(section.contains(QString::fromLatin1(c))) << c << "\n" << section.toStdString();
}

TEST_F(VatRegisterPrint, TheOlderRegisterPrintsItsTemplateAndRefusesFivePercentAsText)
{
    // The rate -1 is 22 % and -3 is 5 %. The template has room for both, but the text form refuses
    // a register with 5 %, so the second invoice is the one the refusal has to name.
    fs({"2034-05-02 10:00", QStringLiteral("FS/5/1"), {{-1, "100.00"}}});
    fs({"2034-05-03 10:00", QStringLiteral("FS/5/2"), {{-3, "10.00"}}});
    auto* w = open<TRaportRejestrVATForm>(QDate(2034, 5, 1), QDate(2034, 5, 31), rkInvoices, {});
    ASSERT_NE(w, nullptr);
    TMirtReports* reports = TMirtReports::Of(w);
    TRegisterRowsDataset docs(*w->GridDokumenty->Model), corr(*w->GridKorekty->Model);
    TRegisterPrint p = w->PrintOptions();
    p.WithAddress = true;
    reports->SetOutputMode(OutputMode::Preview);
    EXPECT_EQ(PrintRejestrVAT(*reports, p, docs, corr), 3);
    ASSERT_EQ(previews, 1);
    EXPECT_TRUE(dump.contains(QStringLiteral("Stawka 22%")));
    EXPECT_TRUE(item(QStringLiteral("FIRMAADRES_VAT")).contains(QStringLiteral("ul. Długa 5"))) << dump.toStdString();

    QTemporaryDir dir;
    DM->RAWPrinter->SetSpooler(std::make_unique<kel::rawprint::FileSpooler>(dir.filePath(QStringLiteral("raw.prn")),
                                                                            QStringLiteral("igla-plik")));
    auto* file = static_cast<kel::rawprint::FileSpooler*>(DM->RAWPrinter->CurrentSpooler());
    MirtValues.DIGLA = true;
    // Messages from the preview are dropped, so the single error counted below can only come from
    // the attempt to print as text.
    recorder().clear();
    reports->SetOutputMode(OutputMode::Print);
    EXPECT_EQ(PrintRejestrVAT(*reports, p, docs, corr), 3);
    // The refusal comes before anything is sent: the spooler has no job at all, not one that
    // breaks off at the 5 % row.
    EXPECT_TRUE(file->Jobs().empty());
    ASSERT_EQ(recorder().count(kel::ui::DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().text(), FivePercentRefusal(QStringLiteral("FS/5/2")));
}

} // namespace
