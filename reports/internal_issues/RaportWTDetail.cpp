/*
 * Lists the issue lines of one goods item in a modal window and opens the issue behind an
 * activated line. SetArgs stores what to list and has to come before the window is shown, since
 * FormShow runs the query through Open.
 */
#include "reports/internal_issues/RaportWTDetail.h"

#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportGrid.h"
#include "ui/MirtDialog.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace kel::internal_issues;

TRaportWTDetailForm::TRaportWTDetailForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    setObjectName(QStringLiteral("RaportWTDetailForm"));
    setWindowTitle(QStringLiteral("Wydania na wymianę"));
    resize(640, 420);
    // There is nothing to confirm in a list, so only the cancel button remains, relabelled as the
    // way to close.
    btnOK->setVisible(false);
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnCancel->setToolTip(QString());

    gridWydania = new TReportGrid(ClientArea(), QueryConnection(), QStringLiteral("QWydania"));
    gridWydania->SetSql(DetailSql());
    gridWydania->SetColumns({{QStringLiteral("DOKUMENT"), QStringLiteral("Dokument")},
                             {QStringLiteral("DATA"), QStringLiteral("Data")},
                             {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3, true},
                             {QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent")}});
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gridWydania);
    connect(gridWydania, &TReportGrid::RowActivated, this, [this](int Row) { OpenRow(Row); });
}

// Only stores the arguments and sets the caption; an already open list keeps its old lines until
// Open is called.
void TRaportWTDetailForm::SetArgs(int GoodsId, const QString& GoodsName, const TInternalIssuesFilter& Filter)
{
    m_goods = GoodsId;
    m_filter = Filter;
    setWindowTitle(QStringLiteral("Wydania na wymianę") + QStringLiteral(" - ") + GoodsName);
}

// Closes the grid before giving it new parameters, so it can be called again after another
// SetArgs. A database error ends here in a message and does not leave FormShow.
void TRaportWTDetailForm::Open()
{
    gridWydania->Close();
    const QVariantMap params = DetailParams(m_goods, m_filter);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        gridWydania->SetParam(it.key(), it.value());
    try {
        gridWydania->Open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TRaportWTDetailForm::FormShow()
{
    TBaseModalForm::FormShow();
    Open();
}

void TRaportWTDetailForm::OpenRow(int Row)
{
    if (gridWydania->IsEmpty() || Row < 0)
        return;
    // ID is not among the displayed columns but is read from the query's row by name. A Null reads
    // as 0 and opens nothing.
    const int id = gridWydania->Value(Row, QStringLiteral("ID")).toInt();
    // This list is modal and freed when it closes: the issue opens over it.
    if (id > 0)
        OpenDocumentByType(this, dwtWZ, id, {}, true);
}
