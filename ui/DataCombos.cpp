/*
 * Fills combo boxes from the database, replacing whatever items they held before.
 */
#include "ui/DataCombos.h"

#include "core/MirtDMRoutines.h"
#include "platform/db/Query.h"

#include <QComboBox>

void SetupDocumentMarkCombo(TDM& Dm, QComboBox* Combo)
{
    Combo->clear();
    for (const auto& [id, name] : DocumentMarkChoices(Dm))
        Combo->addItem(name, id.toInt());
    // A default mark missing from the choices makes findData() give -1, which leaves the combo
    // with nothing selected.
    Combo->setCurrentIndex(Combo->findData(GetDefaultDocumentMark(Dm)));
}

void ReopenQueryById(int Id, kel::db::Query& Query, const QString& ParamName, kel::db::Query* Query2,
                     const QString& ParamName2, const QString& FieldName, QComboBox* Combo)
{
    Query.close();
    Query.setParam(ParamName, Id);
    Query.open();
    if (!Query2 || !Combo)
        return;
    Query2->close();
    Query2->setParam(ParamName2, Id);
    Query2->open();
    Combo->clear();
    // On an empty answer first() is false, so the combo stays cleared.
    for (bool more = Query2->first(); more; more = Query2->next())
        Combo->addItem(Query2->field(FieldName).asString());
}
