/*
 * Takes a year from the user, asks the numbering search for its gaps and turns the flat answer
 * into a two-level tree: a row per group, the missing numbers beneath. The tree model is the
 * form's one store of the result: Search fills it, Groups and Numbers read it back. It is emptied
 * when the form is shown, when the year changes and when a search starts, which keeps the numbers
 * in step with the year in the box.
 */
#include "lists/search/DokumentLuki.h"

#include "lists/search/NumberingGaps.h"

#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The swatch of a colour value as it is stored (blue, green and red bytes
// from the highest down).
QColor swatch(int Value)
{
    // The lowest byte is red: 255 gives pure red, 65280 (0xFF00) pure green.
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

} // namespace

TDokumentLukiForm::TDokumentLukiForm(QWidget* Owner, int AppWindow, QWidget* CallerForm,
                                     kel::db::Connection* Connection)
    : TBaseForm(Owner, AppWindow, CallerForm, Connection)
{
    setObjectName(QStringLiteral("DokumentLukiForm"));
    setWindowTitle(QStringLiteral("Luki w numeracji dokumentów"));
    resize(420, 560);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    auto* top = new QHBoxLayout;
    auto* lblRok = new QLabel(QStringLiteral("Rok:"), ClientArea());
    edtRok = new QSpinBox(ClientArea());
    edtRok->setObjectName(QStringLiteral("edtRok"));
    edtRok->setRange(1900, 9999);
    lblRok->setBuddy(edtRok);
    btnSzukaj = new QPushButton(QStringLiteral("Znajdź luki w numeracji"), ClientArea());
    btnSzukaj->setObjectName(QStringLiteral("btnSzukaj"));
    top->addWidget(lblRok);
    top->addWidget(edtRok);
    top->addWidget(btnSzukaj);
    top->addStretch(1);
    layout->addLayout(top);

    mdLuki = new QStandardItemModel(this);
    mdLuki->setObjectName(QStringLiteral("mdLuki"));
    mdLuki->setHorizontalHeaderLabels({QStringLiteral("Numer"), QStringLiteral("Kolor")});
    GridLuki = new QTreeView(ClientArea());
    GridLuki->setObjectName(QStringLiteral("GridLuki"));
    GridLuki->setModel(mdLuki);
    GridLuki->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridLuki->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridLuki->setUniformRowHeights(true);
    GridLuki->header()->setStretchLastSection(false);
    GridLuki->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    GridLuki->setColumnWidth(1, 80);
    layout->addWidget(GridLuki, 1);

    connect(btnSzukaj, &QPushButton::clicked, this, &TDokumentLukiForm::Search);
    // Another year: what was found belongs to the old one.
    connect(edtRok, &QSpinBox::valueChanged, this, [this] { clearResult(); });
}

void TDokumentLukiForm::FormShow()
{
    TBaseForm::FormShow();
    // While blocked, the new year does not reach the valueChanged handler, so the result is
    // cleared by the call below. That call also covers showing the form again in the same year,
    // when the value stays equal and no signal would come.
    const QSignalBlocker block(edtRok);
    edtRok->setValue(QDate::currentDate().year());
    clearResult();
}

void TDokumentLukiForm::clearResult()
{
    // Removing the rows keeps the two column titles, which the model's own clear() would drop.
    mdLuki->removeRows(0, mdLuki->rowCount());
}

void TDokumentLukiForm::Search()
{
    TWaitCursor wait;
    // Emptied before the query, so a search that throws leaves an empty grid and not the previous
    // numbers.
    clearResult();
    kel::gaps::TGapSearch found;
    try {
        found = kel::gaps::FindNumberingGaps(QueryConnection(), edtRok->value());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    QStandardItem* group = nullptr;
    for (const kel::gaps::TGap& gap : found.Gaps) {
        // A group row starts where the text differs from the previous gap's, which relies on the
        // gaps of one series arriving together. Texts A, A, B give two groups, with two numbers
        // and one.
        if (!group || group->text() != gap.Document) {
            group = new QStandardItem(gap.Document);
            group->setEditable(false);
            QFont bold = group->font();
            bold.setBold(true);
            group->setFont(bold);
            mdLuki->appendRow({group, new QStandardItem});
        }
        auto* number = new QStandardItem(gap.Number);
        number->setEditable(false);
        auto* colour = new QStandardItem;
        colour->setEditable(false);
        const int value = static_cast<int>(QRandomGenerator::global()->bounded(65535));
        colour->setData(value, Qt::UserRole);
        colour->setData(swatch(value), Qt::BackgroundRole);
        group->appendRow({number, colour});
    }
    GridLuki->expandAll();
    // Spanning belongs to the view and is set per existing row, so it has to follow the filling of
    // the model.
    for (int r = 0; r < mdLuki->rowCount(); ++r)
        GridLuki->setFirstColumnSpanned(r, QModelIndex(), true);
    for (const QString& error : found.Errors)
        ShowError(error, this, QStringLiteral("Kel"));
}

QStringList TDokumentLukiForm::Groups() const
{
    QStringList out;
    for (int r = 0; r < mdLuki->rowCount(); ++r)
        out << mdLuki->item(r, 0)->text();
    return out;
}

QStringList TDokumentLukiForm::Numbers(const QString& Group) const
{
    QStringList out;
    // The loop goes on after a match, so if two separate group rows carry the same text, the
    // numbers of both are returned.
    for (int r = 0; r < mdLuki->rowCount(); ++r) {
        const QStandardItem* g = mdLuki->item(r, 0);
        if (g->text() != Group)
            continue;
        for (int c = 0; c < g->rowCount(); ++c)
            out << g->child(c, 0)->text();
    }
    return out;
}
