/*
 * Builds a report's parameter dialog out of rows that AddLookup and AddCustomerField append, each
 * kept in a vector and found again by its ValueName. That one name keys the incoming values, the
 * results and, for lookups, the remembered setting. Rows have to be added before SetValues runs,
 * because it fills the combo boxes from their queries and only then selects identifiers in them.
 * Every change of a combo box rechecks all lookups to enable OK, and Results collects the final
 * state.
 */
#include "reports/base/ReportParamDialog.h"

#include "core/MirtDM.h"
#include "core/MirtSettings.h"
#include "platform/db/Query.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QAction>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TReportParamDialog::TReportParamDialog(QWidget* Owner, const QString& Name)
    : TBaseRaportParamForm(Owner, Name)
{
    // The base form must already have given pnlTlo a vertical box layout that ends in a stretch,
    // since the fields go in just before its last item.
    auto* tlo = qobject_cast<QVBoxLayout*>(pnlTlo->layout());
    auto* fields = new QWidget(pnlTlo);
    m_fields = new QFormLayout(fields);
    m_fields->setContentsMargins(0, 8, 0, 4);
    m_fields->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Below the period panel, above the stretch.
    tlo->insertWidget(tlo->count() - 1, fields);
}

// The new combo box stays empty, with no current row, until OpenLookups fills it; until then
// ValidateParams fails.
QComboBox* TReportParamDialog::AddLookup(const QString& Label, const QString& ValueName, const QString& Sql,
                                         const QString& AllCaption, const QString& Prefix,
                                         const QString& AllFragment)
{
    auto* combo = new QComboBox(m_fields->parentWidget());
    combo->setObjectName(QStringLiteral("cb") + ValueName);
    combo->setMinimumWidth(220);
    m_fields->addRow(new QLabel(Label, m_fields->parentWidget()), combo);
    m_lookups.append({combo, ValueName, Sql, AllCaption, Prefix, AllFragment});
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateOkButton(); });
    // Each added row makes the dialog as tall as its new size hint; a width already above 360 is
    // kept.
    resize(std::max(width(), 360), sizeHint().height());
    return combo;
}

// The pointer leads into m_lookups, so it must not be kept across another AddLookup, which may
// move the entries. With duplicate names the first entry wins.
const TReportParamDialog::Lookup* TReportParamDialog::find(const QString& ValueName) const
{
    for (const Lookup& l : m_lookups)
        if (l.ValueName == ValueName)
            return &l;
    return nullptr;
}

// An unknown name gives -1 too, just like a combo box without a current row.
int TReportParamDialog::LookupId(const QString& ValueName) const
{
    const Lookup* l = find(ValueName);
    if (!l || l->Combo->currentIndex() < 0)
        return -1;
    return l->Combo->currentData().toInt();
}

QString TReportParamDialog::LookupFragment(const QString& ValueName) const
{
    const Lookup* l = find(ValueName);
    if (!l || l->Combo->currentIndex() < 0)
        return QString();
    const int id = l->Combo->currentData().toInt();
    // With the prefix ", magazyn: " and the row "A" the fragment is ", magazyn: A"; identifier 0
    // ignores the row's text and takes AllFragment.
    return id == 0 ? l->AllFragment : l->Prefix + l->Combo->currentText();
}

void TReportParamDialog::SetLookupId(const QString& ValueName, int Id)
{
    const Lookup* l = find(ValueName);
    if (!l)
        return;
    const int index = l->Combo->findData(Id);
    // In a combo box not filled yet both searches give -1, so nothing becomes selected.
    l->Combo->setCurrentIndex(index >= 0 ? index : l->Combo->findData(0));
}

QLineEdit* TReportParamDialog::AddCustomerField(const QString& Label, const QString& ValueName)
{
    auto* edit = new QLineEdit(m_fields->parentWidget());
    edit->setObjectName(QStringLiteral("edt") + ValueName);
    // Read-only, so that typing cannot leave a text that matches no customer; eventFilter turns
    // the keys into picking or resetting instead.
    edit->setReadOnly(true);
    edit->setMinimumWidth(220);
    edit->setText(QStringLiteral("<Wszyscy>"));
    QAction* button = edit->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    // The name is captured rather than a pointer to the entry, because a later AddCustomerField
    // may move the entries of m_customers.
    connect(button, &QAction::triggered, this, [this, ValueName] { PickCustomer(ValueName, QString()); });
    edit->installEventFilter(this);
    m_fields->addRow(new QLabel(Label, m_fields->parentWidget()), edit);
    m_customers.append({edit, ValueName, 0, QString()});
    resize(std::max(width(), 360), sizeHint().height());
    return edit;
}

