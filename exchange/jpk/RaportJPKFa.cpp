/*
 * Shows the invoices of a period and their lines on two tabs and writes both, with the company
 * header, as one JPK_FA document. Execute takes the user's choices, fills the period and currency
 * fields, freezes the choices in m_read and opens both grids. Saving then builds from the open
 * grids and m_read, not from the dialog's current values, so the header flags match the rows that
 * were read. The choices are loaded from settings when the window is shown and stored when it
 * closes.
 */
#include "exchange/jpk/RaportJPKFa.h"

#include "core/MirtSettings.h"
#include "exchange/jpk/RaportJPKFaParam.h"
#include "reports/base/ReportGrid.h"
#include "ui/LayoutBuilder.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// The invoice grid: every column of the function in its order, the main
// ones with a Polish description.
QVector<TReportColumn> invoiceColumns()
{
    // The captions serve the display only. The file's writer asks for values by field name through
    // GridRows, so a caption can change without touching the file, while a field name must match
    // its query column.
    auto text = [](const char* Field, const QString& Caption) { return TReportColumn{QString::fromLatin1(Field), Caption}; };
    auto amount = [](const char* Field, const QString& Caption, bool Sum) {
        return TReportColumn{QString::fromLatin1(Field), Caption, 2, Sum};
    };
    auto flag = [](const char* Field, const QString& Caption) {
        TReportColumn c{QString::fromLatin1(Field), Caption};
        // Set by name because the braces above fill just the field and the caption.
        c.CheckBox = true;
        return c;
    };
    QVector<TReportColumn> c = {
        text("p_1", QStringLiteral("P_1: Data wystawienia")),
        {QStringLiteral("p_2a"), QStringLiteral("P_2A: Numer faktury"), -1, false, QStringLiteral("dokumentów")},
        text("p_3a", QStringLiteral("P_3A: Nabywca")),
        text("p_3b", QStringLiteral("P_3B: Adres nabywcy")),
        text("p_3c", QStringLiteral("P_3C: Sprzedawca")),
        text("p_3d", QStringLiteral("P_3D: Adres sprzedawcy")),
        text("p_4a", QStringLiteral("P_4A Kod VATUE sprzedawcy")),
        text("p_4b", QStringLiteral("P_4B NIP/ VATUE Sprzedawcy")),
        text("p_5a", QStringLiteral("P_5A: Kod VATUE nabywcy")),
        text("p_5b", QStringLiteral("P_5B NIP/VATUE Napywcy")),
        text("p_6", QStringLiteral("P_6")),
        amount("p_13_1", QStringLiteral("P_13_1: Netto. 23%"), true),
        amount("p_14_1", QStringLiteral("P_14_1: Vat 23%"), true),
        amount("p_13_2", QStringLiteral("P_13_A: Netto 8%"), true),
        amount("p_14_2", QStringLiteral("P_14_2: Vat 8%"), true),
        amount("p_13_3", QStringLiteral("P_13_3: Netto 5%"), true),
        amount("p_14_3", QStringLiteral("P_14_3: Vat 5%"), true),
        amount("p_13_4", QStringLiteral("P_13_4"), true),
        amount("p_14_4", QStringLiteral("P_14_4"), true),
        amount("p_13_5", QStringLiteral("P_13_5"), true),
        amount("p_14_5", QStringLiteral("P_14_5"), true),
        amount("p_13_6", QStringLiteral("P_13_6: Netto 0%"), true),
        amount("p_13_7", QStringLiteral("P_13_7: Netto zw. "), true),
        amount("p_15", QStringLiteral("P_15: Wartość brutto"), true),
        flag("p_16", QStringLiteral("P_16 Metoda kasowa")),
        flag("p_17", QStringLiteral("P_17 Samofakturowanie")),
        flag("p_18", QStringLiteral("P_18 Odwrotne obciążenie")),
        flag("p_19", QStringLiteral("P_19 Sprzedaż zwolniona")),
        text("p_19a", QStringLiteral("P_19A")),
        text("p_19b", QStringLiteral("P_19B")),
        text("p_19c", QStringLiteral("P_19C")),
        flag("p_20", QStringLiteral("P_20")),
        text("p_20a", QStringLiteral("P_20A")),
        text("p_20b", QStringLiteral("P_20B")),
        flag("p_21", QStringLiteral("P_21")),
        text("p_21a", QStringLiteral("P_21A")),
        text("p_21b", QStringLiteral("P_21B")),
        text("p_21c", QStringLiteral("P_21C")),
        text("p_22a", QStringLiteral("P_22A")),
        text("p_22b", QStringLiteral("P_22B")),
        text("p_22c", QStringLiteral("P_22C")),
        flag("p_23", QStringLiteral("P_23")),
        flag("p_106e_2", QStringLiteral("P_106E_2")),
        flag("p_106e_3", QStringLiteral("P_106E_3")),
        text("p_106e_3a", QStringLiteral("P_106E_3A")),
        text("rodzajfaktury", QStringLiteral("RodzajFaktury")),
        text("przyczynakorekty", QStringLiteral("PrzyczynaKorekty")),
        text("nrfakorygowanej", QStringLiteral("NrFaKorygowanej")),
        text("okresfakorygowanej", QStringLiteral("OkresFaKorygowanej")),
        amount("zalzaplata", QStringLiteral("ZALZaplata"), true),
        amount("zalpodatek", QStringLiteral("ZALPodatek"), true),
        text("kurswaluty", QStringLiteral("Kurs waluty")),
        text("waluta", QStringLiteral("Wlauta")),
    };
    return c;
}

