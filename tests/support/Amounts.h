#pragma once
// An amount written in a test as text ("12.50"), as the database and the
// printouts give it; one helper for every test file, since the files of one
// test program compile together and a helper of each would clash.
#include "platform/base/Decimal.h"

#include <QString>

namespace kel::test {

inline Decimal dec(const char* Text) { return *Decimal::parse(QString::fromLatin1(Text)); }

} // namespace kel::test
