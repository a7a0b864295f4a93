// The demo company closes its first month: on a new company database with
// the demo's data (its opening stock an internal receipt of the day
// before), one purchase received into the warehouse, one invoice and one
// receipt issued from it, and every tax file written from its window with
// the company block the demo filled in, each valid against the ministry's
// schema. The rows are rolled back.
#include "exchange/jpk/RaportJPKFa.h"
#include "exchange/jpk/RaportJPKFaParam.h"
#include "exchange/jpk/RaportJPKMag.h"
#include "exchange/jpk/RaportJPKMagParam.h"
#include "exchange/jpk/RaportJPKVat.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/exchange/jpk/JpkWindowFixture.h"
#include "tests/reports/base/ReportFixture.h"

#include "core/MirtSettings.h"
#include "exchange/xml/XmlBinding.h"
#include "platform/db/ScriptProcessor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDomElement>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace kel::test;

namespace {

class JpkDemoMonth : public JpkWindowFixture {
protected:
    void SetUp() override
    {
        if (!SetUpJpkWindow([] { return QDateTime::currentDateTime(); }))
            return;
        for (const QString& name : JpkVatFlagSettings)
            WriteSettingBool(name, true);
        QFile demo(QStringLiteral(KEL_DEMO_SQL));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        kel::db::ScriptProcessor script(&main());
        script.setScript(QString::fromUtf8(demo.readAll()));
        script.execute();

        // The month of the demo's opening stock: the documents follow it
        // the next day.
        opening = value(QStringLiteral("SELECT CAST(DATA AS date) FROM PZ WHERE UWAGI = 'Stan początkowy'")).toDate();
        ASSERT_TRUE(opening.isValid());
        const QDate day = opening.addDays(1);
        from = QDate(opening.year(), opening.month(), 1);
        to = QDate(day.year(), day.month(), day.daysInMonth());
        suffix = day.toString(QStringLiteral("/MM/yyyy"));
        warehouse = value(QStringLiteral("SELECT ID FROM MAGAZYN WHERE SYMBOL = 'MG'")).toInt();
        addMonth(day);
    }

    int id(const QString& Sql) { return value(Sql).toInt(); }
    int insert(const QString& Sql, const QVariantList& Params)
    {
        return value(Sql + QStringLiteral(" RETURNING ID"), Params).toInt();
    }