QVector<TReportColumn> lineColumns()
{
    return {
        {QStringLiteral("p_2b"), QStringLiteral("P_2B( Nr. dokumentu)")},
        {QStringLiteral("p_7"), QStringLiteral("P_7 (Nazwa towaru)")},
        {QStringLiteral("p_8a"), QStringLiteral("P_8A (j.m.)")},
        {QStringLiteral("p_8b"), QStringLiteral("P_8B (ilość)"), 3},
        {QStringLiteral("p_9a"), QStringLiteral("P_9A (Cena netto )"), 2},
        {QStringLiteral("p_9b"), QStringLiteral("P_9B (Cena brutto)"), 2},
        {QStringLiteral("p_10"), QStringLiteral("P_10(rabat)"), 2},
        {QStringLiteral("p_11"), QStringLiteral("P_11 (wartość netto)"), 2, true},
        {QStringLiteral("p_11a"), QStringLiteral("P_11A (wartość brutto)"), 2, true},
        {QStringLiteral("p_12"), QStringLiteral("P_12 (stawka VAT)")},
        {QStringLiteral("kurswaluty"), QStringLiteral("Kurs waluty")},
        {QStringLiteral("waluta"), QStringLiteral("Waluta")},
    };
}

} // namespace

TRaportJPKFaForm::TRaportJPKFaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TRaportJPKForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportJPKFaForm"));
    setWindowTitle(QStringLiteral("JPK FA"));
    FileName = QStringLiteral("RaportJPKFa.xml");
    // Takes effect because the base opens QPodmiot only in FormShow. The added column nipcyfry
    // holds what samecyfry returns for the company's nip.
    QPodmiot->setSql(QStringLiteral("select *, samecyfry( nip ) as nipcyfry from podmiot"));

    pnlHeader = new QWidget(ClientArea());
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    m_header.Layout().margins(8, 6, 8, 6).attachTo(pnlHeader);
    edtNazwa->setToolTip(QStringLiteral("Nazwa pełna podmiotu"));
    ClientArea()->layout()->addWidget(pnlHeader);

    pcJPKFa = new QTabWidget(ClientArea());
    pcJPKFa->setObjectName(QStringLiteral("pcJPKFa"));
    gridFA = AddGrid(pcJPKFa, QStringLiteral("gridFA"));
    gridFA->SetSql(JpkFaSql());
    gridFA->SetColumns(invoiceColumns());
    pcJPKFa->addTab(gridFA, QStringLiteral("Faktury"));
    gridPozycjeFA = AddGrid(pcJPKFa, QStringLiteral("gridPozycjeFA"));
    gridPozycjeFA->SetSql(JpkPozycjeFaSql());
    gridPozycjeFA->SetColumns(lineColumns());
    // The order of the two addTab calls matters: ActiveGrid takes index 1 to be the lines, and
    // FormShow selects index 0 for the invoices.
    pcJPKFa->addTab(gridPozycjeFA, QStringLiteral("Pozycje"));
    ClientArea()->layout()->addWidget(pcJPKFa);

    m_header.Require(RequiredFields());
}

TReportGrid* TRaportJPKFaForm::ActiveGrid() const
{
    // The null test covers a call made before the constructor has created the tabs. Every case
    // other than tab 1 falls back to gridFA.
    return pcJPKFa && pcJPKFa->currentIndex() == 1 ? gridPozycjeFA : gridFA;
}

