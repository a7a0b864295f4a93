/*
 * Shows a period's warehouse documents of four kinds on eight grid pages and writes them as the
 * warehouse file. The constructor gives each grid its SQL and columns; Execute asks for the period
 * and warehouse, fills the header and starts the reading, in which RunQueries hands the same three
 * parameters to all grids. BuildXML then works from the grids and the header edits. The
 * constructor's array, Grids(), the tabs and the numeric values of the sections must keep one
 * common order, documents before lines, because grids are found by index.
 */
#include "exchange/jpk/RaportJPKMag.h"

#include "exchange/jpk/RaportJPKMagParam.h"
#include "reports/base/ReportGrid.h"
#include "ui/LayoutBuilder.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Leaves the places and the sum at the column's defaults; dates go through here as well as names.
TReportColumn textColumn(const char* Field, const QString& Caption)
{
    return TReportColumn{QString::fromLatin1(Field), Caption};
}

// Two decimal places. Sum stays off for unit prices, whose total would mean nothing, and is
// switched on for values.
TReportColumn amountColumn(const char* Field, const QString& Caption, bool Sum = false)
{
    return TReportColumn{QString::fromLatin1(Field), Caption, 2, Sum};
}

// The number column of a documents' page, counting them in the footer.
TReportColumn numberColumn(const char* Field)
{
    return TReportColumn{QString::fromLatin1(Field), QStringLiteral("Numer"), -1, false, QStringLiteral("dokumentów")};
}

// A lines' page: its quantity summed with three places.
TReportColumn quantityColumn(const char* Field, const QString& Caption)
{
    return TReportColumn{QString::fromLatin1(Field), Caption, 3, true};
}

// Gives a page's columns from left to right. Each field must be a column of the SQL the
// constructor sets on the same grid: JpkMagLinesSql with Lines, JpkMagDocumentsSql without. MM
// differs from the other sections: neither of its pages has a warehouse column, and its lines show
// the code of the goods without the name.
QVector<TReportColumn> columnsOf(TJpkMagSection Section, bool Lines)
{
    const QString magazyn = QStringLiteral("Magazyn");
    switch (Section) {
    case TJpkMagSection::PZ:
        if (Lines)
            return {textColumn("numer2pz", QStringLiteral("Numer ")), textColumn("kodtowarupz", QStringLiteral("Kod towaru")),
                    textColumn("nazwatowarupz", QStringLiteral("Nazwa towaru")),
                    quantityColumn("iloscprzyjetapz", QStringLiteral("Ilość ")),
                    textColumn("jednostkamiarypz", QStringLiteral("j.m.")), amountColumn("cenajednpz", QStringLiteral("Cena")),
                    amountColumn("wartoscpozycjipz", QStringLiteral("Wartość"), true), textColumn("magazyn_nazwa", magazyn)};
        return {numberColumn("numerpz"), textColumn("datapz", QStringLiteral("Data")),
                amountColumn("wartoscpz", QStringLiteral("Wartość"), true),
                textColumn("dataotrzymaniapz", QStringLiteral("Data otrzymania")),
                textColumn("dostawca", QStringLiteral("Dostawca")), textColumn("numerfapz", QStringLiteral("Numer Faktury")),
                textColumn("datafapz", QStringLiteral("Data faktury")), textColumn("magazyn_nazwa", magazyn)};
    case TJpkMagSection::WZ:
        if (Lines)
            return {textColumn("numer2wz", QStringLiteral("Numer")), textColumn("kodtowaruwz", QStringLiteral("Kod towaru")),
                    textColumn("nazwatowaruwz", QStringLiteral("Nazwa towaru")),
                    quantityColumn("iloscwydanawz", QStringLiteral("Ilośc wydana")),
                    textColumn("jednostkamiarywz", QStringLiteral("j.m.")), amountColumn("cenajednwz", QStringLiteral("Cena")),
                    amountColumn("wartoscpozycjiwz", QStringLiteral("Wartość"), true), textColumn("magazyn_nazwa", magazyn)};
        return {numberColumn("numerwz"), textColumn("datawz", QStringLiteral("Data")),
                amountColumn("wartoscwz", QStringLiteral("Wartość"), true),
                textColumn("datawydaniawz", QStringLiteral("Data wydania")),
                textColumn("odbiorcawz", QStringLiteral("Odbiorca")), textColumn("numerfawz", QStringLiteral("Numer faktury")),
                textColumn("datafawz", QStringLiteral("Data faktury")), textColumn("magazyn_nazwa", magazyn)};
    case TJpkMagSection::RW:
        if (Lines)
            return {textColumn("numer2rw", QStringLiteral("Numer")), textColumn("kodtowarurw", QStringLiteral("Kod towaru")),
                    textColumn("nazwatowarurw", QStringLiteral("Nazwa towaru")),
                    quantityColumn("iloscwydanarw", QStringLiteral("Ilość")),
                    textColumn("jednostkamiaryrw", QStringLiteral("j.m.")), amountColumn("cenajednrw", QStringLiteral("Cena")),
                    amountColumn("wartoscpozycjirw", QStringLiteral("Wartość"), true), textColumn("magazyn_nazwa", magazyn)};
        return {numberColumn("numerrw"), textColumn("datarw", QStringLiteral("Data")),
                amountColumn("wartoscrw", QStringLiteral("Wartość"), true),
                textColumn("datawydaniarw", QStringLiteral("Data wydania")), textColumn("skadrw", QStringLiteral("Skąd")),
                textColumn("dokadrw", QStringLiteral("Dokąd")), textColumn("magazyn_nazwa", magazyn)};
    case TJpkMagSection::MM:
        if (Lines)
            return {textColumn("numer2mm", QStringLiteral("Numer")), textColumn("kodtowarumm", QStringLiteral("Kod towaru")),
                    quantityColumn("iloscwydanamm", QStringLiteral("Ilość")),
                    textColumn("jednostkamiarymm", QStringLiteral("j.m.")), amountColumn("cenajednmm", QStringLiteral("Cena")),
                    amountColumn("wartoscpozycjimm", QStringLiteral("Wartość"), true)};
        return {numberColumn("numermm"), textColumn("datamm", QStringLiteral("Data")),
                amountColumn("wartoscmm", QStringLiteral("Wartość"), true),
                textColumn("datawydaniamm", QStringLiteral("Data wydania")), textColumn("skadmm", QStringLiteral("Skąd")),
                textColumn("dokadmm", QStringLiteral("Dokąd"))};
    }
    // Reached only by a value outside the four sections, which then gets no columns.
    return {};
}

