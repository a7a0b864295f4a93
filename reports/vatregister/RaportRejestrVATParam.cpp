/*
 * Builds the dialog's fields in code and turns the user's choices into the value map the caller
 * reads. The payment forms are read from the database once, in the constructor, while the profiles
 * are read again on each SetValues, so a profile id can be selected only after that. The register
 * kind is the one choice stored here between runs, and together with the base class's checks it
 * decides whether the dialog may finish. Button ids, combo data and item data carry the numbers,
 * so no caption has to be read back.
 */
#include "reports/vatregister/RaportRejestrVATParam.h"

#include "core/MirtSettings.h"
#include "platform/db/Query.h"
#include "reports/vatregister/VatRegisterQueries.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace kel::vatregister;

namespace {
// A payment form's id travels with its row under this role, so two forms of the same name stay
// apart.
constexpr int IdRole = Qt::UserRole;
}

TRaportRejestrVATParamForm::TRaportRejestrVATParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportRejestrVATParamForm"))
{
    setWindowTitle(QStringLiteral("Rejestr VAT"));
    QWidget* area = FieldsLayout()->parentWidget();

    rgRejestr = new QGroupBox(QStringLiteral("Rejestr dla:"), area);
    rgRejestr->setObjectName(QStringLiteral("rgRejestr"));
    auto* radios = new QVBoxLayout(rgRejestr);
    RejestrButtons = new QButtonGroup(this);
    const QStringList kinds = RegisterKindCaptions();
    for (int i = 0; i < kinds.size(); ++i) {
        auto* b = new QRadioButton(kinds[i], rgRejestr);
        b->setObjectName(QStringLiteral("rbRejestr%1").arg(i));
        // The button's id is its position in RegisterKindCaptions, so the captions must stand in
        // the order of the kind numbers; Kind and SetKind rely on it.
        RejestrButtons->addButton(b, i);
        radios->addWidget(b);
    }
    FieldsLayout()->addRow(rgRejestr);
    // idToggled fires when a button goes off as well, so losing the choice updates "Wykonaj" just
    // as making one does.
    connect(RejestrButtons, &QButtonGroup::idToggled, this, [this](int, bool) { UpdateOkButton(); });

    edtProfil = new QComboBox(area);
    edtProfil->setObjectName(QStringLiteral("edtProfil"));
    edtProfil->setMinimumWidth(240);
    auto* profileLabel = new QLabel(QStringLiteral("Profil działalności:"), area);
    profileLabel->setBuddy(edtProfil);
    FieldsLayout()->addRow(profileLabel, edtProfil);

    lstFormyPlatnosci = new QListWidget(area);
    lstFormyPlatnosci->setObjectName(QStringLiteral("lstFormyPlatnosci"));
    lstFormyPlatnosci->setMinimumHeight(120);
    auto* formsLabel = new QLabel(QStringLiteral("Forma płatności:"), area);
    formsLabel->setBuddy(lstFormyPlatnosci);
    FieldsLayout()->addRow(formsLabel, lstFormyPlatnosci);
    pmFormyPlatnosci = new QMenu(this);
    actZaznaczWszystkie = pmFormyPlatnosci->addAction(QStringLiteral("Zaznacz wszystkie formy płatności"));
    actOdznaczWszystkie = pmFormyPlatnosci->addAction(QStringLiteral("Odznacz wszystkie formy płatności"));
    lstFormyPlatnosci->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this point in its viewport's coordinates, hence the mapping through
    // viewport() and not through the list itself.
    connect(lstFormyPlatnosci, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        pmFormyPlatnosci->popup(lstFormyPlatnosci->viewport()->mapToGlobal(At));
    });
    connect(actZaznaczWszystkie, &QAction::triggered, this, [this] { CheckAllPaymentForms(true); });
    connect(actOdznaczWszystkie, &QAction::triggered, this, [this] { CheckAllPaymentForms(false); });

    openPaymentForms();
    resize(std::max(width(), 400), sizeHint().height());
}

int TRaportRejestrVATParamForm::Kind() const { return RejestrButtons->checkedId(); }