void TRaportJPKFaForm::FormShow()
{
    // The base must run first: it opens QPodmiot, which FillCompany reads below.
    TRaportJPKForm::FormShow();
    // The second argument is what a window without stored settings starts with: all currencies,
    // both conversions on, invoices and corrections both included.
    Params.Wszystkie = ReadSettingBool(JpkFaSettingWszystkie, true);
    Params.WalutaID = ReadSettingInt(JpkFaSettingWalutaId, -1);
    Params.PLN = ReadSettingBool(JpkFaSettingPln, true);
    Params.VatPLN = ReadSettingBool(JpkFaSettingVatPln, true);
    Params.Faktura = ReadSettingBool(JpkFaSettingFaktura, true);
    Params.Korekta = ReadSettingBool(JpkFaSettingKorekta, true);
    m_header.FillCompany(*QPodmiot, false);
    // Read-only stops typing but not setText, so Execute can still fill the period and currency.
    for (QLineEdit* e : m_header.LineEdits())
        e->setReadOnly(true);
    pcJPKFa->setCurrentIndex(0);
}

void TRaportJPKFaForm::FormClose()
{
    TRaportJPKForm::FormClose();
    // The keys mirror those read in FormShow; a choice added to one place needs the other to
    // survive a restart. The dates are not among them.
    WriteSettingBool(JpkFaSettingWszystkie, Params.Wszystkie);
    WriteSettingInt(JpkFaSettingWalutaId, Params.WalutaID);
    WriteSettingBool(JpkFaSettingPln, Params.PLN);
    WriteSettingBool(JpkFaSettingVatPln, Params.VatPLN);
    WriteSettingBool(JpkFaSettingFaktura, Params.Faktura);
    WriteSettingBool(JpkFaSettingKorekta, Params.Korekta);
}

void TRaportJPKFaForm::Execute()
{
    // Leaving here on a refused dialog keeps the header fields, the file name, m_read and the rows
    // already shown in step with each other.
    if (!ShowRaportJPKFaParamForm(this, windowTitle(), DataOd, DataDo, Params))
        return;
    const QString od = DataOd.toString(QStringLiteral("yyyy-MM-dd"));
    const QString dd = DataDo.toString(QStringLiteral("yyyy-MM-dd"));
    edtDataOd->setText(od);
    edtDataDo->setText(dd);
    // The file names its currency by ISO code, which the dictionary may
    // keep as the currency's name beside a symbol such as "€". Documents
    // of one currency whose amounts and VAT are both converted are in PLN.
    // The proposed file name names the currency the header says.
    const QString currency = Params.Wszystkie || (Params.PLN && Params.VatPLN)
                                 ? QStringLiteral("PLN")
                                 : JpkFaCurrencyCode(QueryConnection(), Params.WalutaID, Params.Waluta);
    // One foreign currency with only PLN or only VatPLN set still takes the looked-up code; both
    // flags are needed for "PLN".
    edtWaluta->setText(currency);
    // With EUR and January 2024 this gives "JPK_FA EUR 2024-01-01 2024-01-31.xml".
    FileName = QStringLiteral("JPK_FA %1 %2 %3.xml").arg(currency, od, dd);
    // Must come before OpenQueries, as RunQueries binds its parameters from m_read.
    m_read = Params;
    OpenQueries();
}

void TRaportJPKFaForm::RunQueries()
{
    // Both grids are closed before either is opened. If the first Open throws, the second stays
    // closed instead of showing rows of an earlier period, and BuildAndSaveXML refuses to write
    // while a grid is closed.
    gridFA->Close();
    gridPozycjeFA->Close();
    // Both grids get the same dates and the same m_read, so the lines are selected by the choices
    // that selected the invoices. Only the last argument tells the two bindings apart.
    BindJpkFa([this](const QString& Name, const QVariant& Value) { gridFA->SetParam(Name, Value); }, DataOd, DataDo,
              m_read, true);
    BindJpkFa([this](const QString& Name, const QVariant& Value) { gridPozycjeFA->SetParam(Name, Value); }, DataOd,
              DataDo, m_read, false);
    gridFA->Open();
    gridPozycjeFA->Open();
}

void TRaportJPKFaForm::actZapiszXMLExecute()
{
    // An incomplete header ends the step here, before the grids are looked at or a file name is
    // asked for.
    if (RequiredFields().CheckControls())
        BuildXML();
}

void TRaportJPKFaForm::BuildXML()
{
    // The function runs inside this call, after the grids were found open, so capturing this is
    // enough. A KelException or DbError thrown while building is shown there and no save dialog
    // appears.
    BuildAndSaveXML(QStringLiteral("faktury nie zostały odczytane"), [this] {
        TJpkFaHeader h;
        m_header.ReadInto(h);
        // These three come from m_read because Params may have changed since the rows were read.
        h.Wszystkie = m_read.Wszystkie;
        h.PLN = m_read.PLN;
        h.VatPLN = m_read.VatPLN;
        return BuildJpkFa(h, GridRows(gridFA), GridRows(gridPozycjeFA));
    });
}
