/*
 * Builds the options that the print dialog shows for a sales invoice and answers what was chosen.
 * The widgets are made once in the constructor, with the connections that keep dependent fields in
 * step. Before each printout the caller runs Load, which fills the languages and markings from the
 * database, and then Prepare, which resets the duplicate and fits the panel to an export invoice.
 * After the dialog closes the caller reads the boxes directly, and the two lists through Language
 * and Marking, where -1 also stands for an empty list.
 */
#include "documents/sales/FSPrintPanel.h"

#include "core/MirtUtils.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// The box starts at 1 and takes values from Minimum to 99.
QSpinBox* copies(QWidget* Parent, const char* Name, int Minimum)
{
    auto* s = new QSpinBox(Parent);
    s->setObjectName(QLatin1String(Name));
    s->setRange(Minimum, 99);
    s->setValue(1);
    s->setMaximumWidth(60);
    return s;
}

QCheckBox* box(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* b = new QCheckBox(Caption, Parent);
    b->setObjectName(QLatin1String(Name));
    return b;
}

} // namespace

TFSPrintPanel::TFSPrintPanel(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName(QStringLiteral("PrintPanel"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    // The last widget of each line advances row with row++, so a line added in between moves the
    // ones below it down by itself.
    int row = 0;
    auto* printouts = new QLabel(QStringLiteral("Liczba wydruków:"), this);
    edtKopie = copies(this, "edtKopie", 1);
    edtKopie->setToolTip(QStringLiteral("Liczba wydruków"));
    g->addWidget(printouts, row, 0);
    g->addWidget(edtKopie, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Napis na wydruku:"), this), row, 0);
    cmbOznaczenieDokumentu = new QComboBox(this);
    cmbOznaczenieDokumentu->setObjectName(QStringLiteral("cmbOznaczenieDokumentu"));
    g->addWidget(cmbOznaczenieDokumentu, row++, 1, 1, 2);
    lblJezyk = new QLabel(QStringLiteral("Język:"), this);
    cmbJezyk = new QComboBox(this);
    cmbJezyk->setObjectName(QStringLiteral("cmbJezyk"));
    g->addWidget(lblJezyk, row, 0);
    g->addWidget(cmbJezyk, row++, 1, 1, 2);
    chkLogo = box(this, "chkLogo", QStringLiteral("Logo i kolor"));
    g->addWidget(chkLogo, row++, 0, 1, 3);
    chkKodKreskowy = box(this, "chkKodKreskowy", QStringLiteral("kod kreskowy w osobnej kolumnie"));
    g->addWidget(chkKodKreskowy, row++, 0, 1, 3);
    chkPrintWZ = box(this, "chkPrintWZ", QStringLiteral("Dokument wydania"));
    edtLWZ = copies(this, "edtLWZ", 1);
    g->addWidget(chkPrintWZ, row, 0);
    g->addWidget(edtLWZ, row++, 1);
    chkTransportowy = box(this, "chkTransportowy", QStringLiteral("Dokument transportowy"));
    chkTransportowy->setToolTip(QStringLiteral("Drukowanie dokumentu transportowego"));
    // Ticked only here. Neither Load nor Prepare touches it, so the user's choice lasts from one
    // print to the next while the panel exists.
    chkTransportowy->setChecked(true);
    g->addWidget(chkTransportowy, row++, 0, 1, 3);
    chkPrintKP = box(this, "chkPrintKP", QStringLiteral("Dokument kasowy"));
    edtLKP = copies(this, "edtLKP", 1);
    g->addWidget(chkPrintKP, row, 0);
    g->addWidget(edtLKP, row++, 1);
    chkDD = box(this, "chkDD", QStringLiteral("Dowód dostawy"));
    edtDD = copies(this, "edtDD", 1);
    g->addWidget(chkDD, row, 0);
    g->addWidget(edtDD, row++, 1);
    chkDuplikat = box(this, "chkDuplikat", QStringLiteral("Duplikat dokumentu"));
    edtDataDuplikatu = new QDateEdit(this);
    edtDataDuplikatu->setObjectName(QStringLiteral("edtDataDuplikatu"));
    edtDataDuplikatu->setCalendarPopup(true);
    edtDataDuplikatu->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    g->addWidget(chkDuplikat, row, 0);
    g->addWidget(edtDataDuplikatu, row++, 1, 1, 2);
    chkSpecyfikacjaDoFakturyEksportowej =
        box(this, "chkSpecyfikacjaDoFakturyEksportowej", QStringLiteral("Specyfikacja do faktury eksportowej"));
    chkSpecyfikacjaDoFakturyEksportowej->setChecked(true);
    g->addWidget(chkSpecyfikacjaDoFakturyEksportowej, row++, 0, 1, 3);
    g->setColumnStretch(2, 1);
    // row now points one past the last line; this empty row takes the spare height and keeps the
    // options together at the top.
    g->setRowStretch(row, 1);

    connect(chkDuplikat, &QCheckBox::toggled, this, [this] { UpdateDuplicateDateEdit(); });
    connect(chkPrintWZ, &QCheckBox::toggled, this, [this] { UpdateTransportBox(); });
    // A marking chosen brings the printouts remembered for it; markings
    // without a remembered number print once.
    connect(cmbOznaczenieDokumentu, &QComboBox::activated, this,
            [this] { edtKopie->setValue(GetPrintCopies(Marking(), 1)); });
    // toggled is not emitted for the state a box starts in, so the date field has to be disabled
    // once by hand.
    UpdateDuplicateDateEdit();
}

// Runs again for each printout, so changes in the tables are picked up and both selections return
// to their defaults.
void TFSPrintPanel::Load(kel::db::Connection& Connection)
{
    cmbJezyk->clear();
    cmbJezyk->addItem(QStringLiteral("polski"), -1);
    // The id -1 is left out because Polish was just added under that value; it would otherwise
    // appear twice.
    kel::db::Query languages(Connection, QStringLiteral("SELECT ID, NAZWA FROM JEZYK WHERE ID <> -1 ORDER BY NAZWA, ID"));
    languages.open();
    for (bool more = languages.first(); more; more = languages.next())
        cmbJezyk->addItem(languages.field(1).asString(), languages.field(0).asInteger());
    cmbJezyk->setCurrentIndex(0);
    // Polish is always in the list, so a choice exists only from the second entry on.
    const bool choice = cmbJezyk->count() > 1;
    lblJezyk->setVisible(choice);
    cmbJezyk->setVisible(choice);

    cmbOznaczenieDokumentu->clear();
    // Puts the markings 0, 1, 3, 4 and 2 in this order, not by their ids.
    kel::db::Query marks(Connection, QStringLiteral("SELECT ID, OZNACZENIE, COALESCE(B_DOMYSLNY, false) FROM OZNACZENIE_DOKUMENTU "
                                                    "ORDER BY CASE WHEN ID = 0 THEN 1 WHEN ID = 1 THEN 2 WHEN ID = 2 THEN 5 "
                                                    "WHEN ID = 3 THEN 3 WHEN ID = 4 THEN 4 END, ID"));
    marks.open();
    int preferred = -1;
    for (bool more = marks.first(); more; more = marks.next()) {
        cmbOznaczenieDokumentu->addItem(marks.field(1).asString(), marks.field(0).asInteger());
        // If several markings are flagged as default, the first in the list's order wins.
        if (marks.field(2).asBoolean() && preferred < 0)
            preferred = marks.field(0).asInteger();
    }
    // Without a default the first entry is taken. An empty list gives id 0, which SetMarking does
    // not find, so Marking() then answers -1. Selecting from code does not emit activated, so the
    // number of printouts stays as it is.
    SetMarking(preferred >= 0 ? preferred : cmbOznaczenieDokumentu->itemData(0).toInt());
}

void TFSPrintPanel::Prepare(bool ExportInvoice, const QDate& DuplicateDate)
{
    m_export = ExportInvoice;
    // Each printout starts as an original; a duplicate has to be asked for anew, with the given
    // date already filled in.
    chkDuplikat->setChecked(false);
    edtDataDuplikatu->setDate(DuplicateDate);
    chkSpecyfikacjaDoFakturyEksportowej->setVisible(ExportInvoice);
    // Called directly because setChecked emits nothing when the box was already clear.
    UpdateDuplicateDateEdit();
    UpdateTransportBox();
}

int TFSPrintPanel::Language() const
{
    return cmbJezyk->currentIndex() < 0 ? -1 : cmbJezyk->currentData().toInt();
}

int TFSPrintPanel::Marking() const
{
    return cmbOznaczenieDokumentu->currentIndex() < 0 ? -1 : cmbOznaczenieDokumentu->currentData().toInt();
}

void TFSPrintPanel::SetMarking(int Id)
{
    const int index = cmbOznaczenieDokumentu->findData(Id);
    // An id not in the list leaves the current selection as it was.
    if (index < 0)
        return;
    cmbOznaczenieDokumentu->setCurrentIndex(index);
}

void TFSPrintPanel::UpdateDuplicateDateEdit()
{
    edtDataDuplikatu->setEnabled(chkDuplikat->isChecked());
}

void TFSPrintPanel::UpdateTransportBox()
{
    // Both are needed: an export invoice and a ticked issue document. The caller tests this hidden
    // state before it prints the transport document, so a box that is ticked but hidden has no
    // effect.
    chkTransportowy->setVisible(m_export && chkPrintWZ->isChecked());
}
