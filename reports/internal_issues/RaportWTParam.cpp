/*
 * Adds the issue type and customer fields to the common parameter dialog and registers it for
 * launching by name. The values come back through Results, keyed by the same static names the
 * report uses.
 */
#include "reports/internal_issues/RaportWTParam.h"

#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>

TRaportWTParamForm::TRaportWTParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportWTParamForm"))
{
    // Type 0 is left out of the list because 0 already stands for all types, which the first text
    // offers. The last two texts are the caption fragments for a chosen type and for none.
    cmbTypRozchodu = AddLookup(QStringLiteral("Typ rozchodu:"), IssueTypeValue(),
                               QStringLiteral("SELECT ID, NAZWA FROM TYPROZCHODU WHERE ID <> 0 ORDER BY ID"),
                               QStringLiteral("<Wszystkie>"), QStringLiteral(", typ rozchodu: "),
                               QStringLiteral(", wszystkie typy rozchodu"));
    cmbTypRozchodu->setObjectName(QStringLiteral("cmbTypRozchodu"));
    edtKontrahent = AddCustomerField(QStringLiteral("Kontrahent:"), CustomerValue());
    edtKontrahent->setObjectName(QStringLiteral("edtKontrahent"));
}

QVariantMap TRaportWTParamForm::Results() const
{
    // The base supplies the values and fragments; only the customer's short name is added.
    QVariantMap r = TReportParamDialog::Results();
    r.insert(CustomerNameValue(), CustomerName(CustomerValue()));
    return r;
}

void RegisterRaportWTParamDialog()
{
    RegisterParamDialog(QStringLiteral("ShowRaportWTParamForm"), [](const TParamDialogInputs& In) {
        // The returned window reads the results through this pointer later, so the dialog must
        // still exist when they are asked for.
        auto* dialog = new TRaportWTParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
}