// The warehouse's name as a part of a file name: a separator in it would
// make the proposal a path into another folder.
QString fileNamePart(const QString& Name)
{
    // Works on a copy and replaces one character by one, so the length stays: "A/B\C" becomes
    // "A_B_C". Control characters are replaced as well.
    QString part = Name;
    for (QChar& c : part)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return part;
}

} // namespace

TRaportJPKMagForm::TRaportJPKMagForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TRaportJPKForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportJPKMagForm"));
    setWindowTitle(QStringLiteral("JPK MAG"));
    FileName = QStringLiteral("RaportJPKMag.xml");
    QPodmiot->setSql(QStringLiteral("select *, samecyfry( nip ) as nipcyfry from podmiot"));

    pnlHeader = new QWidget(ClientArea());
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    using namespace kel::layout;
    m_header.Layout({"Magazyn:", Span(3, KEL_FIELD(edtMagazyn))}).margins(8, 6, 8, 6).attachTo(pnlHeader);
    // The hints of the two captions that shorten their field's name.
    for (QLabel* l : pnlHeader->findChildren<QLabel*>()) {
        // A label is recognised by the edit it is buddy to, so this must follow the layout. Before
        // it the edits are still null, and a label without a buddy would match them.
        if (l->buddy() == edtNazwa)
            l->setToolTip(QStringLiteral("Nazwa pełna podmiotu"));
        else if (l->buddy() == edtKodUrzeduSkarbowego)
            l->setToolTip(QStringLiteral("Kod urzędu skarbowego"));
    }
    ClientArea()->layout()->addWidget(pnlHeader);

    pcJPK = new QTabWidget(ClientArea());
    pcJPK->setObjectName(QStringLiteral("pcJPK"));
    // Holds the addresses of the members, still null here, so that the loop can create each grid
    // and store it in its own member. The pairs stand in the order of the sections.
    TReportGrid** grids[] = {&gridPZ, &gridPozycjePZ, &gridWZ, &gridPozycjeWZ,
                             &gridRW, &gridPozycjeRW, &gridMM, &gridPozycjeMM};
    for (const TJpkMagSection s : JpkMagSections) {
        const QString name = JpkMagSectionName(s);
        for (const bool lines : {false, true}) {
            // The section's value picks the pair and the lines flag the half: value 1 with lines
            // gives 1 * 2 + 1 = 3, gridPozycjeWZ. A fifth section would run past the array unless
            // its two grids were added above.
            TReportGrid*& grid = *grids[size_t(s) * 2 + (lines ? 1 : 0)];
            grid = AddGrid(pcJPK, (lines ? QStringLiteral("gridPozycje") : QStringLiteral("grid")) + name);
            grid->SetSql(lines ? JpkMagLinesSql(s) : JpkMagDocumentsSql(s));
            grid->SetColumns(columnsOf(s, lines));
            // Tabs are added in the order the grids are created; ActiveGrid depends on this when
            // it uses the tab's index for Grids().
            pcJPK->addTab(grid, lines ? QStringLiteral("Pozycje ") + name : name);
        }
    }
    ClientArea()->layout()->addWidget(pcJPK);

    // Adds the warehouse to the fields actZapiszXMLExecute has checked before writing. A run over
    // all warehouses passes too, since the edit then holds the name "-wszystkie-".
    m_header.Require(RequiredFields(), {{QStringLiteral("Magazyn"), edtMagazyn}});

    // Only the REGON may be typed for the file.
    for (QLineEdit* e : m_header.LineEdits())
        e->setReadOnly(e != edtRegon);
    // Locked on its own, as it is not among the edits m_header is constructed with.
    edtMagazyn->setReadOnly(true);
}

