#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TDM;

namespace kel::db {
class Connection;
}

// "Zastąp innym towarem": joins the source goods into a target the user
// picks. Every reference to the source moves to the target, the source's
// opening stock is added to the target's, the source's own records and the
// source itself are deleted and the target's stock recalculated, all in
// one transaction. True when the merge was committed; cancelling the
// picker or the question, or any failed step, changes nothing.
bool MergeGoods(QWidget* Owner, int SourceId);

namespace kel::goodstools {

// One statement of the merge and the message that names it on failure.
struct TMergeStep {
    QString Sql;      // binds :TARGET and :SOURCE
    QString Message;  // shown after "Błąd scalania towaru:" and a line break
};

// The merge's statements in their order: opening stock, re-pointing of
// every reference, deleting the source's records and the source, and the
// target's stock recalculation.
const QList<TMergeStep>& MergeSteps();

// Runs the steps on Connection (a transaction the caller ends). On a
// failure the shared error box has shown the server's text and the failed
// step's message is returned; an empty text means every step ran.
QString RunMergeSteps(TDM& Dm, kel::db::Connection& Connection, int SourceId, int TargetId, QWidget* Owner);

}  // namespace kel::goodstools
