/*
 * Shows the document lines that add up to one row of the turnover report. The row's identity and
 * the report's filters travel as TTurnoverDetailArgs, which can be flattened into a value map and
 * rebuilt from it. Execute turns them into a statement and parameters from TTurnoverQueries, a
 * window title and a heading, and then opens the grid. The grid's opened and closed signals drive
 * the toolbar, so its state follows the rows without Execute touching it. Opening a document
 * relies on two fields the statement returns but the grid does not show, its type and its
 * identifier.
 */
#include "reports/turnover/RaportObrotTowarDetail.h"

#include "core/KelException.h"
#include "core/Login.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportGrid.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/ScreenPlacement.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Keys of the value map. ToValues writes and FromValues reads through the same constants, so a key
// is changed in one place; a new argument needs a key, a line in ToValues and a line in
// FromValues, or it silently falls back to its default.
const char* const kKind = "Kind";
const char* const kId = "Id";
const char* const kGoodsMode = "GoodsMode";
const char* const kName = "Name";
const char* const kDateFrom = "DateFrom";
const char* const kDateTo = "DateTo";
const char* const kWholePeriod = "WholePeriod";
const char* const kSalespersonId = "SalespersonId";
const char* const kSalespersonName = "SalespersonName";
const char* const kCustomerId = "CustomerId";
const char* const kCustomerFragment = "CustomerFragment";
const char* const kGroupId = "CustomerGroupId";
const char* const kGroupFragment = "CustomerGroupFragment";

// Heading is still a template here: its markers %1 to %5 are filled by Execute in the order given
// below.
struct TDetailTexts {
    QString Caption;
    QString Heading;  // name, period, salesperson, customer fragment, group fragment
};

// The heading is the caption with the template appended, so both change together. Markers %4 and
// %5 follow %3 with no separator, which means the customer and group fragments must bring their
// own comma and space; an empty fragment then leaves no trace in the text.
TDetailTexts detailTexts(TTurnoverKind Kind, bool GoodsMode)
{
    QString caption;
    switch (Kind) {
    case TTurnoverKind::Sales:
        caption = GoodsMode ? QStringLiteral("Szczegółowa sprzedaż towaru")
                            : QStringLiteral("Szczegółowa sprzedaż towarów z grupy");
        break;
    case TTurnoverKind::Purchases:
        caption = GoodsMode ? QStringLiteral("Szczegółowy zakup towaru") : QStringLiteral("Szczegółowy zakup towarów z grupy");
        break;
    case TTurnoverKind::Receipts:
        caption = GoodsMode ? QStringLiteral("Szczegółowe przyjęcia magazynowe towaru")
                            : QStringLiteral("Szczegółowe przyjęcia magazynowe towarów z grupy");
        break;
    case TTurnoverKind::Issues:
        caption = GoodsMode ? QStringLiteral("Szczegółowe wydania magazynowe towaru")
                            : QStringLiteral("Szczegółowe wydania magazynowe towarów z grupy");
        break;
    }
    return {caption, caption + QStringLiteral(": „%1”\r\n%2, %3%4%5")};
}

} // namespace

// Kind is stored as a plain int, which FromValues turns back into the enum by comparing numbers.
QVariantMap TTurnoverDetailArgs::ToValues() const
{
    return {{QString::fromLatin1(kKind), int(Kind)},
            {QString::fromLatin1(kId), Id},
            {QString::fromLatin1(kGoodsMode), GoodsMode},
            {QString::fromLatin1(kName), Name},
            {QString::fromLatin1(kDateFrom), DateFrom},
            {QString::fromLatin1(kDateTo), DateTo},
            {QString::fromLatin1(kWholePeriod), WholePeriod},
            {QString::fromLatin1(kSalespersonId), SalespersonId},
            {QString::fromLatin1(kSalespersonName), SalespersonName},
            {QString::fromLatin1(kCustomerId), CustomerId},
            {QString::fromLatin1(kCustomerFragment), CustomerFragment},
            {QString::fromLatin1(kGroupId), CustomerGroupId},
            {QString::fromLatin1(kGroupFragment), CustomerGroupFragment}};
}

