/*
 * Shows and saves the texts, flags and image paths that steer printed documents, and manages the
 * list of invoice headers. Each page builder ties its controls to a pair of kind and number
 * through bind; FormShow and btnOKClick then move values between those controls and the database
 * by that key alone. Two controls go their own way: the workstation text is a local setting, and
 * the document mark has its own routines. Headers are added, edited and deleted at once through
 * their editors and SQL, independently of OK.
 */
#include "masterdata/settings/OpcjeWydrDokument.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtSettings.h"
#include "ui/DataCombos.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kel::settings::TPrintKey;

namespace {

// Adds a captioned edit to the form. The limit of 1000 characters applies wherever the caller
// gives no other.
QLineEdit* lineRow(QFormLayout* Form, QWidget* Parent, const QString& Caption, const QString& Name, int MaxLength = 1000)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    e->setMaxLength(MaxLength);
    Form->addRow(Caption, e);
    return e;
}

QCheckBox* check(QWidget* Parent, QLayout* Layout, const QString& Caption, const QString& Name)
{
    auto* c = new QCheckBox(Caption, Parent);
    c->setObjectName(Name);
    Layout->addWidget(c);
    return c;
}

// A header without a start or end date has a null value and shows an empty cell; other dates
// appear in the form 2024-03-01.
QString dateText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Builds the pages first and connects the tab signal afterwards, because pageChanged uses controls
// from all five pages and the first addTab already changes the current tab.
TOpcjeWydrukuDokumentu::TOpcjeWydrukuDokumentu(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("TOpcjeWydrukuDokumentu"));
    setWindowTitle(QStringLiteral("Opcje wydruku dokumentów"));
    // Both the button and the keyboard of a file box go through this function object, so replacing
    // it changes the dialog for both. An empty result means the user cancelled.
    chooseFile = [](QWidget* Parent, const QString& Title) {
        return QFileDialog::getOpenFileName(Parent, Title, QString(),
                                            QStringLiteral("Obrazy (*.png *.jpg *.jpeg *.bmp *.gif);;Wszystkie pliki (*)"));
    };
    auto* outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(6, 6, 6, 6);
    pcMain = new QTabWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->addTab(pageCommon(), QStringLiteral(" Wspólne "));
    pcMain->addTab(pageSales(), QStringLiteral("Dokumenty sprzedaży"));
    pcMain->addTab(pageDemand(), QStringLiteral("Wezwanie do zapłaty"));
    pcMain->addTab(pageWarehouse(), QStringLiteral("Dokumenty magazynowe"));
    pcMain->addTab(pageHeaders(), QStringLiteral("Nagłówki dokumentów sprzedażowych"));
    pcMain->setMinimumWidth(740);
    outer->addWidget(pcMain);
    connect(pcMain, &QTabWidget::currentChanged, this, &TOpcjeWydrukuDokumentu::pageChanged);
    pcMain->setCurrentIndex(0);
    // The combo is created by pageSales, so this must come after the pages are built.
    SetupDocumentMarkCombo(*DM, cmbOznaczenieDokumentu);
}

// Ties a control to one print parameter. A second bind with the same pair would replace the first,
// and the earlier control would then be neither loaded nor saved. The pair must also be listed in
// PrintParameters for btnOKClick to save it.
void TOpcjeWydrukuDokumentu::bind(int Kind, int Number, QWidget* Control)
{
    m_controls.insert(TPrintKey(Kind, Number), Control);
}