    // Twenty packets of coffee bought from the wholesaler and received;
    // an invoice to the shop on a transfer and a receipt at the counter,
    // each issued from the warehouse; each save's stock and cost layers
    // worked out as the program does.
    void addMonth(const QDate& Day)
    {
        const QString at = Day.toString(QStringLiteral("yyyy-MM-dd"));
        const int supplier = id(QStringLiteral("SELECT ID FROM FIRMA WHERE SYMBOL = 'HURT-POL'"));
        const int shop = id(QStringLiteral("SELECT ID FROM FIRMA WHERE SYMBOL = 'ZIELONY'"));
        const int retail = id(QStringLiteral("SELECT ID FROM FIRMA WHERE SYMBOL = 'DETAL'"));

        const int fz = insert(QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_UZYTKOWNIK, NR, NRORG, "
                                             "KURSWALUTY) VALUES (CAST(:D AS timestamp) + interval '9 hours', "
                                             "CAST(:D AS date), :F, -1, :N, 'PH/123', 1)"),
                              {at, supplier, QStringLiteral("1") + suffix});
        exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, X_VAT, X_JEDNOSTKAMIARY, ILOSC, CENANETTO) "
                            "SELECT :F, 1, ID, X_VAT, X_JEDNOSTKAMIARY, 20, CENA_ZAKUPU FROM TOWAR WHERE SYMBOL = 'KAWA-250'"),
             {fz});
        const int pz = insert(QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, X_FIRMA, TYP_PRZYJECIA, X_UZYTKOWNIK) "
                                             "VALUES (CAST(:D AS timestamp) + interval '9 hours', :N, :M, :F, 0, -1)"),
                              {at, QStringLiteral("2") + suffix, warehouse, supplier});
        exec(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, LP, X_TOWAR, X_JEDNOSTKAMIARY, ILOSC, CENANETTO) "
                            "SELECT :P, 1, ID, X_JEDNOSTKAMIARY, 20, CENA_ZAKUPU FROM TOWAR WHERE SYMBOL = 'KAWA-250'"),
             {pz});
        exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, fz});
        exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));

        sell(at, QStringLiteral("10 hours"), shop, false, {{"KAWA-250", 2}, {"KANAPKI", 1}});
        sell(at, QStringLiteral("11 hours"), retail, true, {{"HERB-100", 1}});
    }

    // A sales invoice (or receipt) of Lines at the goods' own prices and
    // rates, and its issue from the warehouse.
    void sell(const QString& Day, const QString& Hour, int Customer, bool Receipt,
              const std::vector<std::pair<const char*, int>>& Lines)
    {
        const int fs = insert(QStringLiteral("INSERT INTO FS (DATA, DATASPRZEDAZY, NR, B_FS, B_PF, B_PROFORMA, X_FIRMA, "
                                             "X_UZYTKOWNIK) VALUES (CAST(:D AS timestamp) + CAST(:H AS interval), "
                                             "CAST(:D AS date), :N, :FS, :PF, false, :K, -1)"),
                              {Day, Hour, QStringLiteral("1") + suffix, !Receipt, Receipt, Customer});
        const int wz = insert(QStringLiteral("INSERT INTO WZ (DATA, NR, X_MAGAZYN, X_FIRMA, TYP_WYDANIA, X_UZYTKOWNIK) "
                                             "VALUES (CAST(:D AS timestamp) + CAST(:H AS interval), :N, :M, :K, 0, -1)"),
                              {Day, Hour, QString::number(++issues) + suffix, warehouse, Customer});
        int lp = 0;
        for (const auto& [symbol, qty] : Lines) {
            ++lp;
            const int line = insert(
                QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, X_JEDNOSTKAMIARY, ILOSC, CENANETTO, "
                               "X_MAGAZYN) SELECT :F, :L, ID, X_VAT, X_JEDNOSTKAMIARY, :I, CENA, :M FROM TOWAR "
                               "WHERE SYMBOL = :S"),
                {fs, lp, qty, warehouse, QString::fromLatin1(symbol)});
            exec(QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, X_JEDNOSTKAMIARY, ILOSC, CENANETTO, "
                                "X_FS_X_POZYCJA) SELECT :W, :L, X_TOWAR, X_JEDNOSTKAMIARY, ILOSC, CENANETTO, ID "
                                "FROM FS_X_POZYCJA WHERE ID = :P"),
                 {wz, lp, line});
        }
        exec(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
        exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    }

    // Runs the window's report for the month with Prepare applied to its
    // dialog, saves the file and hands back its bytes; nothing is said.
    QByteArray runAndSave(TRaportJPKForm& F, const QString& Name, DialogAnswerer::Prepare Prepare = {})
    {
        dialogs.next(true, [this, Prepare](TReportParamDialog& d) {
            choosePeriod(d, from, to);
            if (Prepare)
                Prepare(d);
        });
        F.actWykonaj->trigger();
        EXPECT_FALSE(dialogs.pending());
        const QByteArray bytes = saveTo(F, dir.filePath(Name));
        EXPECT_EQ(recorder().count(), 0u) << (recorder().count() ? recorder().last().text().toStdString() : "");
        recorder().clear();
        return bytes;
    }

    QDate opening, from, to;
    QString suffix;  // "/MM/yyyy" of the month's documents
    int warehouse = 0;
    int issues = 0;
    QTemporaryDir dir;
};

// The texts of the elements at Path below the root (local names), in file
// order.
QStringList texts(const QByteArray& File, const QStringList& Path)
{
    const QDomDocument dom = kel::xml::XmlDocument::Parse(File).Dom();
    QList<QDomElement> level{dom.documentElement()};
    for (const QString& name : Path) {
        QList<QDomElement> next;
        for (const QDomElement& e : level)
            next << ChildElements(e, name);
        level = next;
    }
    QStringList out;
    for (const QDomElement& e : level)
        out << e.text();
    return out;
}

} // namespace