// Like find, this points into the vector: use the result before another customer field is added.
TReportParamDialog::Customer* TReportParamDialog::findCustomer(const QString& ValueName)
{
    for (Customer& c : m_customers)
        if (c.ValueName == ValueName)
            return &c;
    return nullptr;
}

const TReportParamDialog::Customer* TReportParamDialog::findCustomer(const QString& ValueName) const
{
    return const_cast<TReportParamDialog*>(this)->findCustomer(ValueName);
}

// An unknown name gives 0, the same as all customers.
int TReportParamDialog::CustomerId(const QString& ValueName) const
{
    const Customer* c = findCustomer(ValueName);
    return c ? c->Id : 0;
}

QString TReportParamDialog::CustomerName(const QString& ValueName) const
{
    const Customer* c = findCustomer(ValueName);
    return c && c->Id != 0 ? c->Name : QString();
}

QString TReportParamDialog::CustomerFragment(const QString& ValueName) const
{
    const Customer* c = findCustomer(ValueName);
    return QStringLiteral(", kontrahent: ") + (c && c->Id != 0 ? c->Name : QStringLiteral("<Wszyscy>"));
}

void TReportParamDialog::SetCustomerId(const QString& ValueName, int Id)
{
    Customer* c = findCustomer(ValueName);
    if (!c)
        return;
    // Reset first, so that an identifier with no row in FIRMA ends as all customers and not as the
    // previous one.
    c->Id = 0;
    c->Name.clear();
    if (Id != 0) {
        kel::db::Query q(QueryConnection(),
                         QStringLiteral("SELECT COALESCE(NAZWAZWYCZAJOWA, NAZWA) AS NAZWA FROM FIRMA WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), Id);
        q.open();
        if (!q.isEmpty()) {
            c->Id = Id;
            c->Name = q.field(QStringLiteral("NAZWA")).asString();
        }
    }
    c->Edit->setText(c->Id != 0 ? c->Name : QStringLiteral("<Wszyscy>"));
}

void TReportParamDialog::PickCustomer(const QString& ValueName, const QString& FilterText)
{
    Customer* c = findCustomer(ValueName);
    if (!c)
        return;
    // The picker gives back the none value on Cancel: the field keeps its customer.
    int id = c->Id;
    // The picker works on a local copy; the entry changes only through SetCustomerId, which also
    // reads the name and updates the field.
    if (ShowSelectKontrahentForm(id, this, FilterText, -1) && id > 0)
        SetCustomerId(ValueName, id);
}

bool TReportParamDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        for (const Customer& c : m_customers) {
            if (c.Edit != Watched)
                continue;
            auto* key = static_cast<QKeyEvent*>(Event);
            const QString text = key->text();
            // Tested before the printable characters, as "." is one of them and would otherwise
            // open the picker.
            if (key->key() == Qt::Key_Backspace || text == QLatin1String(".")) {
                SetCustomerId(c.ValueName, 0);
                return true;
            }
            // Keys without printable text, such as Tab, Enter and the arrows, and the space go on
            // to the base form.
            if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()) {
                PickCustomer(c.ValueName, text);
                return true;
            }
        }
    }
    return TBaseRaportParamForm::eventFilter(Watched, Event);
}

void FillReportLookup(kel::db::Connection& Connection, QComboBox* Combo, const QString& Sql, const QString& AllCaption)
{
    // Read before clear() drops the rows. If identifier 7 was chosen and is still listed, its row
    // is selected again; if not, findData gives -1 and row 0 is taken.
    const int keep = Combo->currentIndex() >= 0 ? Combo->currentData().toInt() : 0;
    // Blocked signals mean that the OK button is not rechecked here; the caller has to do it, as
    // OpenLookups does.
    QSignalBlocker block(Combo);
    Combo->clear();
    Combo->addItem(AllCaption, 0);
    kel::db::Query q(Connection, Sql);
    q.open();
    for (bool more = q.first(); more; more = q.next())
        Combo->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
    const int index = Combo->findData(keep);
    Combo->setCurrentIndex(index >= 0 ? index : 0);
}

void TReportParamDialog::OpenLookups()
{
    for (const Lookup& l : m_lookups)
        FillReportLookup(QueryConnection(), l.Combo, l.Sql, l.AllCaption);
    UpdateOkButton();
}