// Makes a read-only path box with a choose and a clear button. The result is the edit; callers
// place its parentWidget, the row holding all three, into the form. Only the path is kept in the
// box, and the file itself is not opened here.
QLineEdit* TOpcjeWydrukuDokumentu::fileBox(QWidget* Parent, const QString& Name, const QString& Title)
{
    auto* row = new QWidget(Parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLineEdit(row);
    e->setObjectName(Name);
    e->setReadOnly(true);
    // A read-only edit ignores typing, so the window watches its keys and handles them in
    // eventFilter.
    e->installEventFilter(this);
    auto* choose = new QToolButton(row);
    choose->setText(QStringLiteral("..."));
    choose->setToolTip(Title);
    auto* clear = new QToolButton(row);
    clear->setText(QStringLiteral("X"));
    clear->setObjectName(Name + QStringLiteral("Clear"));
    h->addWidget(e, 1);
    h->addWidget(choose);
    h->addWidget(clear);
    // The entry does two jobs: it marks the edit as a file box for eventFilter and supplies the
    // title when the dialog is opened from the keyboard.
    m_fileTitles.insert(e, Title);
    connect(choose, &QToolButton::clicked, this, [this, e, Title] {
        const QString file = chooseFile(this, Title);
        if (!file.isEmpty())
            e->setText(file);
    });
    connect(clear, &QToolButton::clicked, e, &QLineEdit::clear);
    return e;
}

// Gives the file boxes their keys: Delete clears the path and Ctrl+Down opens the file dialog.
// Events of other objects, and other keys, go on to the base form.
bool TOpcjeWydrukuDokumentu::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* e = qobject_cast<QLineEdit*>(Watched);
    if (e && m_fileTitles.contains(e) && Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        if (k->key() == Qt::Key_Delete) {
            e->clear();
            return true;
        }
        if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::ControlModifier)) {
            const QString file = chooseFile(this, m_fileTitles.value(e));
            if (!file.isEmpty())
                e->setText(file);
            // The key counts as handled even when the dialog was cancelled, so it is not passed on
            // to the edit; the old path stays.
            return true;
        }
    }
    return TBaseModalForm::eventFilter(Watched, Event);
}

QWidget* TOpcjeWydrukuDokumentu::pageCommon()
{
    auto* page = new QWidget(pcMain);
    auto* f = new QFormLayout(page);
    edtN1 = lineRow(f, page, QStringLiteral("Linia 1:"), QStringLiteral("edtN1"));
    edtN1->setToolTip(QStringLiteral("Linia 1 nagłówka dokumentu - nazwa firmy"));
    edtN2 = lineRow(f, page, QStringLiteral("Linia 2:"), QStringLiteral("edtN2"));
    edtN2->setToolTip(QStringLiteral("Linia 2 naglówka dokumentu -  adres firmy"));
    edtN3 = lineRow(f, page, QStringLiteral("Linia 3:"), QStringLiteral("edtN3"));
    edtN3->setToolTip(QStringLiteral("Linia 3 nagłówka dokumentu - kontakt: telefon, fax, email, www"));
    auto* export_ = new QCheckBox(QStringLiteral("Drukuj dodatkowe linie na dokumentach eksportowych"), page);
    export_->setObjectName(QStringLiteral("chkEksport"));
    f->addRow(export_);
    edtSciezkaLogo = fileBox(page, QStringLiteral("edtSciezkaLogo"), QStringLiteral("Wybierz logo na dokumenty"));
    f->addRow(QStringLiteral("Logo:"), edtSciezkaLogo->parentWidget());
    // Not bound to a print parameter: this text belongs to the workstation, and FormShow and
    // btnOKClick read and write it as the local setting PRNN1.
    edtPRNN1 = lineRow(f, page, QStringLiteral("Tekst stanowiska:"), QStringLiteral("edtPRNN1"));
    // The numbers are the stored keys and do not follow the order on the page. Numbers 4 to 6 of
    // kind 0 are taken by pageDemand, so a new field here must not reuse them.
    bind(0, 1, edtN1);
    bind(0, 2, edtN2);
    bind(0, 3, edtN3);
    bind(0, 7, edtSciezkaLogo);
    bind(0, 9, export_);
    return page;
}