TEST_F(JpkDemoMonth, WritesEveryTaxFileOfItsFirstMonth)
{
    const QString fv = QStringLiteral("FV 1") + suffix, paragon = QStringLiteral("PARAGON 1") + suffix;

    TRaportJPKVat3Form& vat3 = shownWindow<TRaportJPKVat3Form>();
    const QByteArray v3 = runAndSave(vat3, QStringLiteral("vat3.xml"));
    vat3.close();
    EXPECT_EQ(JpkSchemaErrors(v3, JpkSchema::Vat3), QString());
    EXPECT_EQ(texts(v3, {"SprzedazWiersz", "DowodSprzedazy"}), QStringList({fv, paragon}));
    EXPECT_EQ(texts(v3, {"SprzedazWiersz", "AdresKontrahenta"}),
              QStringList({"ul. Zielona 5 00-950 Warszawa", "ul. Przykładowa 1/2 00-001 Warszawa"}));
    EXPECT_EQ(texts(v3, {"ZakupWiersz", "DowodZakupu"}), QStringList({"PH/123"}));

    TRaportJPKVatForm& vat2 = shownWindow<TRaportJPKVatForm>();
    const QByteArray v2 = runAndSave(vat2, QStringLiteral("vat2.xml"));
    vat2.close();
    EXPECT_EQ(JpkSchemaErrors(v2, JpkSchema::Vat2), QString());
    EXPECT_EQ(texts(v2, {"SprzedazWiersz", "DowodSprzedazy"}), QStringList({fv, paragon}));
    EXPECT_EQ(texts(v2, {"ZakupWiersz", "DowodZakupu"}), QStringList({"PH/123"}));
    EXPECT_EQ(texts(v2, {"Naglowek", "KodUrzedu"}), QStringList({"1435"}));
    EXPECT_EQ(texts(v2, {"Podmiot1", "AdresPodmiotu", "Ulica"}), QStringList({"Przykładowa"}));

    TRaportJPKFaForm& fa = shownWindow<TRaportJPKFaForm>();
    const QByteArray f1 = runAndSave(fa, QStringLiteral("fa.xml"), [](TReportParamDialog& d) {
        auto* p = qobject_cast<TRaportJPKFaParamForm*>(&d);
        ASSERT_NE(p, nullptr);
        p->rbWszystkie->setChecked(true);
        for (QCheckBox* b : {p->chkPLN, p->chkVatPLN, p->chkFaktura, p->chkKorekta})
            b->setChecked(true);
    });
    fa.close();
    EXPECT_EQ(JpkSchemaErrors(f1, JpkSchema::Fa1), QString());
    // The receipt is no invoice.
    EXPECT_EQ(texts(f1, {"FakturaCtrl", "LiczbaFaktur"}), QStringList({"1"}));

    TRaportJPKMagForm& mag = shownWindow<TRaportJPKMagForm>();
    const QByteArray m1 = runAndSave(mag, QStringLiteral("mag.xml"), [this](TReportParamDialog& d) {
        auto* p = qobject_cast<TRaportJPKMagParamForm*>(&d);
        ASSERT_NE(p, nullptr);
        p->cmbMagazyn->setCurrentIndex(p->cmbMagazyn->findData(warehouse));
    });
    mag.close();
    EXPECT_EQ(JpkSchemaErrors(m1, JpkSchema::Mag1), QString());
    // The opening stock among the receipts, from the company itself.
    EXPECT_EQ(texts(m1, {"PZ", "PZWartosc", "Dostawca"}),
              QStringList({"Kel Demo Sp. z o.o.", "Pol-Hurt"}));
    EXPECT_EQ(texts(m1, {"WZ", "WZWartosc", "OdbiorcaWZ"}),
              QStringList({"Zielony Sklep", "Klient detaliczny"}));
}
