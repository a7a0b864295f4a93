/*
 * Opens the text-block editor for three kinds of target: a string of the caller, a column of a
 * table, and a field of an open query. The settings travel in a TMemoRun, which runEditor copies
 * into the form. The table variants go through editInTable, which reads, edits and writes back on
 * the caller's connection. False covers cancelling, refused input and database errors alike, so
 * callers learn only whether the text was accepted.
 */
#include "ui/print/MemoLaunchers.h"

#include "core/MirtDM.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/BaseModalForm.h"
#include "ui/MirtDialog.h"
#include "ui/print/EditOpisMemo.h"

#include <QSet>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// The settings of one run. With the defaults, counterparty 0 and OwnCompany false, the form hides
// its refill button.
struct TMemoRun {
    QString Label;
    QString Caption;
    int CounterpartyId = 0;
    int Kind = 0;
    bool OwnCompany = false;
    int CompanyId = 0;
    bool Domestic = false;
    int DomesticMarker = 0;
    bool Required = false;
};

bool runEditor(QString& Text, const TMemoRun& Run, Connection* Connection, QWidget* Owner)
{
    TEditOpisMemoForm dialog(Owner, Connection);
    dialog.Text = Text;
    dialog.LabelCaption = Run.Label;
    dialog.Caption = Run.Caption;
    dialog.Required = Run.Required;
    dialog.CounterpartyId = Run.CounterpartyId;
    dialog.CounterpartyKind = Run.Kind;
    dialog.OwnCompany = Run.OwnCompany;
    dialog.CompanyId = Run.CompanyId;
    dialog.Domestic = Run.Domestic;
    dialog.DomesticMarker = Run.DomesticMarker;
    // Text is written only after OK, so a cancelled run leaves the caller's string unchanged.
    if (dialog.ShowModal() != mrOk)
        return false;
    Text = dialog.Text;
    return true;
}

bool editInTable(Connection& Connection, int RecordId, const QString& Table, const QString& Column,
                 const TMemoRun& Run, QWidget* Owner)
{
    if (Table.isEmpty() || Column.isEmpty())
        return false;
    // Table and column names cannot be bound as parameters and are spliced into the SQL, so this
    // check must come before any statement is built.
    if (!IsEditableTextColumn(Table, Column)) {
        ShowError(QStringLiteral("Pola %1.%2 nie można zmienić w tym oknie.").arg(Table, Column), Owner,
                  QStringLiteral("Kel"));
        return false;
    }
    // Both names come from the fixed lists; the values are bound.
    const QString table = Connection::quoteIdentifier(Table.toLower());
    // Quoted names are case-sensitive in SQL, hence the lower case: NABYWCA_OPIS becomes
    // nabywca_opis. Connection:: still means the class despite the parameter of that name, because
    // lookup before :: skips variables.
    const QString column = Connection::quoteIdentifier(Column.toLower());
    QString text;
    try {
        text = kel::db::queryValue(Connection, QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(column, table),
                                   {RecordId})
                   .toString();
    } catch (const DbError& e) {
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
        return false;
    }
    if (!runEditor(text, Run, &Connection, Owner))
        return false;
    const auto write = [&] {
        Query q(Connection, QStringLiteral("UPDATE %1 SET %2 = :TEXT WHERE ID = :ID").arg(table, column));
        q.setParams({text, RecordId});
        q.exec();
    };
    try {
        DbError error{QString()};
        // Inside a transaction of the caller the update runs under a savepoint, so that a failure
        // can be undone without giving up the earlier work. RunUnderSavepoint reports failure
        // through its result and error, which is thrown here to reach the same handler as a direct
        // write.
        if (Connection.inTransaction()) {
            if (!kel::db::RunUnderSavepoint(Connection, write, &error))
                throw error;
        } else {
            write();
        }
    } catch (const DbError& e) {
        DM->ShowExecError(e, {}, true, Owner);
        return false;
    }
    return true;
}

} // namespace

