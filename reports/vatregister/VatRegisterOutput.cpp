/*
 * Prints the VAT register in two shapes, each as a report and as plain text. The newer report has
 * its table built in code, because its columns depend on the rates in use: a list of column
 * descriptions is made first, and each then yields a header, a cell and, for amounts, two sums.
 * The older report keeps its template's table and only adjusts a few memos. Both hand an output
 * request with callbacks to RunOutput, and the text callback takes its title from the current
 * report. The rows stay the caller's and must outlive the printing.
 */
#include "reports/vatregister/VatRegisterOutput.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtUtils.h"
#include "platform/db/QueryModel.h"
#include "platform/report/ReportTemplate.h"
#include "reports/output/MirtReports.h"
#include "reports/rawtext/RawTextLayout.h"
#include "reports/vatregister/VatRegisterText.h"
#include "ui/MirtDialog.h"

#include <memory>

using namespace kel::report;

namespace kel::vatregister {

// ---- the grid's rows

namespace {

// Amounts are known by field name alone, in either case: "wartosc" exactly, "netto" and "vat" as
// beginnings, so that the columns of the single rates count too. A new text field whose name
// begins with "vat" would be taken for an amount.
bool isAmountField(const QString& Name)
{
    const QString n = Name.toLower();
    return n == QLatin1String("wartosc") || n.startsWith(QLatin1String("netto")) || n.startsWith(QLatin1String("vat"));
}

} // namespace

TRegisterRowsDataset::TRegisterRowsDataset(kel::db::QueryModel& Model)
    : m_model(&Model)
{
    // The flags are worked out once, by column position, so the model must have its final columns
    // before this object is made.
    for (int c = 0; c < Model.columnCount(); ++c)
        m_amount.append(isAmountField(Model.fieldName(c)));
}

int TRegisterRowsDataset::rowCount() const { return m_model->rowCount(); }
int TRegisterRowsDataset::fieldCount() const { return m_model->columnCount(); }
QString TRegisterRowsDataset::fieldName(int Field) const { return m_model->fieldName(Field); }

QVariant TRegisterRowsDataset::value(int Row, int Field) const
{
    const QVariant v = m_model->value(Row, Field);
    // Nulls and fields that are not amounts skip the parsing, so a document number made only of
    // digits stays text.
    if (!m_amount.value(Field) || v.isNull() || !v.isValid())
        return NormalizeValue(v);
    // Numeric columns reach the grid as the server's exact text.
    if (v.typeId() == QMetaType::QString)
        if (const auto d = kel::Decimal::parse(v.toString()))
            return QVariant::fromValue(*d);
    return NormalizeValue(v);
}

void TRegisterRowsDataset::begin()
{
    // rowCount() gives what the model holds, so the rest is fetched before the report walks the
    // rows; otherwise a partly read grid could print a short register with short sums.
    if (!m_model->complete())
        m_model->readAll();
}

// ---- names and titles

QString GetRejestrVATTemplate() { return QStringLiteral("RejestrVAT.fr3"); }
QString GetRejestrVAT2011Template() { return QStringLiteral("RejestrVAT2011.fr3"); }
QString RegisterOutputName() { return QStringLiteral("Rejestr VAT"); }

// The period comes first; the newer register adds the profile after it, as in " [ Profil
// działalności: < wszystkie >]" when no single profile was chosen.
QString RegisterPrintTitle(const TRegisterPrint& Print, bool WithProfileName)
{
    QString t = PeriodCaption(Print.WholePeriod, Print.From, Print.To);
    if (WithProfileName)
        t += QStringLiteral(" [ Profil działalności: ") + Print.ProfileName + QLatin1Char(']');
    return t;
}

namespace {

// Gives an empty text when there is no data module or no connection, so a printout can still be
// composed without the company's data.
QString companyText()
{
    QString t;
    if (DM && DM->MirtConnection)
        GetCompanyData(*DM, *DM->MirtConnection, t);
    return t;
}

// A dataset the caller keeps: the report only points at it.
std::shared_ptr<Dataset> borrowed(Dataset* Rows)
{
    // The empty deleter leaves the dataset alone when the last shared pointer goes. Without it the
    // report would delete an object its caller still uses.
    return std::shared_ptr<Dataset>(Rows, [](Dataset*) {});
}

// The settings both registers share. The caller still has to add Fill and RawText, which differ
// between them.
TOutputRequest registerRequest(const QString& Kind, const QString& Template, const TRegisterPrint& Print)
{
    TOutputRequest rq;
    rq.Kind = Kind;
    rq.TemplateName = Template;
    rq.DatePage.clear();
    rq.LogoPictures.clear();
    rq.HasMail = false;
    rq.Copies = Print.Copies;
    rq.Right = ::Right::AccountingRegisters;
    rq.Group = QStringLiteral("Zestawienia");
    // A register has no number of its own, so the report passed in is ignored and the fixed name
    // is returned.
    rq.Number = [](Report&) { return RegisterOutputName(); };
    return rq;
}

// Reads back the variable that Fill set, so the text printout carries the same title as the
// report.
QString titleOf(Report& R) { return ValueText(R.variable(QStringLiteral("Title"))); }

} // namespace

// ---- the newer register's table

namespace {

// The height of one printed line in mm. The table's 7 point type is about 2.5 mm high, so a line
// fits with some room.
constexpr double LineMm = 3.6;
// Column widths are given in cm below and multiplied by this, since the geometry is in mm.
constexpr double Cm = 10.0;
// "Podsumowanie strony:" and the sum caption at the left edge.
constexpr double CaptionWidth = 80.0;
// A4 and A3 landscape between margins of 10 mm.
constexpr double A4LandscapeRoom = 277.0;
constexpr double A3LandscapeRoom = 400.0;

const QColor& white()
{
    static const QColor c(255, 255, 255);
    return c;
}

const QColor& sumGrey()
{
    static const QColor c = [] {
        QColor out;
        // 15790320 is 240 * 65536 + 240 * 256 + 240, a light grey. Its three parts are equal, so
        // the order of red and blue does not matter.
        ParseColor(QStringLiteral("15790320"), out);
        return out;
    }();
    return c;
}

Font registerFont(bool Bold)
{
    Font f;
    f.family = QStringLiteral("Arial");
    f.size = 7;
    f.bold = Bold;
    return f;
}

// Groups the thousands and keeps two decimals; the cells and both sums share it, so they line up.
DisplayFormat amountFormat() { return DisplayFormat::number(QStringLiteral(",#0.00")); }

// One column of the built table.
struct TTableColumn {
    QString Key;          // memo names: band + "_" + key
    QString Caption;      // header (literal)
    QString Group;        // the rate header over it (literal), empty for none
    // Set on the first column of a rate only, so the rate's caption is drawn once over its
    // columns.
    bool GroupStart = false;
    // In mm, and it must equal the summed widths of the rate's columns, or the caption would not
    // cover them exactly.
    double GroupWidth = 0;
    double Width = 0;     // mm
    QString Cell;         // template text of the cell
    bool Amount = false;  // right-aligned, formatted, summed
    bool Date = false;
    StretchMode Stretch = StretchMode::Max;
    QString SumField;     // the dataset field summed
};

// One pass of the table: its page, bands, dataset and rates.
struct TPass {
    QString Page;
    QString ColumnHeader;
    QString MasterData;
    QString Footer;
    QString PageFooter;
    QString Dataset;
    bool Corrections = false;
};

// Gives the report's way of naming a field, for example frRejestr2011."netto".
QString field(const QString& Dataset, const QString& Name)
{
    return Dataset + QStringLiteral(".\"") + Name + QLatin1Char('"');
}

// A line of the document cell, only when its field holds something.
QString extraLine(const QString& Dataset, const QString& Name, const QString& Prefix)
{
    const QString f = field(Dataset, Name);
    // For "nrpar" with the prefix "Par: " the cell gets a line break, the prefix and the number,
    // or nothing at all when the field is empty, so no blank line is left. The prefix lands
    // between single quotes and must not contain one.
    return QStringLiteral("[IIF(%1 <> '', #13#10'%2' + %1, '')]").arg(f, Prefix);
}

struct TExtraLine {
    QString Caption;
    QString Field;
    QString Prefix;
};

// The one source for the optional lines of the document cell: tableColumns takes both the caption
// lines and the cell lines from it in the same order, and buildPass takes the header's height from
// their number.
QVector<TExtraLine> extraLines(const TRegisterPrint& Print, bool Corrections)
{
    QVector<TExtraLine> out;
    // Corrections get neither the receipt nor the printer number, whatever the kind.
    if (!Corrections) {
        if (Print.Kind == rkSalesAndReceipts || Print.Kind == rkInvoices)
            out.append({QStringLiteral("Nr paragonu"), QStringLiteral("nrpar"), QStringLiteral("Par: ")});
        if (Print.Kind != rkPurchases)
            out.append({QStringLiteral("Nr drukarki"), QStringLiteral("nrdf"), QStringLiteral("Druk: ")});
    }
    if (Print.WithPaymentForm)
        out.append({QStringLiteral("Forma płatności"), QStringLiteral("formaplatnosci_nazwa"), QString()});
    if (Print.WithProfile)
        out.append({QStringLiteral("Profil"), QStringLiteral("profil_nazwa"), QStringLiteral("Profil: ")});
    return out;
}

// Describes the table from left to right without touching the report. The columns other than the
// rates take 200 mm, a rate with VAT adds 30 mm and a zero rate 15 mm. The order here is the order
// on paper.
QVector<TTableColumn> tableColumns(const TRegisterPrint& Print, const TPass& Pass, const TRegisterRates& Rates,
                                   const QVector<TExtraLine>& Extra)
{
    const QString& ds = Pass.Dataset;
    const auto plain = [&](const QString& Name) { return QLatin1Char('[') + field(ds, Name) + QLatin1Char(']'); };
    QVector<TTableColumn> cols;
    const auto add = [&](const QString& Key, const QString& Caption, double WidthCm, const QString& Cell) -> TTableColumn& {
        TTableColumn c;
        c.Key = Key;
        c.Caption = Caption;
        c.Width = WidthCm * Cm;
        c.Cell = Cell;
        cols.append(c);
        // The reference points into the vector and is good only until the next column is added, as
        // the vector may then move its contents. The same holds for the pointer that amount
        // returns.
        return cols.last();
    };
    const auto amount = [&](const QString& Key, const QString& Caption, double WidthCm, const QString& Field) {
        TTableColumn& c = add(Key, Caption, WidthCm, plain(Field));
        c.Amount = true;
        c.SumField = Field;
        return &c;
    };

    add(QStringLiteral("lp"), QStringLiteral("LP"), 0.5, plain(QStringLiteral("lp")));
    QString party = plain(Print.FullName ? QStringLiteral("firma_pelna_nazwa") : QStringLiteral("firma"));
    if (Print.WithAddress)
        party += extraLine(ds, QStringLiteral("adres"), QString());
    // The name and the address can take several lines, so this cell grows; buildPass then draws
    // its frame separately.
    add(QStringLiteral("kontrahent"), QStringLiteral("Kontrahent"), 4.5, party).Stretch = StretchMode::Grow;
    add(QStringLiteral("data"), QStringLiteral("Data"), 1.5, plain(QStringLiteral("data"))).Date = true;
    add(QStringLiteral("datasprzedazy"), QStringLiteral("Data sprzedaży"), 1.5, plain(QStringLiteral("datasprzedazy")))
        .Date = true;
    add(QStringLiteral("terminplatnosci"), QStringLiteral("Termin płatności"), 1.5,
        plain(QStringLiteral("terminplatnosci")))
        .Date = true;
    add(QStringLiteral("nip"), QStringLiteral("NIP"), 3, plain(QStringLiteral("nip")));
    QString docCaption = QStringLiteral("Dokument");
    QString docCell = plain(QStringLiteral("nr"));
    for (const TExtraLine& e : Extra) {
        docCaption += QStringLiteral("\n") + e.Caption;
        docCell += extraLine(ds, e.Field, e.Prefix);
    }
    add(QStringLiteral("dokument"), docCaption, 3, docCell).Stretch = StretchMode::Grow;
    amount(QStringLiteral("wartosc"), QStringLiteral("Wartość brutto całkowita"), 1.5, QStringLiteral("wartosc"));
    amount(QStringLiteral("netto"), QStringLiteral("Wartość netto całkowita"), 1.5, QStringLiteral("netto"));
    // The rate fields are named through NetField and VatField, so the dataset must offer fields
    // under just these names for each rate listed.
    for (const TRegisterRate& r : Rates) {
        const QString group = QStringLiteral("Stawka ") + r.Caption;
        TTableColumn* net = amount(NetField(r.Name), QStringLiteral("netto"), 1.5, NetField(r.Name));
        // The group is filled in through net before the VAT column is added below, since that call
        // may leave the pointer dangling.
        net->Group = group;
        net->GroupStart = true;
        // A zero rate has a net column only, so its caption spans 15 mm; other rates have net and
        // VAT, 15 + 15 = 30 mm.
        net->GroupWidth = r.IsZero() ? 15 : 30;
        if (!r.IsZero())
            amount(VatField(r.Name), QStringLiteral("VAT"), 1.5, VatField(r.Name))->Group = group;
    }
    amount(QStringLiteral("vat"), QStringLiteral("Podatek należny"), 1.5, QStringLiteral("vat"));
    return cols;
}

QString memoName(const QString& Band, const QString& Key) { return Band + QLatin1Char('_') + Key; }

// The paper the table fits across: A4 landscape, else A3 landscape, else
// a landscape sheet as wide as the table.
void fitPaper(Page* P, double TableWidth)
{
    if (!P)
        return;
    // The rooms above assume 20 mm of margins in all, so the page's real margins are set against
    // that: with 15 mm on each side A4 offers 277 + 20 - 30 = 267 mm.
    const QMarginsF m = P->margins();
    const double margins = m.left() + m.right();
    // With 10 mm margins, two rates with VAT and a zero rate make 200 + 60 + 15 = 275 mm and stay
    // on A4. Three rates with VAT make 290 mm and go to A3, and seven make 410 mm and get a sheet
    // 430 mm wide.
    if (TableWidth <= A4LandscapeRoom + 20 - margins)
        P->setSize(QSizeF(297, 210));
    else if (TableWidth <= A3LandscapeRoom + 20 - margins)
        P->setSize(QSizeF(420, 297));
    else
        P->setSize(QSizeF(TableWidth + margins, 297));
}

// Lays out one list, documents or corrections, on its own page. Each column's parts go into the
// four bands at the same left edge, and the running edge ends as the table's width, which picks
// the paper. A band the template lacks is skipped and the others are still filled.
void buildPass(Report& R, const TRegisterPrint& Print, const TPass& Pass, const TRegisterRates& Rates)
{
    const QVector<TExtraLine> extra = extraLines(Print, Pass.Corrections);
    const QVector<TTableColumn> cols = tableColumns(Print, Pass, Rates, extra);
    Band* header = R.findColumnHeader(Pass.ColumnHeader);
    Band* master = R.findMasterData(Pass.MasterData);
    Band* footer = R.findFooter(Pass.Footer);
    Band* pageFooter = R.findPageFooter(Pass.PageFooter);
    // The columns name the dataset in their own texts as well; this binding is what makes the band
    // repeat for each row.
    if (master)
        master->setDataset(Pass.Dataset);

    // Three lines are the least, 10.8 mm: two for a rate's caption (7.2 mm) and one for "netto" or
    // "VAT" under it. Each optional line of the document cell adds 3.6 mm, so four of them give
    // 25.2 mm.
    const double headerHeight = (3 + extra.size()) * LineMm;
    const double groupHeight = 2 * LineMm;
    const Font bold = registerFont(true);
    const Font regular = registerFont(false);
    const DisplayFormat none;
    double left = 0;
    double firstAmount = -1;
    for (const TTableColumn& c : cols) {
        // Header: a rate's caption over its columns, the column's own below.
        if (c.Group.isEmpty()) {
            AddRegisterMemo(header, memoName(Pass.ColumnHeader, c.Key), c.Caption, true, StretchMode::None, white(), bold,
                            none, HAlign::Center, VAlign::Center, headerHeight, c.Width, 0, left);
        } else {
            // The rate's caption is placed at the left edge of its first column and reaches over
            // the next one; the columns' own captions start groupHeight lower.
            if (c.GroupStart)
                AddRegisterMemo(header, memoName(Pass.ColumnHeader, c.Key + QStringLiteral("_stawka")), c.Group, true,
                                StretchMode::None, white(), bold, none, HAlign::Center, VAlign::Center, groupHeight,
                                c.GroupWidth, 0, left);
            AddRegisterMemo(header, memoName(Pass.ColumnHeader, c.Key), c.Caption, true, StretchMode::None, white(), bold,
                            none, HAlign::Center, VAlign::Center, headerHeight - groupHeight, c.Width, groupHeight, left);
        }
        if (c.Stretch == StretchMode::Grow && master) {
            // A cell of several lines grows with its text, and its frame
            // reaches the bottom of the row however tall the other cells
            // made it: the frame is a box under the text.
            if (Box* frame = master->addBox(memoName(Pass.MasterData, c.Key + QStringLiteral("_ramka")))) {
                frame->setGeometry(left, 0, c.Width, LineMm);
                Frame all;
                all.setAll(true);
                frame->setFrame(all);
                frame->setFill(white());
                frame->setStretch(StretchMode::Max);
            }
        }
        if (Memo* cell = AddRegisterMemo(master, memoName(Pass.MasterData, c.Key), c.Cell, false, c.Stretch, white(),
                                         regular, c.Amount ? amountFormat() : (c.Date ? DisplayFormat::shortDate() : none),
                                         c.Amount ? HAlign::Right : HAlign::Left, VAlign::Top, LineMm, c.Width, 0, left);
            cell && c.Stretch == StretchMode::Grow) {
            // The box drawn before now carries the frame and the white fill. The memo's own frame
            // would end where its text ends, and its fill would cover the box.
            cell->setFrame(Frame());
            cell->setFill(QColor());
        }
        if (c.Amount) {
            if (firstAmount < 0)
                firstAmount = left;
            // For the net total of the documents this reads [SUM(frRejestr2011."netto",
            // RejestrMasterData)]. The same text goes into both footers, and the band it stands in
            // decides whether it covers the page or the whole list.
            const QString sum =
                QStringLiteral("[SUM(%1, %2)]").arg(field(Pass.Dataset, c.SumField), Pass.MasterData);
            AddRegisterMemo(footer, memoName(Pass.Footer, c.Key), sum, false, StretchMode::None, sumGrey(), regular,
                            amountFormat(), HAlign::Right, VAlign::Center, LineMm, c.Width, 0, left);
            AddRegisterMemo(pageFooter, memoName(Pass.PageFooter, c.Key), sum, false, StretchMode::None, sumGrey(),
                            regular, amountFormat(), HAlign::Right, VAlign::Center, LineMm, c.Width, 0, left);
        }
        left += c.Width;
    }
    // The caption's 80 mm end well before the first sum, which starts at 155 mm after the columns
    // from LP to the document, so the two do not overlap.
    AddRegisterMemo(pageFooter, memoName(Pass.PageFooter, QStringLiteral("podpis")), QStringLiteral("Podsumowanie strony:"),
                    true, StretchMode::None, white(), bold, none, HAlign::Left, VAlign::Center, LineMm, CaptionWidth, 0,
                    0);
    AddRegisterMemo(footer, memoName(Pass.Footer, QStringLiteral("podpis")),
                    Pass.Corrections ? CorrectionsSumCaption() : RegisterSumCaption(Print.Kind), true, StretchMode::None,
                    white(), bold, none, HAlign::Left, VAlign::Center, LineMm, CaptionWidth, 0, 0);
    for (Band* b : {header})
        if (b)
            b->setHeight(headerHeight);
    if (master)
        master->setHeight(LineMm);
    for (Band* b : {footer, pageFooter})
        if (b)
            b->setHeight(LineMm);
    // After the loop left is the sum of all column widths, so the paper can be chosen only here.
    fitPaper(R.findPage(Pass.Page), left);
}

} // namespace

// Places one framed, wrapping memo of the table. A missing band, or a band that gives no memo,
// yields nullptr instead of an error, so callers that use the result must test it.
Memo* AddRegisterMemo(Band* B, const QString& Name, const QString& Text, bool Literal, StretchMode Stretch,
                      const QColor& Fill, const Font& F, const DisplayFormat& Format, HAlign H, VAlign V, double Height,
                      double Width, double Top, double Left)
{
    if (!B)
        return nullptr;
    Memo* m = B->addMemo(Name);
    if (!m)
        return nullptr;
    m->setGeometry(Left, Top, Width, Height);
    // Captions are set as they stand, so brackets in them are not read as expressions. Cells and
    // sums are templates and are parsed, and a parsing error is thrown with the memo's name in
    // front.
    if (Literal) {
        m->setLiteral(Text);
    } else {
        QString error;
        // The table's texts are the program's own: a fault is a fault of
        // this file, never of the data.
        if (!m->setText(Text, &error))
            throw ReportException(ReportError{QStringLiteral("%1: %2").arg(Name, error)});
    }
    Frame frame;
    frame.setAll(true);
    m->setFrame(frame);
    m->setFill(Fill);
    m->setFont(F);
    m->setFormat(Format);
    m->setHAlign(H);
    m->setVAlign(V);
    m->setWordWrap(true);
    m->setStretch(Stretch);
    m->setShift(ShiftMode::Always);
    m->setVisible(true);
    return m;
}

void BuildCorrectionRegister(Report& R, const TRegisterPrint& Print, const TRegisterRates& Documents,
                             const TRegisterRates& Corrections)
{
    // Both rate lists are checked before either page is built, since the suffixes become part of
    // field names and memo names.
    CheckRateSuffixes(Documents);
    CheckRateSuffixes(Corrections);
    R.setVariable(QStringLiteral("Rejestr"), RegisterTitle(Print.Kind));
    R.setVariable(QStringLiteral("RejestrSuma"), RegisterSumCaption(Print.Kind));
    // The names go in the order of TPass: page, column header, data band, footer, page footer,
    // dataset. The bands must exist in the template under them, and the dataset must be the one
    // PrintRejestrVAT2011 registers.
    buildPass(R, Print,
              {QStringLiteral("Rejestr"), QStringLiteral("RejestrColumnHeader"), QStringLiteral("RejestrMasterData"),
               QStringLiteral("RejestrFooter"), QStringLiteral("RejestrPageFooter"), QStringLiteral("frRejestr2011"), false},
              Documents);
    buildPass(R, Print,
              {QStringLiteral("RejestrKorekt"), QStringLiteral("RejestrKorektColumnHeader"),
               QStringLiteral("RejestrKorektMasterData"), QStringLiteral("RejestrKorektFooter"),
               QStringLiteral("RejestrKorektPageFooter"), QStringLiteral("frRejestrKorekt2011"), true},
              Corrections);
}

// ---- the two routines

int PrintRejestrVAT2011(TMirtReports& Reports, const TRegisterPrint& Print, const TRegisterList& Documents,
                        const TRegisterList& Corrections)
{
    TOutputRequest rq = registerRequest(QStringLiteral("RejestrVAT2011"), GetRejestrVAT2011Template(), Print);
    // The callbacks hold references to this function's arguments, so the request must not be kept
    // for use after RunOutput returns.
    rq.Fill = [&](Report& R) {
        // The datasets are registered before the table is built, because the bands and the cells
        // refer to them by name.
        R.setDataset(QStringLiteral("frRejestr2011"), borrowed(Documents.Rows));
        R.setDataset(QStringLiteral("frRejestrKorekt2011"), borrowed(Corrections.Rows));
        TMirtReports::SetReportVariable(R, QStringLiteral("Title"), RegisterPrintTitle(Print, true));
        TMirtReports::SetReportVariable(R, QStringLiteral("PODMIOT"), companyText());
        BuildCorrectionRegister(R, Print, Documents.Rates, Corrections.Rates);
    };
    rq.RawText = [&Reports, &Documents, &Corrections](QWidget* Parent) {
        Report* R = Reports.CurrentReport();
        // Here the corrections come before the documents, unlike in PrintRejestrVATText. Both have
        // the same type, so the compiler would not notice a swap. Without a current report the
        // title is empty.
        return PrintRejestrVAT2011Text(R ? titleOf(*R) : QString(), Corrections, Documents, Parent);
    };
    return Reports.RunOutput(rq);
}

int PrintRejestrVAT(TMirtReports& Reports, const TRegisterPrint& Print, Dataset& Documents, Dataset& Corrections)
{
    TOutputRequest rq = registerRequest(QStringLiteral("RejestrVAT"), GetRejestrVATTemplate(), Print);
    // The template already holds this register's table; only the party cells and the date formats
    // are set here, after the datasets and variables.
    rq.Fill = [&](Report& R) {
        R.setDataset(QStringLiteral("frRejestrVAT"), borrowed(&Documents));
        R.setDataset(QStringLiteral("frRejestrVatKFS"), borrowed(&Corrections));
        TMirtReports::SetReportVariable(R, QStringLiteral("Title"), RegisterPrintTitle(Print, false));
        TMirtReports::SetReportVariable(R, QStringLiteral("PODMIOT"), companyText());
        TMirtReports::SetReportVariable(R, QStringLiteral("Rejestr"), RegisterTitle(Print.Kind));
        TMirtReports::SetReportVariable(R, QStringLiteral("RejestrSuma"), RegisterSumCaption(Print.Kind));
        // The memo names differ between the two pages, so each row pairs a page with its dataset
        // and its own memos.
        const struct {
            const char* Page;
            const char* Dataset;
            const char* Party;
            const char* Date;
            const char* SaleDate;
        } pages[] = {{"Strona1", "frRejestrVAT", "FIRMAADRES_VAT", "MEM_DATA", "MEM_DATA_SP"},
                     {"Strona2", "frRejestrVatKFS", "FIRMAADRES_VATKFS", "MEM_DATA_KFS", "MEM_DATA_SP_KFS"}};
        for (const auto& p : pages) {
            Page* page = R.findPage(QString::fromLatin1(p.Page));
            const QString ds = QString::fromLatin1(p.Dataset);
            // A memo the template lacks is passed over, so a changed template still prints with
            // what it has.
            if (Memo* m = R.findMemo(page, QString::fromLatin1(p.Party))) {
                QString text = QStringLiteral("[%1.\"firma\"]").arg(ds);
                // The address goes on a second line of the same cell, and only when the print
                // panel asked for it.
                if (Print.WithAddress)
                    text += QStringLiteral("\r\n[%1.\"adres\"]").arg(ds);
                m->setText(text);
            }
            for (const char* name : {p.Date, p.SaleDate})
                if (Memo* m = R.findMemo(page, QString::fromLatin1(name)))
                    m->setFormat(DisplayFormat::shortDate());
        }
    };
    rq.RawText = [&Reports, &Documents, &Corrections](QWidget* Parent) {
        Report* R = Reports.CurrentReport();
        return PrintRejestrVATText(R ? titleOf(*R) : QString(), Documents, Corrections, Parent);
    };
    return Reports.RunOutput(rq);
}

// ---- the text printouts

namespace {

// Sends the composed lines as one job and returns how it finished; both text printouts end here.
bool printLines(const QStringList& Lines, QWidget* Parent)
{
    kel::rawtext::TRawTextJob job(RegisterOutputName(), Parent);
    job.Lines(Lines);
    return job.Finish();
}

} // namespace

bool PrintRejestrVAT2011Text(const QString& Title, const TRegisterList& Corrections, const TRegisterList& Documents,
                             QWidget* Parent)
{
    TRegister2011Text t;
    t.Company = companyText();
    t.Title = Title;
    // The rows are read together with their rates, because the rates tell which amount columns
    // each list has.
    t.Documents = ReadTextList(*Documents.Rows, Documents.Rates);
    t.Corrections = ReadTextList(*Corrections.Rows, Corrections.Rates);
    return printLines(ComposeRegister2011Text(t), Parent);
}

// Unlike the newer text, this one is given no rates: its columns are fixed. A row at five percent
// in the lists therefore stops the whole printout with a message and false.
bool PrintRejestrVATText(const QString& Title, Dataset& Documents, Dataset& Corrections, QWidget* Parent)
{
    TOldRegisterText t;
    t.Company = companyText();
    t.Title = Title;
    t.Documents = ReadOldTextRows(Documents);
    t.Corrections = ReadOldTextRows(Corrections);
    // Nothing goes to the printer rather than a register without a rate.
    const QString fivePercent = FirstRowAtFivePercent(t);
    // Both lists are already in t, so one test covers them, and it comes before any print job is
    // made.
    if (!fivePercent.isEmpty()) {
        ShowError(FivePercentRefusal(fivePercent), Parent);
        return false;
    }
    return printLines(ComposeOldRegisterText(t), Parent);
}

} // namespace kel::vatregister