void TReportParamDialog::SetValues(const QString& Caption, const QVariantMap& Values)
{
    // The kind first: it loads the panel's remembered values, which the
    // report's own dates then replace.
    const auto kind = TOkresRodzaj(Values.value(QStringLiteral("PeriodKind"), int(orAll)).toInt());
    // A missing PeriodKind counts as orAll and so gives the vertical arrangement.
    OkresPanel->SetControlAlignment(kind == orAll ? caVer : caHor);
    OkresPanel->SetOkresRodzaj(kind);
    SetParams(Caption, Values.value(QStringLiteral("DateFrom")).toDateTime(),
              Values.value(QStringLiteral("DateTo")).toDateTime());
    // The rows must be there before the identifiers are selected, or SetLookupId would find
    // nothing to select.
    OpenLookups();
    // A name absent from Values selects "all", replacing whatever OpenLookups had kept.
    for (const Lookup& l : m_lookups)
        SetLookupId(l.ValueName, Values.value(l.ValueName, 0).toInt());
    for (const Customer& c : m_customers)
        SetCustomerId(c.ValueName, Values.value(c.ValueName, 0).toInt());
}

// Keys that are absent stay absent, so SetValues applies its own defaults to them. As it then also
// sets every lookup to 0, remembered identifiers have to be loaded after it.
QVariantMap TReportParamDialog::PeriodValues(const QVariantMap& Values)
{
    QVariantMap period;
    for (const char* name : {"DateFrom", "DateTo", "PeriodKind"}) {
        const QString key = QString::fromLatin1(name);
        if (Values.contains(key))
            period.insert(key, Values.value(key));
    }
    return period;
}

QVariantMap TReportParamDialog::Results() const
{
    QVariantMap r;
    r.insert(QStringLiteral("DateFrom"), DateFrom());
    r.insert(QStringLiteral("DateTo"), DateTo());
    // Stored as a plain integer, the form in which SetValues reads it back.
    r.insert(QStringLiteral("PeriodKind"), int(Rodzaj()));
    r.insert(QStringLiteral("WholePeriod"), NoPeriod());
    for (const Lookup& l : m_lookups) {
        // A lookup named "Magazyn" fills the keys "Magazyn" and "MagazynFragment". Names must
        // differ between lookups and customers too, since a later insert replaces an equal key.
        r.insert(l.ValueName, LookupId(l.ValueName));
        r.insert(l.ValueName + QStringLiteral("Fragment"), LookupFragment(l.ValueName));
    }
    for (const Customer& c : m_customers) {
        r.insert(c.ValueName, c.Id);
        r.insert(c.ValueName + QStringLiteral("Fragment"), CustomerFragment(c.ValueName));
    }
    return r;
}

// Customer fields need no check, as 0 is a valid choice there; a dialog without lookups passes at
// once.
bool TReportParamDialog::ValidateParams()
{
    for (const Lookup& l : m_lookups)
        if (l.Combo->currentIndex() < 0)
            return false;
    return true;
}

void TReportParamDialog::UpdateOkButton()
{
    btnOK->setEnabled(ValidateParams());
}

// Needs filled combo boxes. A setting not stored yet reads as 0, hence "all"; customers are not
// remembered.
void TReportParamDialog::LoadSettings()
{
    for (const Lookup& l : m_lookups)
        SetLookupId(l.ValueName, ReadRegInt(RegistryKey(), l.ValueName, 0));
    // Called explicitly because selecting the row that is already current sends no signal.
    UpdateOkButton();
}

void TReportParamDialog::SaveSettings()
{
    // An empty combo box gives -1, which is stored as 0.
    for (const Lookup& l : m_lookups)
        WriteRegInt(RegistryKey(), l.ValueName, std::max(0, LookupId(l.ValueName)));
}

// Checks again at the click itself, so OK goes through to the base form only with valid lookups,
// whatever state the button shows.
void TReportParamDialog::btnOKClick()
{
    if (!ValidateParams()) {
        SetModalResult(mrNone);
        return;
    }
    TBaseRaportParamForm::btnOKClick();
}

void RegisterBaseReportParamDialog()
{
    RegisterParamDialog(QStringLiteral("ShowBaseRaportParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TReportParamDialog(In.Owner, QStringLiteral("BaseRaportParamForm"));
        dialog->SetValues(In.Caption, In.Values);
        // The callback holds a bare pointer, so the results must be fetched while the dialog still
        // exists.
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
}
