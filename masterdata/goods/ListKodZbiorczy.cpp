/*
 * Lists the collective codes of one goods item and lets the user add, change and delete them. The
 * list opens a small dialog through runDialog, writes the answer with the goods queries on its own
 * connection and then refreshes itself. The dialog checks its fields on OK, so the list does not
 * check them again. Each reset of the list model leads to listOpened, which sets up the columns
 * and the title anew.
 */
#include "masterdata/goods/ListKodZbiorczy.h"

#include "masterdata/common/AmountEdit.h"
#include "masterdata/goods/GoodsQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using kel::db::DbError;

// ---- the dialog

TEditKodZbiorczyForm::TEditKodZbiorczyForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("EditKodZbiorczyForm"));
    setWindowTitle(QStringLiteral("Kod zbiorczy"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(10, 10, 10, 10);
    edtKod = new QLineEdit(ClientArea());
    edtKod->setObjectName(QStringLiteral("edtKod"));
    edtKod->setMaxLength(128);
    edtIlosc = new TAmountEdit(3, 12, ClientArea());
    edtIlosc->setObjectName(QStringLiteral("edtIlosc"));
    form->addRow(QStringLiteral("&Kod:"), edtKod);
    form->addRow(QStringLiteral("&Ilość towaru:"), edtIlosc);
    // CheckControls in btnOKClick works on this registration; without it an empty code would not
    // be reported there.
    RequiredFields().Add(QStringLiteral("KOD"), QStringLiteral("Kod"), edtKod);
    resize(360, 120);
}

void TEditKodZbiorczyForm::SetValues(const QString& Code, const kel::Decimal& Quantity)
{
    edtKod->setText(Code);
    edtIlosc->setValue(Quantity);
}

QString TEditKodZbiorczyForm::Code() const
{
    return edtKod->text().trimmed();
}

std::optional<kel::Decimal> TEditKodZbiorczyForm::Quantity() const
{
    return edtIlosc->value();
}

QString TEditKodZbiorczyForm::QuantityMessage()
{
    return QStringLiteral("Ilość towaru musi być większa od zera.");
}

// The base class handles OK first, and the checks here then take the result back with mrNone, so
// they must stay after that call. An empty quantity, 0 and -1 are refused, 0.5 passes.
void TEditKodZbiorczyForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    if (!RequiredFields().CheckControls()) {
        SetModalResult(mrNone);
        return;
    }
    // A code for no quantity would add nothing when it is scanned.
    const auto q = Quantity();
    if (!q || q->sign() <= 0) {
        ShowError(QuantityMessage(), this, QStringLiteral("Kel"), 400, 180);
        edtIlosc->setFocus();
        SetModalResult(mrNone);
    }
}

// ---- the list

TListKodZbiorczyForm::TListKodZbiorczyForm(QWidget* Owner, kel::db::Connection* Connection, int GoodsId)
    : TBaseListForm(Owner, Connection, lmBrowse)
    , m_goodsId(GoodsId)
{
    setObjectName(QStringLiteral("ListKodZbiorczyForm"));
    setWindowTitle(QStringLiteral("Kody zbiorcze towaru"));
    resize(520, 420);
    SetListSql(kel::goods::CollectiveCodesSql());
    SetParam(QStringLiteral("TOWAR"), GoodsId);
    // Only "Zamknij" at the bottom.
    PanelBottom->show();
    // The list only browses, so there is nothing to confirm; the Cancel button takes over as the
    // closing and default button.
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnCancel->setEnabled(true);
    btnCancel->setDefault(true);
    actDodaj->setText(QStringLiteral("Nowy kod zbiorczy"));
    actDodaj->setIconText(QStringLiteral("Nowy kod zbiorczy"));
    connect(actDodaj, &QAction::triggered, this, [this] { NewCode(); });
    connect(actEdytuj, &QAction::triggered, this, [this] { EditCode(); });
    connect(actUsun, &QAction::triggered, this, [this] { DeleteCode(); });
    // A reset of the model can bring back columns that should stay hidden, so they are set up
    // again after each one.
    connect(QList, &QAbstractItemModel::modelReset, this, [this] { listOpened(); });
}

// The height is halved on the first show only. A window 420 high becomes 210; without m_halved a
// second show would make it 105.
void TListKodZbiorczyForm::FormShow()
{
    TBaseListForm::FormShow();
    if (!m_halved) {
        m_halved = true;
        resize(width(), height() / 2);
    }
    listOpened();
}