// Builds the sales page, whose parameters all have kind 3. The document mark combo is left
// unbound, since its value is not a print parameter.
QWidget* TOpcjeWydrukuDokumentu::pageSales()
{
    auto* page = new QWidget(pcMain);
    auto* v = new QVBoxLayout(page);
    v->setSpacing(3);
    bind(3, 3, check(page, v, QStringLiteral("Kod kreskowy przy nazwie towaru"), QStringLiteral("chkKodKreskowy")));
    bind(3, 1, check(page, v, QStringLiteral("Deklaracja przy podpisie odbierającego"), QStringLiteral("chkDeklaracja")));
    bind(3, 6, check(page, v, QStringLiteral("Wartość rabatu wyświetlana przy pozycji faktury"), QStringLiteral("chkRabat")));
    bind(3, 8, check(page, v, QStringLiteral("Dodatkowy opis z wartością PLN na fakturze w obcej walucie"),
                     QStringLiteral("chkWartoscPLN")));
    bind(3, 9, check(page, v, QStringLiteral("Wydrukuj ceny netto dla faktury z podatkiem liczonym od kwoty brutto"),
                     QStringLiteral("chkCenyNetto")));
    auto* pk = new QHBoxLayout;
    rbPKWiUZamiastSymbolu = new QRadioButton(QStringLiteral("PKWiU zamiast symbolu"), page);
    rbPKWiUZamiastSymbolu->setObjectName(QStringLiteral("rbPKWiUZamiastSymbolu"));
    rbPKWiUPrzyNazwie = new QRadioButton(QStringLiteral("PKWiU przy nazwie towaru"), page);
    rbPKWiUPrzyNazwie->setObjectName(QStringLiteral("rbPKWiUPrzyNazwie"));
    // The choice that stands when no value is stored for the pair 3, 5; FormShow changes it only
    // if the parameter is present.
    rbPKWiUPrzyNazwie->setChecked(true);
    pk->addWidget(rbPKWiUZamiastSymbolu);
    pk->addWidget(rbPKWiUPrzyNazwie);
    pk->addStretch();
    v->addLayout(pk);
    // One flag covers both radio buttons: they share a parent and so exclude each other, and "off"
    // here means the other one is checked.
    bind(3, 5, rbPKWiUZamiastSymbolu);
    auto* f = new QFormLayout;
    edtTekstDeklaracji = lineRow(f, page, QStringLiteral("Tekst deklaracji:"), QStringLiteral("edtTekstDeklaracji"));
    memoFS = new QPlainTextEdit(page);
    memoFS->setObjectName(QStringLiteral("memoFS"));
    // Tab moves to the next field, as in the single-line edits, and does not insert a tab
    // character into the remarks.
    memoFS->setTabChangesFocus(true);
    memoFS->setFixedHeight(60);
    f->addRow(QStringLiteral("Uwagi na fakturze:"), memoFS);
    edtZnakWodny = fileBox(page, QStringLiteral("edtZnakWodny"), QStringLiteral("Wybierz znak wodny na dokumenty sprzedaży"));
    f->addRow(QStringLiteral("Znak wodny:"), edtZnakWodny->parentWidget());
    cmbOznaczenieDokumentu = new QComboBox(page);
    cmbOznaczenieDokumentu->setObjectName(QStringLiteral("cmbOznaczenieDokumentu"));
    f->addRow(QStringLiteral("Oznaczenie dokumentu:"), cmbOznaczenieDokumentu);
    v->addLayout(f);
    v->addStretch();
    bind(3, 2, edtTekstDeklaracji);
    bind(3, 4, memoFS);
    bind(3, 7, edtZnakWodny);
    return page;
}

QWidget* TOpcjeWydrukuDokumentu::pageDemand()
{
    auto* page = new QWidget(pcMain);
    auto* f = new QFormLayout(page);
    edtKodeks = lineRow(f, page, QStringLiteral("Podstawa prawna:"), QStringLiteral("edtKodeks"));
    edtSposobZaplaty = lineRow(f, page, QStringLiteral("Sposób zapłaty:"), QStringLiteral("edtSposobZaplaty"));
    edtWezwanieNieaktualne =
        lineRow(f, page, QStringLiteral("Tekst anulujący:"), QStringLiteral("edtWezwanieNieaktualne"));
    // These share kind 0 with the common page, so their numbers continue that series: 4, 5 and 6
    // lie between its 3 and 7.
    bind(0, 4, edtKodeks);
    bind(0, 5, edtSposobZaplaty);
    bind(0, 6, edtWezwanieNieaktualne);
    return page;
}

QWidget* TOpcjeWydrukuDokumentu::pageWarehouse()
{
    auto* page = new QWidget(pcMain);
    auto* f = new QFormLayout(page);
    edtWZNumerDokumentu = lineRow(f, page, QStringLiteral("Tekst pod numerem:"), QStringLiteral("edtWZNumerDokumentu"));
    edtWZOsobaOdbierajaca =
        lineRow(f, page, QStringLiteral("Osoba odbierająca:"), QStringLiteral("edtWZOsobaOdbierajaca"));
    auto* value = new QCheckBox(QStringLiteral("Wartość magazynowa przy pozycji wydania wewnętrznego "), page);
    value->setObjectName(QStringLiteral("chkWartoscMagazynowa"));
    f->addRow(value);
    bind(11, 1, edtWZNumerDokumentu);
    bind(11, 2, edtWZOsobaOdbierajaca);
    bind(11, 3, value);
    return page;
}