// A key that is absent yields an invalid QVariant, which converts to 0, false or an empty text, so
// a partly filled map still gives usable arguments.
TTurnoverDetailArgs TTurnoverDetailArgs::FromValues(const QVariantMap& Values)
{
    const auto v = [&Values](const char* Name) { return Values.value(QString::fromLatin1(Name)); };
    TTurnoverDetailArgs a;
    const int kind = v(kKind).toInt();
    // The numbers 4, 10 and 11 are also the TYP values that the purchase, receipt and issue lines
    // carry in the detail statements. Any other number, including the 0 of an absent key, means
    // sales.
    a.Kind = kind == 4 ? TTurnoverKind::Purchases
        : kind == 10   ? TTurnoverKind::Receipts
        : kind == 11   ? TTurnoverKind::Issues
                       : TTurnoverKind::Sales;
    a.Id = v(kId).toInt();
    // Needs its own test because an absent value would convert to false and switch to group mode;
    // absent means one goods item.
    a.GoodsMode = v(kGoodsMode).isValid() ? v(kGoodsMode).toBool() : true;
    a.Name = v(kName).toString();
    a.DateFrom = v(kDateFrom).toDateTime();
    a.DateTo = v(kDateTo).toDateTime();
    a.WholePeriod = v(kWholePeriod).toBool();
    a.SalespersonId = v(kSalespersonId).toInt();
    a.SalespersonName = v(kSalespersonName).toString();
    a.CustomerId = v(kCustomerId).toInt();
    a.CustomerFragment = v(kCustomerFragment).toString();
    a.CustomerGroupId = v(kGroupId).toInt();
    a.CustomerGroupFragment = v(kGroupFragment).toString();
    return a;
}

TRaportObrotTowarDetailForm::TRaportObrotTowarDetailForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseForm(Owner, AppWindow, nullptr, Connection)
{
    setObjectName(QStringLiteral("RaportObrotTowarDetailForm"));
    // Closing the window only hides it, so a caller that still holds the pointer is not left with
    // a deleted object.
    setAttribute(Qt::WA_DeleteOnClose, false);
    FitInsideScreen(this, QSize(900, 520));

    barNarzedzia = new QToolBar(QStringLiteral("Pasek narzędzi"), ClientArea());
    barNarzedzia->setObjectName(QStringLiteral("barNarzedzia"));
    barNarzedzia->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barNarzedzia->setMovable(false);
    actExport = barNarzedzia->addAction(QStringLiteral("Eksport do XLS"));
    actExport->setObjectName(QStringLiteral("actExport"));
    actDrukuj = barNarzedzia->addAction(QStringLiteral("Drukuj"));
    actDrukuj->setObjectName(QStringLiteral("actDrukuj"));
    actKopiuj = barNarzedzia->addAction(QStringLiteral("Kopiuj do schowka"));
    actKopiuj->setObjectName(QStringLiteral("actKopiuj"));

    lblHeading = new QLabel(ClientArea());
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setWordWrap(true);
    lblHeading->setContentsMargins(6, 4, 6, 4);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);

    gridDetail = new TReportGrid(ClientArea(), QueryConnection(), QStringLiteral("gridDetail"));
    // The field names must match the column names of the outer SELECT in
    // TTurnoverQueries::DetailSql. That SELECT also returns TYP and ID, which get no column here
    // but are read by OpenRow.
    gridDetail->SetColumns({{QStringLiteral("NR"), QStringLiteral("Dokument")},
                            {QStringLiteral("DATA"), QStringLiteral("Data")},
                            {QStringLiteral("NABYWCA_OPIS"), QStringLiteral("Kontrahent")},
                            {QStringLiteral("LP"), QStringLiteral("Lp")},
                            {.Field = QStringLiteral("TRESC"), .Caption = QStringLiteral("Pozycja"),
                             .CountCaption = QStringLiteral("pozycji")},
                            {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                            {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3, true},
                            {QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), 2},
                            {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), 2, true}});
    SetGridAutoRowHeight(gridDetail->View);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barNarzedzia);
    layout->addWidget(lblHeading);
    layout->addWidget(gridDetail, 1);

    connect(actExport, &QAction::triggered, this, [this] {
        if (!gridDetail->IsEmpty())
            ExportGridToXls(gridDetail->View, this, windowTitle(), QString());
    });
    connect(actDrukuj, &QAction::triggered, this, [this] {
        if (!gridDetail->IsEmpty())
            PrintGrid(gridDetail->View, LevelCaption(), 1, gridDetail->FooterTexts());
    });
    connect(actKopiuj, &QAction::triggered, this, [this] {
        if (!gridDetail->IsEmpty())
            CopyGridSelectionToClipboard(gridDetail->View);
    });
    connect(gridDetail, &TReportGrid::RowActivated, this, [this](int Row) { OpenRow(Row); });
    // Both signals are needed: Execute closes the grid before it opens it again, and the actions
    // have to follow each change.
    connect(gridDetail, &TReportGrid::Opened, this, [this] { updateActions(); });
    connect(gridDetail, &TReportGrid::Closed, this, [this] { updateActions(); });
    // No signal has arrived yet, so the actions are disabled here for the still empty grid.
    updateActions();
}

