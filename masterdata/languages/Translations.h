#pragma once

// The translations of one language for the texts of one kind of printout,
// as plain calls on a connection: what the translation window lists and
// writes.

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

namespace kel::lang {

struct Translation {
    int Id = 0;  // POLE_JEZYK.ID
    QString Polish;
    QString Text;
    QString Description;
};

// Every text of the printout kind with the language's translation, ordered
// by the Polish text. Throws DbError.
QList<Translation> LoadTranslations(db::Connection& Connection, int LanguageId, int DocumentType);
// Stores one translation (an empty text prints the Polish one). Throws DbError.
void WriteTranslation(db::Connection& Connection, int TranslationId, const QString& Text);
// The description of a printout kind as the language list shows it.
QString DocumentTypeName(int DocumentType);

} // namespace kel::lang
