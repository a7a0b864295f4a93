/*
 * Implements the customer's open receivables and payables and the payment reliability view. One
 * class serves both open item lists: the side chosen at construction picks the query, the captions
 * and the printout. A list may also hold items of the opposite side, recognised by a negative
 * amount, so settling and opening combine the side with the sign of the row to find the right
 * launcher. The reliability view adds four counts below its grid and reads them again after each
 * successful opening or refresh.
 */
#include "masterdata/histories/KlientFinanse.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "platform/base/Decimal.h"
#include "platform/db/DbError.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using kel::db::DbError;
using kel::histories::TOpenItemsSide;

namespace {

// The settling of one item; the launchers of the settlement family.
const QString kSettleReceivable = QStringLiteral("ShowEditRozliczFormNaleznosc");
const QString kSettlePayable = QStringLiteral("ShowEditRozliczFormZobowiazanie");

bool receivables(TOpenItemsSide Side)
{
    return Side == TOpenItemsSide::Receivables;
}

// Both sides use the same field names and differ in captions and the sum's suffix, so the code
// that reads KWOTA works for either list.
QVector<TReportColumn> openItemColumns(TOpenItemsSide Side)
{
    const bool r = receivables(Side);
    TReportColumn document{QStringLiteral("DOKUMENT"), r ? QStringLiteral("Dokument") : QStringLiteral("Tytułem")};
    document.Count = true;
    TReportColumn amount{QStringLiteral("KWOTA"), QStringLiteral("Kwota"), 2, true};
    if (r)
        amount.SumSuffix = QStringLiteral(" zł");
    return {document,
            {QStringLiteral("TERMINPLATNOSCI"), QStringLiteral("Termin płatności")},
            amount,
            {QStringLiteral("WALUTA"), QStringLiteral("Waluta")},
            {QStringLiteral("SPOZNIENIE"), QStringLiteral("Spóźnienie")},
            {QStringLiteral("NR"), r ? QStringLiteral("Nr należności") : QStringLiteral("Nr zobowiązania")}};
}

THistoryViewOptions openItemOptions(TOpenItemsSide Side)
{
    THistoryViewOptions o;
    o.GridName = receivables(Side) ? QStringLiteral("gridNaleznosci") : QStringLiteral("gridZobowiazania");
    return o;
}

// Text that cannot be parsed, including an empty value, becomes zero and does not fail.
kel::Decimal amountOf(const QVariant& Value)
{
    return kel::Decimal::parse(Value.toString().trimmed()).value_or(kel::Decimal());
}

} // namespace

// ---- open items

TKlientOpenItemsForm::TKlientOpenItemsForm(QWidget* Owner, int CustomerId, TSide Side)
    : THistoryGridForm(Owner,
                       (receivables(Side) ? QStringLiteral("Należności: ") : QStringLiteral("Zobowiązania: ")) +
                           CustomerCommonName(CustomerId, Owner),
                       openItemOptions(Side), kel::histories::OpenItemsSql(Side), openItemColumns(Side))
    , m_side(Side)
    , m_customerId(CustomerId)
{
    const bool r = receivables(Side);
    setObjectName(r ? QStringLiteral("KlientNaleznosciForm") : QStringLiteral("KlientZobowiazaniaForm"));
    // Bound here and again by BindParams before each opening.
    Grid->SetParam(QStringLiteral("FIRMA_ID"), CustomerId);
    // What stands on the other side is shown negated, in red.
    Grid->Model->RowForeground = [](const TReportQueryModel& Model, int Row) {
        // Looks only at the first character of the trimmed text: "-125.00" is red, while "125.00"
        // gets an invalid QColor, which stands for no colour of its own.
        return Model.value(Row, QStringLiteral("kwota")).toString().trimmed().startsWith(QLatin1Char('-'))
                   ? QColor(Qt::red)
                   : QColor();
    };

    actRozlicz = AddCommand(r ? QStringLiteral("Rozlicz należność") : QStringLiteral("Rozlicz zobowiązanie"), true,
                            [this] { SettleCurrent(); });
    actRozlicz->setObjectName(QStringLiteral("actRozlicz"));
    actRozlicz->setToolTip(QStringLiteral("Rozliczenie wybranego dokumentu gotówką"));
    actOtworz = AddCommand(QStringLiteral("Otwórz dokument"), true, [this] { OpenCurrent(); });
    actOtworz->setObjectName(QStringLiteral("actOtworz"));
    actPdf = AddCommand(QStringLiteral("Zapisz jako (*.pdf)"), true, [this] { PrintStatement(OutputMode::Pdf, false); });
    actPdf->setObjectName(QStringLiteral("actPdf"));
    actPdf->setToolTip(r ? QStringLiteral("Eksport spisu należnosci do pliku PDF")
                         : QStringLiteral("Eksport spisu zobowiązań do pliku PDF"));
    actEmail = AddCommand(QStringLiteral("Wyślij pocztą"), true, [this] { PrintStatement(OutputMode::Mail, false); });
    actEmail->setObjectName(QStringLiteral("actEmail"));
    actEmail->setToolTip(r ? QStringLiteral("Wysłanie spisu należnosci na adres e-mail kontrahenta")
                           : QStringLiteral("Wysłanie spisu zobowiązań na adres e-mail kontrahenta"));
    // PDF and e-mail are moved behind the spreadsheet export; settling and opening stay in front
    // of print.
    AddStandardCommands({actPdf, actEmail});
    connect(Grid, &TReportGrid::RowActivated, this, [this] { OpenCurrent(); });
}