void TRaportObrotTowarDetailForm::Execute(const TTurnoverDetailArgs& Args)
{
    // Drops the rows of an earlier run first, so they cannot remain under the new heading if the
    // new query fails.
    gridDetail->Close();
    const TDetailTexts texts = detailTexts(Args.Kind, Args.GoodsMode);
    setWindowTitle(texts.Caption);
    // DetailSql asks for group mode, the opposite of GoodsMode, hence the negation.
    gridDetail->SetSql(TTurnoverQueries::DetailSql(Args.Kind, !Args.GoodsMode));

    TTurnoverFilter filter;
    filter.From = Args.DateFrom.date();
    filter.To = Args.DateTo.date();
    filter.SalespersonId = Args.SalespersonId;
    // With the setting on, sales and issue lines are matched by the document's issuer; with it
    // off, by the salesperson's assignment to customer and goods.
    filter.ByAssignments = !MirtValues.WGWYSTAWIAJACYCH;
    filter.CustomerId = Args.CustomerId;
    filter.CustomerGroupId = Args.CustomerGroupId;
    // Args.Id is a goods item or a group; both go into the same parameter, and the statement
    // chosen above decides how it is compared.
    const QVariantMap params = TTurnoverQueries::DetailParams(filter, Args.Id);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        gridDetail->SetParam(it.key(), it.value());

    // 0 stands for everyone, the same test ViewParams uses to switch the salesperson condition
    // off.
    const QString salesperson = Args.SalespersonId == 0
        ? QStringLiteral("wszyscy pracownicy")
        : QStringLiteral("pracownik: %1").arg(Args.SalespersonName);
    // All five texts go in with one arg call, so a goods name that itself contains something like
    // %2 is kept as it is and not taken for a marker.
    m_heading = texts.Heading.arg(Args.Name, PeriodCaption(Args.WholePeriod, Args.DateFrom.date(), Args.DateTo.date()),
                                  salesperson, Args.CustomerFragment, Args.CustomerGroupFragment);
    // replace works in place, so it is applied to a copy: the label breaks lines at a bare
    // newline, while m_heading keeps the carriage returns.
    lblHeading->setText(QString(m_heading).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    try {
        // Only database errors are caught here. Title and heading are already set, so they name
        // the query that failed.
        gridDetail->Open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TRaportObrotTowarDetailForm::OpenRow(int Row)
{
    if (gridDetail->IsEmpty() || Row < 0)
        return;
    // The type comes from the row and not from the window's kind because one list mixes documents:
    // a purchase detail can hold rows of type 4, 6 and 10.
    const int kind = gridDetail->Value(Row, QStringLiteral("TYP")).toInt();
    const int id = gridDetail->Value(Row, QStringLiteral("ID")).toInt();
    // A missing identifier reads as 0 and opens nothing.
    if (id > 0)
        OpenDocumentByType(this, kind, id, {}, true);
}

void TRaportObrotTowarDetailForm::updateActions()
{
    const bool rows = !gridDetail->IsEmpty();
    actExport->setEnabled(rows);
    actDrukuj->setEnabled(rows);
    actKopiuj->setEnabled(rows);
}
