/*
 * Lets the user edit or load an SQL statement and give values to its parameters. The text leads: a
 * change in the editor parses it again and refills the parameter table if the list differs.
 * Statement() and Params() read straight from the widgets, so the caller gets what is on screen
 * and no second copy has to be kept in step.
 */
#include "reports/sql/EditSQL.h"

#include "ui/MirtDialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One chooser shared by all the forms, created on first use as a file dialog. An empty path means
// that nothing was chosen.
TEditSQLForm::FileChooser& fileChooser()
{
    static TEditSQLForm::FileChooser chooser = [](QWidget* Parent) {
        return QFileDialog::getOpenFileName(Parent, QString(), QString(), QStringLiteral("Pliki (*.sql)"));
    };
    return chooser;
}

} // namespace

// Takes effect for forms already open too, since the chooser is fetched at each click. It must be
// callable.
void TEditSQLForm::SetFileChooser(FileChooser Chooser)
{
    fileChooser() = std::move(Chooser);
}

TEditSQLForm::TEditSQLForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("EditSQLForm"));
    setWindowTitle(QStringLiteral("SQL"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Horizontal, ClientArea());
    edtSQL = new QPlainTextEdit;
    edtSQL->setObjectName(QStringLiteral("edtSQL"));
    edtSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    edtSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Liberation Mono"));
    mono.setStyleHint(QFont::Monospace);
    edtSQL->setFont(mono);
    ValueList = new QTableWidget(0, 2);
    ValueList->setObjectName(QStringLiteral("ValueList"));
    ValueList->setHorizontalHeaderLabels({QStringLiteral("Parametr"), QStringLiteral("Wartość")});
    ValueList->horizontalHeader()->setStretchLastSection(true);
    ValueList->verticalHeader()->setVisible(false);
    splitter->addWidget(edtSQL);
    splitter->addWidget(ValueList);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    btnWczytaj = new QPushButton(QStringLiteral("Wczytaj z pliku (*.sql)"), PanelBottom);
    btnWczytaj->setObjectName(QStringLiteral("btnWczytaj"));
    btnWczytaj->setAutoDefault(false);
    BottomLayout()->insertWidget(0, btnWczytaj);
    btnOK->setText(QStringLiteral("Wykonaj raport"));
    btnOK->setToolTip(QString());
    btnOK->setFixedSize(120, 23);
    btnCancel->setToolTip(QString());
    // The OK button may not take Enter away from the memo.
    btnOK->setDefault(false);

    // m_filling tells text set by SetStatement() from text typed or loaded, which has to rebuild
    // the list.
    connect(edtSQL, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            rebuildList();
    });
    connect(btnWczytaj, &QPushButton::clicked, this, &TEditSQLForm::btnWczytajClick);
    resize(760, 460);
}

// setPlainText() emits textChanged before it returns. Without the flag the handler would first
// build a list from the values left in the table; here it is built once, from the given Values.
void TEditSQLForm::SetStatement(const QString& Sql, const QList<TRaportSQLQuery::Param>& Values)
{
    m_filling = true;
    edtSQL->setPlainText(Sql);
    m_filling = false;
    fillList(TRaportSQLQuery::ParameterList(Sql, Values));
}

void TEditSQLForm::fillList(const QList<TRaportSQLQuery::Param>& Params)
{
    ValueList->setRowCount(0);
    for (const auto& p : Params) {
        const int row = ValueList->rowCount();
        ValueList->insertRow(row);
        auto* name = new QTableWidgetItem(p.Name);
        // Names come from the statement and are read-only; only the value cell can be edited.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        ValueList->setItem(row, 0, name);
        ValueList->setItem(row, 1, new QTableWidgetItem(p.Value));
    }
}

QString TEditSQLForm::Statement() const
{
    return edtSQL->toPlainText();
}

QList<TRaportSQLQuery::Param> TEditSQLForm::Params() const
{
    QList<TRaportSQLQuery::Param> out;
    for (int r = 0; r < ValueList->rowCount(); ++r) {
        // QTableWidget returns null for a cell without an item, which is read here as an empty
        // string.
        const QTableWidgetItem* name = ValueList->item(r, 0);
        const QTableWidgetItem* value = ValueList->item(r, 1);
        out.append({name ? name->text() : QString(), value ? value->text() : QString()});
    }
    return out;
}

void TEditSQLForm::rebuildList()
{
    // The table is read before it is refilled, because fillList() clears it and the typed values
    // would be lost.
    const auto previous = Params();
    const auto next = TRaportSQLQuery::ParameterList(Statement(), previous);
    // An unchanged list keeps the value being typed and the current row.
    if (next != previous)
        fillList(next);
}

void TEditSQLForm::btnWczytajClick()
{
    const QString path = fileChooser()(this);
    if (path.isEmpty())
        return;
    QString text, error;
    if (!TRaportSQLQuery::ReadSqlFile(path, text, error)) {
        // A file that can't be read leaves the editor and the parameter list as they were.
        ShowError(error, this, QStringLiteral("Kel"), 400, 180);
        return;
    }
    // The flag is not set here, so textChanged rebuilds the parameter list for the loaded text,
    // with the current values as the starting point.
    edtSQL->setPlainText(text);
}