void TKlientOpenItemsForm::BindParams()
{
    Grid->SetParam(QStringLiteral("FIRMA_ID"), m_customerId);
}

// Zero counts as the view's own side: 0.00 and 80.00 give true, -80.00 gives false.
bool TKlientOpenItemsForm::currentIsOwnSide() const
{
    return amountOf(Grid->CurrentValue(QStringLiteral("KWOTA"))).sign() >= 0;
}

// Does nothing without a current row, even if the command is triggered while still enabled. The
// list is read again afterwards whatever the outcome, because a settlement changes what is open.
void TKlientOpenItemsForm::SettleCurrent()
{
    if (GridEmpty() || Grid->CurrentRow() < 0)
        return;
    const int id = Grid->CurrentValue(QStringLiteral("ID")).toInt();
    // Equality flips the side for negative rows. In the receivables view 100 gives true == true, a
    // receivable, and -100 gives true == false, a payable. In the payables view 100 gives false ==
    // true, a payable, and -100 gives false == false, a receivable.
    const bool receivable = receivables(m_side) == currentIsOwnSide();
    // The settling launcher reads the item itself: one that may be settled
    // with an existing document only goes to the picker of those documents,
    // described as the dialog would describe it.
    TLaunchArgs args;
    args.Owner = this;
    args.Modal = true;
    args.Id = id;
    RunFormLauncher(receivable ? kSettleReceivable : kSettlePayable, args);
    RefreshView();
}

// Reached from the command and from activating a row, hence its own test for a current row.
void TKlientOpenItemsForm::OpenCurrent()
{
    if (GridEmpty() || Grid->CurrentRow() < 0)
        return;
    const int id = Grid->CurrentValue(QStringLiteral("ID")).toInt();
    const int document = Grid->CurrentValue(QStringLiteral("X_DOKUMENT")).toInt();
    const int kind = Grid->CurrentValue(QStringLiteral("TYPDOKUMENTU")).toInt();
    // The same side and sign rule as in SettleCurrent; the two must stay alike, or a row would be
    // opened as one kind and settled as the other.
    if (receivables(m_side) == currentIsOwnSide())
        OpenNaleznoscSource(this, id, document, kind, CurrentUserId);
    else
        OpenZobowiazanieSource(this, id, document, kind, CurrentUserId);
    RefreshView();
}

// Replaces the base's grid preview with the customer's statement, after asking for the output.
void TKlientOpenItemsForm::Print()
{
    PrintStatement(OutputMode::Print, true);
}

// With AskFirst the dialog's choice overrides Mode, and cancelling it prints nothing. The PDF and
// e-mail commands pass false and go straight to their output. The statement is read from the
// database by customer id, so the grid decides only whether there is anything to print, not what
// is printed.
void TKlientOpenItemsForm::PrintStatement(OutputMode Mode, bool AskFirst)
{
    namespace money = kel::reports::money;
    if (GridEmpty())
        return;
    const bool r = receivables(m_side);
    TMirtReports* out = TMirtReports::Of(this);
    if (AskFirst) {
        TMirtPrintDialogForm dialog(this);
        dialog.SetExportMenu(true);
        dialog.SetReportFileName(r ? money::GetNaleznosciKlientaTemplate() : money::GetZobowiazaniaKlientaTemplate());
        // The engine's mode; a cancelled one starts the dialog on print.
        dialog.SetMode(out->GetOutputMode());
        if (dialog.ShowModal() != mrOk)
            return;
        Mode = dialog.Mode();
    }
    // Set before the print call, which gets the output only through this object and has no mode
    // argument.
    out->SetOutputMode(Mode);
    try {
        if (r)
            money::PrintNaleznosciKlienta(*out, m_customerId, *DM->MirtConnection);
        else
            money::PrintZobowiazaniaKlienta(*out, m_customerId, *DM->MirtConnection);
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
}

TKlientNaleznosciForm::TKlientNaleznosciForm(QWidget* Owner, int CustomerId)
    : TKlientOpenItemsForm(Owner, CustomerId, TSide::Receivables)
{
}

TKlientZobowiazaniaForm::TKlientZobowiazaniaForm(QWidget* Owner, int CustomerId)
    : TKlientOpenItemsForm(Owner, CustomerId, TSide::Payables)
{
}

// ---- payment reliability

namespace {

QVector<TReportColumn> reliabilityColumns()
{
    return {{QStringLiteral("NUMER"), QStringLiteral("Numer")},
            {QStringLiteral("DATA"), QStringLiteral("Data wystawienia")},
            {QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), 2},
            {QStringLiteral("TERMINPLATNOSCI"), QStringLiteral("Termin płatności")}};
}

THistoryViewOptions reliabilityOptions()
{
    THistoryViewOptions o;
    o.GridName = QStringLiteral("gridWiarygodnosc");
    o.Size = QSize(760, 560);
    return o;
}

} // namespace

