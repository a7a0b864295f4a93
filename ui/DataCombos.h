#pragma once

// Combos filled from the database: the document marks of the print panels
// and the list a reopened query refills.

#include <QString>

class QComboBox;
class TDM;

namespace kel::db {
class Query;
}

// Fills the combo with the marks (item data = ID, in the usual order 0, 1,
// 3, 4, 2) and selects the default mark.
void SetupDocumentMarkCombo(TDM& Dm, QComboBox* Combo);

// Reopens Query with ParamName := Id; with Query2 and Combo also Query2 and
// refills the combo with FieldName of each row.
void ReopenQueryById(int Id, kel::db::Query& Query, const QString& ParamName, kel::db::Query* Query2 = nullptr,
                     const QString& ParamName2 = QString(), const QString& FieldName = QString(),
                     QComboBox* Combo = nullptr);