// Builds the header list and its menu. A row stands for one header of one of three kinds, numbered
// 0 to 2 in the order of the captions below; the same numbers select the editor in
// openHeaderEditor and the table in DeleteHeader, so the order must not change on its own.
QWidget* TOpcjeWydrukuDokumentu::pageHeaders()
{
    auto* page = new QWidget(pcMain);
    auto* v = new QVBoxLayout(page);
    tblNaglowki = new QTableWidget(0, 3, page);
    tblNaglowki->setObjectName(QStringLiteral("tblNaglowki"));
    tblNaglowki->setHorizontalHeaderLabels({QStringLiteral("Nazwa"), QStringLiteral("Od"), QStringLiteral("Do")});
    tblNaglowki->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblNaglowki->setSelectionMode(QAbstractItemView::SingleSelection);
    tblNaglowki->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblNaglowki->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tblNaglowki->verticalHeader()->hide();
    tblNaglowki->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(tblNaglowki);
    pmNaglowek = new QMenu(this);
    pmNaglowek->setObjectName(QStringLiteral("pmNaglowek"));
    const QString addCaptions[3] = {QStringLiteral("Dodaj nagłówek dla faktury"),
                                    QStringLiteral("Dodaj nagłówek dla faktury zaliczkowej"),
                                    QStringLiteral("Dodaj nagłówek dla faktury końcowej")};
    const QString kindNames[3] = {QStringLiteral("faktury"), QStringLiteral("faktury zaliczkowej"),
                                  QStringLiteral("faktury końcowej")};
    // k is captured by value, so each action keeps its own kind. The add actions stay visible with
    // any row, while UpdateHeaderMenu shows the edit and delete actions only for the kind of the
    // current row.
    for (int k = 0; k < 3; ++k)
        actDodaj[k] = pmNaglowek->addAction(addCaptions[k], this, [this, k] { AddHeader(k); });
    pmNaglowek->addSeparator();
    for (int k = 0; k < 3; ++k)
        actEdytuj[k] = pmNaglowek->addAction(QStringLiteral("Edytuj nagłówek ") + kindNames[k], this,
                                             &TOpcjeWydrukuDokumentu::EditHeader);
    for (int k = 0; k < 3; ++k)
        actUsun[k] = pmNaglowek->addAction(QStringLiteral("Usuń nagłówek ") + kindNames[k], this,
                                           &TOpcjeWydrukuDokumentu::DeleteHeader);
    // The signal gives the position in viewport coordinates, so it is the viewport that maps it to
    // the screen; mapping from the table itself would shift the menu by the height of the header.
    connect(tblNaglowki, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateHeaderMenu();
        pmNaglowek->popup(tblNaglowki->viewport()->mapToGlobal(at));
    });
    connect(tblNaglowki, &QTableWidget::currentCellChanged, this, [this] { UpdateHeaderMenu(); });
    connect(tblNaglowki, &QTableWidget::cellDoubleClicked, this, [this] { EditHeader(); });
    return page;
}

// Puts the focus on the main control of the page that was opened. The array follows the order of
// the addTab calls in the constructor, so a new or moved page needs the same change here. An index
// of -1, meaning no page, is ignored.
void TOpcjeWydrukuDokumentu::pageChanged(int Index)
{
    QWidget* first[] = {edtN1, cmbOznaczenieDokumentu, edtKodeks, edtWZNumerDokumentu, tblNaglowki};
    if (Index >= 0 && Index < 5)
        first[Index]->setFocus();
}

// The kind stored in the first cell of the current row, or -1 without a row. Kind 0 is a real
// kind, so 0 cannot stand for "none" here as it does in CurrentHeaderId.
int TOpcjeWydrukuDokumentu::CurrentHeaderKind() const
{
    const int row = tblNaglowki->currentRow();
    return row < 0 ? -1 : tblNaglowki->item(row, 0)->data(Qt::UserRole).toInt();
}

