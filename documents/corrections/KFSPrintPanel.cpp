/*
 * Builds the option widgets of the correction's printout and keeps them consistent with each
 * other. Load fills the markings from the database and needs to run before Marking can give an
 * identifier; Prepare resets the remaining options for one printout. The print code reads the
 * public widgets directly, so their state is the panel's result. Two links act while the user
 * works: the duplicate box enables its date, and choosing a marking sets the number of copies.
 */
#include "documents/corrections/KFSPrintPanel.h"

#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// Copy counts stay within 1 to 99, and the spin box clamps anything outside: a stored 0 becomes 1
// and 150 becomes 99.
QSpinBox* kfsCopies(QWidget* Parent, const char* Name)
{
    auto* s = new QSpinBox(Parent);
    s->setObjectName(QLatin1String(Name));
    s->setRange(1, 99);
    s->setValue(1);
    s->setMaximumWidth(60);
    return s;
}

QCheckBox* kfsBox(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* b = new QCheckBox(Caption, Parent);
    b->setObjectName(QLatin1String(Name));
    return b;
}

}  // namespace

TKFSPrintPanel::TKFSPrintPanel(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName(QStringLiteral("KFSPrintPanel"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    // The last widget of each line advances row, so a label or box placed before it must use the
    // plain value to land on the same line.
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Liczba wydruków:"), this), row, 0);
    edtKopie = kfsCopies(this, "edtKopie");
    g->addWidget(edtKopie, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Napis na wydruku:"), this), row, 0);
    cmbOznaczenieDokumentu = new QComboBox(this);
    cmbOznaczenieDokumentu->setObjectName(QStringLiteral("cmbOznaczenieDokumentu"));
    g->addWidget(cmbOznaczenieDokumentu, row++, 1, 1, 2);
    chkDuplikat = kfsBox(this, "chkDuplikat", QStringLiteral("Duplikat dokumentu"));
    edtDataDuplikatu = new QDateEdit(this);
    edtDataDuplikatu->setObjectName(QStringLiteral("edtDataDuplikatu"));
    edtDataDuplikatu->setCalendarPopup(true);
    edtDataDuplikatu->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    g->addWidget(chkDuplikat, row, 0);
    g->addWidget(edtDataDuplikatu, row++, 1, 1, 2);
    chkLogo = kfsBox(this, "chkLogo", QStringLiteral("Logo i kolor"));
    g->addWidget(chkLogo, row++, 0, 1, 3);
    chkNieskorygowane =
        kfsBox(this, "chkNieskorygowane", QStringLiteral("Drukuj również pozycje nieskorygowane"));
    g->addWidget(chkNieskorygowane, row++, 0, 1, 3);
    chkPrintPZ = kfsBox(this, "chkPrintPZ", QStringLiteral("Dokument przyjęcia"));
    edtLPZ = kfsCopies(this, "edtLPZ");
    g->addWidget(chkPrintPZ, row, 0);
    g->addWidget(edtLPZ, row++, 1);
    chkPrintKP = kfsBox(this, "chkPrintKP", QStringLiteral("Dokument kasowy"));
    edtLKP = kfsCopies(this, "edtLKP");
    g->addWidget(chkPrintKP, row, 0);
    g->addWidget(edtLKP, row++, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(row, 1);
    connect(chkDuplikat, &QCheckBox::toggled, this, [this] { updateDuplicateDate(); });
    // The activated signal comes from the user's choice and not from setCurrentIndex, which is why
    // Load sets the copies itself.
    connect(cmbOznaczenieDokumentu, &QComboBox::activated, this,
            [this] { edtKopie->setValue(GetPrintCopies(Marking(), 1)); });
    // No toggle has happened yet, so the date's enabled state has to be set once by hand.
    updateDuplicateDate();
}

// Can be called again: the old entries are cleared first. Each entry carries its ID as item data,
// which Marking returns.
void TKFSPrintPanel::Load(kel::db::Connection& Connection)
{
    cmbOznaczenieDokumentu->clear();
    kel::db::Query marks(Connection, QStringLiteral("SELECT ID, OZNACZENIE, COALESCE(B_DOMYSLNY, false) "
                                                    "FROM OZNACZENIE_DOKUMENTU ORDER BY ID"));
    marks.open();
    int preferred = -1;
    for (bool more = marks.first(); more; more = marks.next()) {
        cmbOznaczenieDokumentu->addItem(marks.field(1).asString(), marks.field(0).asInteger());
        // The first default in ID order wins. With IDs 2, 5 and 7 and defaults on 5 and 7,
        // preferred stays 5 and index 1 is chosen.
        if (marks.field(2).asBoolean() && preferred < 0)
            preferred = marks.field(0).asInteger();
    }
    const int at = cmbOznaczenieDokumentu->findData(preferred);
    // Without a default the search finds nothing and the first marking is taken; an empty table
    // leaves the combo without a selection.
    cmbOznaczenieDokumentu->setCurrentIndex(at >= 0 ? at : (cmbOznaczenieDokumentu->count() > 0 ? 0 : -1));
    edtKopie->setValue(GetPrintCopies(Marking(), 1));
}

// Overwrites whatever the last printout left in these options. The marking and its copies are not
// touched; they come from Load.
void TKFSPrintPanel::Prepare(bool Advance, bool Printed, const QDate& DuplicateDate)
{
    chkDuplikat->setChecked(Printed);
    edtDataDuplikatu->setDate(DuplicateDate);
    chkLogo->setChecked(false);
    chkNieskorygowane->setChecked(ReadSettingBool(QStringLiteral("KFSPRNA"), true));
    chkPrintPZ->setChecked(false);
    edtLPZ->setValue(1);
    chkPrintKP->setChecked(false);
    edtLKP->setValue(1);
    // Hiding does not uncheck. The receipt and cash boxes were cleared above, but the box for
    // unchanged lines keeps the value of its setting even while hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{chkNieskorygowane, chkPrintPZ, edtLPZ, chkPrintKP, edtLKP})
        w->setVisible(!Advance);
    // setChecked signals only a change, so the date is brought into line here also when the box
    // already had this value.
    updateDuplicateDate();
}

// Answers -1 when nothing is selected, since converting the missing data would give 0, which looks
// like an ID.
int TKFSPrintPanel::Marking() const
{
    return cmbOznaczenieDokumentu->currentIndex() < 0 ? -1 : cmbOznaczenieDokumentu->currentData().toInt();
}

void TKFSPrintPanel::updateDuplicateDate()
{
    edtDataDuplikatu->setEnabled(chkDuplikat->isChecked());
}