bool IsEditableTextColumn(const QString& Table, const QString& Column)
{
    static const QSet<QString> tables{
        QStringLiteral("FS"),  QStringLiteral("KFS"), QStringLiteral("FZ"),  QStringLiteral("KFZ"),
        QStringLiteral("FZW"), QStringLiteral("NK"),  QStringLiteral("WZ"),  QStringLiteral("PZ"),
        QStringLiteral("MM"),  QStringLiteral("KP"),  QStringLiteral("KW"),  QStringLiteral("BP"),
        QStringLiteral("BW"),  QStringLiteral("ZMO"), QStringLiteral("ZMW"), QStringLiteral("OS"),
        QStringLiteral("DZ"),  QStringLiteral("DD"),  QStringLiteral("ZO"),
    };
    static const QSet<QString> columns{QStringLiteral("NABYWCA_OPIS"), QStringLiteral("SPRZEDAWCA_OPIS"),
                                       QStringLiteral("ODBIORCA_OPIS"), QStringLiteral("PLATNIK_OPIS"),
                                       QStringLiteral("WPLACAJACY_OPIS")};
    // Case is ignored, so fs with nabywca_opis passes. The names are checked separately, not as a
    // pair: if a listed table lacks a listed column, the SELECT in editInTable fails and its error
    // is shown.
    return tables.contains(Table.trimmed().toUpper()) && columns.contains(Column.trimmed().toUpper());
}

bool ShowEditOpisMemoForm(QString& Text, const QString& Label, const QString& Caption, int CustomerId, int Kind,
                          Connection* Connection, QWidget* Owner, bool Required)
{
    // OwnCompany stays false here, so CustomerId 0 opens the editor without the refill button.
    TMemoRun run;
    run.Label = Label;
    run.Caption = Caption;
    run.CounterpartyId = CustomerId;
    run.Kind = Kind;
    run.Required = Required;
    return runEditor(Text, run, Connection, Owner);
}

bool ShowEditOpisMemoFormEx(QString& Text, const QString& Label, const QString& Caption, int CounterpartyId,
                            int CompanyId, bool DomesticFlag, int DomesticMarker, int Kind, Connection* Connection,
                            QWidget* Owner, bool Required)
{
    TMemoRun run;
    run.Label = Label;
    run.Caption = Caption;
    run.CounterpartyId = CounterpartyId;
    run.Kind = Kind;
    // Keeps the refill button visible even for counterparty 0; a non-zero counterparty still takes
    // precedence in the form.
    run.OwnCompany = true;
    run.CompanyId = CompanyId;
    run.Domestic = DomesticFlag;
    run.DomesticMarker = DomesticMarker;
    run.Required = Required;
    return runEditor(Text, run, Connection, Owner);
}

bool EditMemoInTable(Connection& Connection, int RecordId, const QString& Table, const QString& Column,
                     const QString& Caption, const QString& Label, int CustomerId, int Kind, QWidget* Owner)
{
    TMemoRun run;
    run.Label = Label;
    run.Caption = Caption;
    run.CounterpartyId = CustomerId;
    run.Kind = Kind;
    // The form then refuses a blank text, so this call does not overwrite the column with one.
    run.Required = true;
    return editInTable(Connection, RecordId, Table, Column, run, Owner);
}

bool EditMemoInTableEx(Connection& Connection, int RecordId, const QString& Table, const QString& Column,
                       const QString& Caption, const QString& Label, int CompanyId, bool DomesticFlag,
                       int DomesticMarker, int Kind, QWidget* Owner)
{
    TMemoRun run;
    run.Label = Label;
    run.Caption = Caption;
    run.Kind = Kind;
    // No counterparty is set, so refilling reads the own company's data.
    run.OwnCompany = true;
    run.CompanyId = CompanyId;
    run.Domestic = DomesticFlag;
    run.DomesticMarker = DomesticMarker;
    run.Required = true;
    return editInTable(Connection, RecordId, Table, Column, run, Owner);
}

bool EditMemoField(Query* Query, const QString& Field, const QString& Label, const QString& Caption, int CustomerId,
                   int Kind, Connection* Connection, QWidget* Owner)
{
    // The null and open tests come first, so hasField is asked only of an open query.
    if (!Query || Field.isEmpty() || !Query->isOpen() || !Query->hasField(Field))
        return false;
    QString text = Query->field(Field).asString();
    if (!ShowEditOpisMemoForm(text, Label, Caption, CustomerId, Kind, Connection, Owner, true))
        return false;
    // The new text goes into the query's field; this function issues no UPDATE of its own.
    Query->setValue(Field, text);
    return true;
}