// The id stored beside the kind in the first cell; 0 means that no row is current, which
// EditHeader and DeleteHeader test before they act.
int TOpcjeWydrukuDokumentu::CurrentHeaderId() const
{
    const int row = tblNaglowki->currentRow();
    return row < 0 ? 0 : tblNaglowki->item(row, 0)->data(Qt::UserRole + 1).toInt();
}

// With no current row the kind is -1, which matches no k, so all edit and delete actions are
// hidden and only the add actions remain.
void TOpcjeWydrukuDokumentu::UpdateHeaderMenu()
{
    const int kind = CurrentHeaderKind();
    for (int k = 0; k < 3; ++k) {
        actEdytuj[k]->setVisible(k == kind);
        actUsun[k]->setVisible(k == kind);
    }
}

// Reads the header list again from the database and tries to keep the user's row current. It runs
// when the window is shown, after each use of an editor and after a successful delete.
void TOpcjeWydrukuDokumentu::RefreshHeaders()
{
    // Read before the rows are removed, since both values live in the cells.
    const int keepKind = CurrentHeaderKind();
    const int keepId = CurrentHeaderId();
    tblNaglowki->setRowCount(0);
    kel::db::Query q(QueryConnection(), kel::settings::InvoiceHeadersSql());
    q.open();
    int row = 0, current = -1;
    for (bool ok = q.first(); ok; ok = q.next(), ++row) {
        tblNaglowki->insertRow(row);
        auto* name = new QTableWidgetItem(q[QStringLiteral("NAZWA")].asString());
        const int kind = q[QStringLiteral("RODZAJ")].asInteger();
        const int id = q[QStringLiteral("ID")].asInteger();
        name->setData(Qt::UserRole, kind);
        name->setData(Qt::UserRole + 1, id);
        tblNaglowki->setItem(row, 0, name);
        tblNaglowki->setItem(row, 1, new QTableWidgetItem(dateText(q[QStringLiteral("START_DATE")].value())));
        tblNaglowki->setItem(row, 2, new QTableWidgetItem(dateText(q[QStringLiteral("END_DATE")].value())));
        // Kind and id must both match: if the row of kind 1 with id 5 was current, a row of kind 0
        // with id 5 is not taken for it.
        if (kind == keepKind && id == keepId)
            current = row;
    }
    // When the former row is gone, for instance after a delete, the first row becomes current. In
    // an empty list current stays -1 and no cell is selected.
    if (current < 0 && row > 0)
        current = 0;
    tblNaglowki->setCurrentCell(current, 0);
    // Called directly because currentCellChanged is not emitted when the current cell stays the
    // same, as with a list that was empty and is still empty.
    UpdateHeaderMenu();
}

namespace {

// The header editor of a kind through its launcher (id 0: a new header).
bool openHeaderEditor(int Kind, int Id, QWidget* Owner)
{
    // An unknown kind, such as the -1 of "no row", opens nothing and gives false.
    switch (Kind) {
    case 0:
        return ShowEditFakturaNaglowekForm(Id, {.Owner = Owner});
    case 1:
        return ShowEditFakturaZaliczkowaNaglowekForm(Id, {.Owner = Owner});
    case 2:
        return ShowEditFakturaKoncowaNaglowekForm(Id, {.Owner = Owner});
    default:
        return false;
    }
}

} // namespace

// The list is read again whatever the editor returned, so a cancelled editor costs one extra query
// and changes nothing.
void TOpcjeWydrukuDokumentu::AddHeader(int Kind)
{
    openHeaderEditor(Kind, 0, this);
    RefreshHeaders();
}

void TOpcjeWydrukuDokumentu::EditHeader()
{
    const int id = CurrentHeaderId();
    // Without this test a double click or menu call with no current row would pass id 0, which the
    // editors take as a request for a new header.
    if (id == 0)
        return;
    openHeaderEditor(CurrentHeaderKind(), id, this);
    RefreshHeaders();
}