// The title is empty at first and set below, so that the name is looked up once and kept for
// PrintTitle as well.
TKlientWiarygodnoscForm::TKlientWiarygodnoscForm(QWidget* Owner, int CustomerId)
    : THistoryGridForm(Owner, QString(), reliabilityOptions(), kel::histories::ReliabilitySql(), reliabilityColumns())
    , m_customerId(CustomerId)
{
    setObjectName(QStringLiteral("KlientWiarygodnoscForm"));
    m_name = CustomerCommonName(CustomerId, Owner);
    setWindowTitle(QStringLiteral("Wiarygodność płatnicza: ") + m_name);
    Grid->SetParam(QStringLiteral("FIRMA_ID"), CustomerId);

    actOtworz = AddCommand(QStringLiteral("Otwórz dokument"), true, [this] { OpenCurrent(); });
    actOtworz->setObjectName(QStringLiteral("actOtworz"));
    AddStandardCommands();
    connect(Grid, &TReportGrid::RowActivated, this, [this] { OpenCurrent(); });

    // The summary under the grid: one count per label.
    auto* summary = new QWidget(ClientArea());
    summary->setObjectName(QStringLiteral("pnlPodsumowanie"));
    auto* g = new QGridLayout(summary);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(12);
    const QStringList captions{QStringLiteral("Dotychczasowe należności:"), QStringLiteral("Nierozliczone:"),
                               QStringLiteral("Spóźnione i nierozliczone:"), QStringLiteral("Wszystkie spóźnione:")};
    // Addresses of the members, so that the loop can create the labels and store them. The order
    // must match the captions above and the array in readSummary, because the index alone ties a
    // count to its caption.
    QLabel** values[] = {&lblWszystkie, &lblNierozliczone, &lblSpoznione, &lblWszystkieSpoznione};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(captions[i], summary), i, 0);
        *values[i] = new QLabel(QStringLiteral("0"), summary);
        (*values[i])->setObjectName(QStringLiteral("lblLp%1").arg(i + 1));
        QFont bold = (*values[i])->font();
        bold.setBold(true);
        (*values[i])->setFont(bold);
        g->addWidget(*values[i], i, 1);
    }
    // The empty third column takes the spare width, which keeps the counts next to their captions.
    g->setColumnStretch(2, 1);
    // The base constructor has already placed the grid, so the summary lands under it and, without
    // a stretch, keeps its own height.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->addWidget(summary);
}

void TKlientWiarygodnoscForm::BindParams()
{
    Grid->SetParam(QStringLiteral("FIRMA_ID"), m_customerId);
}

// The counts follow the list: if opening throws, they are not read and the labels keep their
// previous numbers. Reopen shows the error from either step.
void TKlientWiarygodnoscForm::OpenGrid()
{
    THistoryGridForm::OpenGrid();
    readSummary();
}

// Overridden as well, since a refresh does not pass through OpenGrid and the counts would
// otherwise lag behind the list.
void TKlientWiarygodnoscForm::RefreshGrid()
{
    THistoryGridForm::RefreshGrid();
    readSummary();
}

// Reads the counts with a query of its own on the main connection, not from the grid's rows. Index
// 0 goes to lblWszystkie, 1 to lblNierozliczone, 2 to lblSpoznione and 3 to lblWszystkieSpoznione.
void TKlientWiarygodnoscForm::readSummary()
{
    m_summary = kel::histories::ReadReliability(*DM->MirtConnection, m_customerId);
    QLabel* labels[] = {lblWszystkie, lblNierozliczone, lblSpoznione, lblWszystkieSpoznione};
    for (int i = 0; i < 4; ++i)
        labels[i]->setText(QString::number(m_summary[size_t(i)]));
}

// Shared by the command and row activation; without a current row there is no ID to open.
void TKlientWiarygodnoscForm::OpenCurrent()
{
    if (GridEmpty() || Grid->CurrentRow() < 0)
        return;
    OpenDocumentByType(this, 3, Grid->CurrentValue(QStringLiteral("ID")).toInt(), {}, true);
    // A save there may have changed what the invoice asks for and its
    // receivable: the list and its summary are read again.
    RefreshView();
}

// The line break puts the customer's name on a second line, unlike the one-line window title that
// the base would print.
QString TKlientWiarygodnoscForm::PrintTitle() const
{
    return QStringLiteral("Historia spłat kontrahenta:\r\n%1").arg(m_name);
}