void TListKodZbiorczyForm::reject()
{
    // A browsing list ignores Esc; this one is a modal sub-window of the
    // goods card and closes like its "Zamknij".
    TBaseModalForm::reject();
}

// Hides every column and then reveals only the code and the quantity, so a field added to the
// query stays out of sight until it is named here. A field the query lacks has index -1 and is
// skipped.
void TListKodZbiorczyForm::listOpened()
{
    for (int c = 0; c < QList->columnCount(); ++c)
        GridListaViewTable->setColumnHidden(c, true);
    const int code = QList->fieldIndex(QStringLiteral("kod"));
    const int qty = QList->fieldIndex(QStringLiteral("ilosc"));
    if (code >= 0) {
        QList->setHeader(QStringLiteral("kod"), QStringLiteral("Kod"));
        GridListaViewTable->setColumnHidden(code, false);
        GridListaViewTable->setColumnWidth(code, 260);
    }
    if (qty >= 0) {
        QList->setHeader(QStringLiteral("ilosc"), QStringLiteral("Ilość towaru"));
        GridListaViewTable->setColumnHidden(qty, false);
        if (TGridDelegate* d = GridDelegate(GridListaViewTable))
            d->setNumericColumn(qty, 3);
    }
    // A freshly opened list stands on its first row.
    const QString goods = QList->rowCount() > 0 ? QList->value(0, QStringLiteral("nazwa")).toString() : QString();
    // The goods name comes from the first row of codes, so an item without codes gets the title
    // "Kody zbiorcze []".
    setWindowTitle(QStringLiteral("Kody zbiorcze [%1]").arg(goods));
}

// Code and Quantity carry the starting values in and the user's answer out. With the built-in
// dialog they stay untouched on cancel. A dialog set by SetCodeDialog replaces it completely, its
// checks included.
bool TListKodZbiorczyForm::runDialog(QString& Code, kel::Decimal& Quantity)
{
    if (m_dialog)
        return m_dialog(this, Code, Quantity);
    TEditKodZbiorczyForm dialog(this);
    dialog.SetValues(Code, Quantity);
    if (dialog.ShowModal() != mrOk)
        return false;
    Code = dialog.Code();
    // btnOKClick refuses an empty quantity, so the 0 only satisfies the type.
    Quantity = dialog.Quantity().value_or(kel::Decimal(0));
    return true;
}

void TListKodZbiorczyForm::NewCode()
{
    QString code;
    // A new code starts with quantity 1, which already passes the check on OK.
    kel::Decimal qty(1);
    if (!runDialog(code, qty))
        return;
    try {
        const int id = kel::goods::InsertCollectiveCode(QueryConnection(), m_goodsId, code, qty);
        // The new row's id goes to the refresh so that the list can find it. The refresh stands
        // inside the try because it reads the database too.
        RefreshList(id);
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"), 400, 180);
    }
}

void TListKodZbiorczyForm::EditCode()
{
    const QModelIndex current = GridListaViewTable->currentIndex();
    if (QList->rowCount() == 0 || !current.isValid())
        return;
    // Id and values are taken before the dialog opens, so the update goes to the row the user
    // started from.
    const int id = CurrentId();
    QString code = QList->value(current.row(), QStringLiteral("kod")).toString();
    // A quantity that cannot be parsed becomes 0, which the dialog refuses on OK until the user
    // enters a positive one.
    kel::Decimal qty = kel::Decimal::parse(QList->value(current.row(), QStringLiteral("ilosc")).toString()).value_or(0);
    if (!runDialog(code, qty))
        return;
    try {
        kel::goods::UpdateCollectiveCode(QueryConnection(), id, code, qty);
        RefreshList(id);
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"), 400, 180);
    }
}

void TListKodZbiorczyForm::DeleteCode()
{
    if (QList->rowCount() == 0 || CurrentId() == 0)
        return;
    if (!AskQuestion(QStringLiteral("Czy usunąć wybrany kod?"), this, true))
        return;
    try {
        kel::goods::DeleteCollectiveCode(QueryConnection(), CurrentId());
        // No id is passed here, as the row that was current has just been deleted.
        RefreshList();
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"), 400, 180);
    }
}