// Needs Grids() in creation order, two to a section: value 2 gives index 4, gridRW. The index must
// exist for at(), so this is usable only once the constructor has made the grids.
TReportGrid* TRaportJPKMagForm::documentsGrid(TJpkMagSection Section) const
{
    return Grids().at(int(Section) * 2);
}

// The neighbour after the documents' grid: value 2 gives index 5, gridPozycjeRW.
TReportGrid* TRaportJPKMagForm::linesGrid(TJpkMagSection Section) const
{
    return Grids().at(int(Section) * 2 + 1);
}

TReportGrid* TRaportJPKMagForm::ActiveGrid() const
{
    // Without tabs, or with none current (-1), the first page counts. An index outside the list
    // gives gridPZ, which is itself null until the constructor has created it.
    const int page = pcJPK ? pcJPK->currentIndex() : 0;
    return Grids().value(page >= 0 ? page : 0, gridPZ);
}

void TRaportJPKMagForm::FormShow()
{
    TRaportJPKForm::FormShow();
    m_header.FillCompany(*QPodmiot, true);
    // Each showing starts on the PZ documents, whichever page was open before.
    pcJPK->setCurrentIndex(0);
}

void TRaportJPKMagForm::Execute()
{
    WarehouseName.clear();
    QString symbol;
    // The call writes to the variables passed to it even when it returns false. The header edits,
    // FileName and m_read change only past this point, so Cancel leaves them as the last confirmed
    // run set them.
    if (!ShowRaportJPKMagParamForm(this, windowTitle(), DataOd, DataDo, WarehouseId, WarehouseName, symbol))
        return;
    const QString od = DataOd.toString(QStringLiteral("yyyy-MM-dd"));
    const QString dd = DataDo.toString(QStringLiteral("yyyy-MM-dd"));
    // arg() with three strings fills all places in one pass, so a "%2" inside a warehouse's name
    // stays as it is. For a warehouse "A/B" the file name begins with "JPK_MAG A_B".
    FileName = QStringLiteral("JPK_MAG %1 %2 %3.xml").arg(fileNamePart(WarehouseName), od, dd);
    edtDataOd->setText(od);
    edtDataDo->setText(dd);
    edtMagazyn->setText(WarehouseName);
    // Must be set before the queries are opened, because RunQueries takes the warehouse from here.
    m_read = WarehouseId;
    OpenQueries();
}

void TRaportJPKMagForm::RunQueries()
{
    // All grids are closed before the first is opened again, so a failure midway does not leave
    // pages of an earlier run beside new ones.
    for (TReportGrid* g : Grids())
        g->Close();
    for (const TJpkMagSection s : JpkMagSections)
        for (TReportGrid* g : {documentsGrid(s), linesGrid(s)}) {
            g->SetParam(QStringLiteral("OD"), DataOd);
            g->SetParam(QStringLiteral("DO"), DataDo);
            // For all warehouses this is 0, which the SQL has to understand as no restriction.
            g->SetParam(QStringLiteral("MAGAZYN"), m_read);
            g->Open();
        }
}

void TRaportJPKMagForm::actZapiszXMLExecute()
{
    // The required fields are checked here and not in BuildXML, so a direct call of BuildXML goes
    // without this check.
    if (RequiredFields().CheckControls())
        BuildXML();
}

void TRaportJPKMagForm::BuildXML()
{
    // The lambda collects header and rows and returns the built document; BuildAndSaveXML runs it
    // and does the saving.
    BuildAndSaveXML(QStringLiteral("dokumenty magazynowe nie zostały odczytane"), [this] {
        TJpkMagHeader h;
        m_header.ReadInto(h);
        h.Magazyn = edtMagazyn->text();
        TJpkMagRows rows;
        // In each pair the documents come first and the lines second, stored under the section's
        // own value.
        for (const TJpkMagSection s : JpkMagSections)
            rows.Sections[size_t(s)] = {GridRows(documentsGrid(s)), GridRows(linesGrid(s))};
        return BuildJpkMag(h, rows);
    });
}