void TRaportRejestrVATParamForm::SetKind(int Kind)
{
    if (QAbstractButton* b = RejestrButtons->button(Kind)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = RejestrButtons->checkedButton()) {
        // No kind of that number: none is chosen, and "Wykonaj" waits.
        RejestrButtons->setExclusive(false);
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // this one call and put back at once.
        checked->setChecked(false);
        RejestrButtons->setExclusive(true);
    }
    UpdateOkButton();
}

void TRaportRejestrVATParamForm::openProfiles()
{
    // Read before clear() drops the choice; on the first call the combo is still empty and this
    // gives 0.
    const int keep = ProfileId();
    QSignalBlocker block(edtProfil);
    edtProfil->clear();
    edtProfil->addItem(QStringLiteral("< wszystkie >"), 0);
    // The id as second sort key keeps profiles of the same name in a steady order.
    kel::db::Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM PROFIL ORDER BY NAZWA, ID"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        edtProfil->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
    SetProfileId(keep);
}

int TRaportRejestrVATParamForm::ProfileId() const
{
    return edtProfil->currentIndex() >= 0 ? edtProfil->currentData().toInt() : 0;
}

QString TRaportRejestrVATParamForm::ProfileName() const { return edtProfil->currentText(); }

void TRaportRejestrVATParamForm::SetProfileId(int Id)
{
    const int index = edtProfil->findData(Id);
    // An id that is not in the list, such as that of a deleted profile, falls back to "< wszystkie
    // >" (0).
    edtProfil->setCurrentIndex(index >= 0 ? index : edtProfil->findData(0));
}

void TRaportRejestrVATParamForm::openPaymentForms()
{
    lstFormyPlatnosci->clear();
    const auto add = [this](const QString& Name, int Id) {
        auto* item = new QListWidgetItem(Name, lstFormyPlatnosci);
        item->setData(IdRole, Id);
        // Without ItemIsSelectable a row cannot be highlighted, so the check mark is the only
        // choice it shows.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    };
    add(QStringLiteral("-brak-"), 0);
    // Below -1000 stand the pseudo forms ("wg ostatniego dokumentu").
    kel::db::Query q(QueryConnection(),
                     QStringLiteral("SELECT ID, NAZWA FROM FORMAPLATNOSCI WHERE ID > -1000 ORDER BY NAZWA, ID"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        add(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
}

QList<int> TRaportRejestrVATParamForm::CheckedPaymentForms() const
{
    // The ids come in list order, with 0 first if "-brak-" is checked; with nothing checked the
    // list is empty.
    QList<int> out;
    for (int i = 0; i < lstFormyPlatnosci->count(); ++i)
        if (lstFormyPlatnosci->item(i)->checkState() == Qt::Checked)
            out.append(lstFormyPlatnosci->item(i)->data(IdRole).toInt());
    return out;
}

void TRaportRejestrVATParamForm::CheckAllPaymentForms(bool Checked)
{
    for (int i = 0; i < lstFormyPlatnosci->count(); ++i)
        lstFormyPlatnosci->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

void TRaportRejestrVATParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TReportParamDialog::SetValues(Caption, Values);
    // The list must be filled before the id is set, or findData would have nothing to find. A map
    // without the id gives 0, every profile.
    openProfiles();
    SetProfileId(Values.value(ProfileIdValue(), 0).toInt());
}

void TRaportRejestrVATParamForm::LoadSettings()
{
    TReportParamDialog::LoadSettings();
    // A stored number that has no button leaves no kind chosen; it is not replaced by the default.
    SetKind(ReadRegInt(RegistryKey(), StoredKindValue(), rkSalesAndReceipts));
}

void TRaportRejestrVATParamForm::SaveSettings()
{
    TReportParamDialog::SaveSettings();
    // With no kind chosen this writes -1, which has no button either, so the next load also starts
    // without a choice.
    WriteRegInt(RegistryKey(), StoredKindValue(), Kind());
}

bool TRaportRejestrVATParamForm::ValidateParams()
{
    return TReportParamDialog::ValidateParams() && IsRegisterKind(Kind());
}

QVariantMap TRaportRejestrVATParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    r.insert(KindValue(), Kind());
    r.insert(ProfileIdValue(), ProfileId());
    r.insert(ProfileNameValue(), ProfileName());
    // The ids are wrapped as a QList<int> and not as a list of variants, so the receiver should
    // take them out by that type.
    r.insert(PaymentFormsValue(), QVariant::fromValue(CheckedPaymentForms()));
    return r;
}