// Deletes the current header after a question. The kind decides the table, because an id alone
// does not say which of the header tables it belongs to. The list is read again only if the
// statement succeeded.
void TOpcjeWydrukuDokumentu::DeleteHeader()
{
    const int id = CurrentHeaderId();
    const QString table = kel::settings::InvoiceHeaderTable(CurrentHeaderKind());
    // Also protects the next step: an id other than 0 proves that a row is current, so its first
    // cell exists when the name is read.
    if (id == 0 || table.isEmpty())
        return;
    const QString name = tblNaglowki->item(tblNaglowki->currentRow(), 0)->text();
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć nagłówek „%1”?").arg(name), this, false, QStringLiteral("Kel"),
                     400, 180))
        return;
    // The table name comes from the fixed list above, the id is an integer.
    if (DM->ExecSQLFmtOn(QStringLiteral("DELETE FROM %s WHERE ID = %d"), {SqlIdentifier{table.toLower()}, id},
                         QueryConnection(), {}, true, this))
        RefreshHeaders();
}

// Fills the window each time it is shown: the headers, the local workstation text, then the print
// parameters found in the database. A control whose parameter has no stored value keeps the state
// it had.
void TOpcjeWydrukuDokumentu::FormShow()
{
    TBaseModalForm::FormShow();
    RefreshHeaders();
    edtPRNN1->setText(ReadSettingString(QStringLiteral("PRNN1"), QString()));
    const QMap<TPrintKey, QString> values = kel::settings::LoadPrintParameters(QueryConnection());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // A stored pair with no control here gives a null pointer; the casts then give null as
        // well and the value is skipped.
        QWidget* c = m_controls.value(it.key());
        if (auto* e = qobject_cast<QLineEdit*>(c))
            e->setText(it.value());
        else if (auto* m = qobject_cast<QPlainTextEdit*>(c))
            m->setPlainText(it.value());
        else if (c == rbPKWiUZamiastSymbolu)
            (kel::settings::PrintFlag(it.value()) ? rbPKWiUZamiastSymbolu : rbPKWiUPrzyNazwie)->setChecked(true);
        else if (auto* b = qobject_cast<QCheckBox*>(c))
            b->setChecked(kel::settings::PrintFlag(it.value()));
    }
    // Showing the window does not change the tab, so no signal arrives and the focus has to be set
    // by a direct call.
    pageChanged(pcMain->currentIndex());
}

// Saves the print parameters to the database first, and only after that succeeds touches the local
// setting, the copies in memory and the document mark. A failed save therefore leaves those three
// as they were.
void TOpcjeWydrukuDokumentu::btnOKClick()
{
    QMap<TPrintKey, QString> values;
    // The list of parameters leads and not the bound controls, so each listed pair gets a value;
    // one without a control would be written as empty text.
    for (const kel::settings::TPrintParameter& p : kel::settings::PrintParameters()) {
        QWidget* c = m_controls.value(TPrintKey(p.Kind, p.Number));
        QString v;
        if (auto* e = qobject_cast<QLineEdit*>(c))
            v = e->text();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(c))
            v = m->toPlainText();
        else if (auto* b = qobject_cast<QAbstractButton*>(c))
            v = kel::settings::PrintFlagText(b->isChecked());
        values.insert(TPrintKey(p.Kind, p.Number), v);
    }
    QString error;
    // On failure the window stays open with what the user entered, and the error text is added to
    // the message.
    if (!kel::settings::SavePrintParameters(QueryConnection(), values, &error)) {
        ShowError(QStringLiteral("Nie udało się zapisać opcji wydruku; nic nie zostało zmienione.\r\n") + error, this,
                  QStringLiteral("Kel"), 400, 180);
        SetModalResult(mrNone);
        return;
    }
    WriteSettingString(QStringLiteral("PRNN1"), edtPRNN1->text());
    // Copies of the pairs 0, 7 (logo) and 3, 7 (watermark), refreshed so that this running program
    // uses the new paths without reading the database again.
    MirtValues.PrintText07 = edtSciezkaLogo->text();
    MirtValues.PrintText37 = edtZnakWodny->text();
    const QVariant mark = cmbOznaczenieDokumentu->currentData();
    // With nothing chosen in the combo currentData is invalid, and the default mark is left alone;
    // toInt would otherwise turn it into 0.
    if (mark.isValid())
        SetDefaultDocumentMark(*DM, mark.toInt());
}
