#pragma once

#include <QString>
#include <QStringList>

namespace kel::fiscal {

// One run of the bridge program: executes the instruction file named by the
// first argument against the printer library of `programFolder`, writing
// the result file and the monthly log into `workFolder`. Returns 0, or 2
// when the result file or the log could not be written.
int RunFiskgate(const QStringList& arguments, const QString& programFolder, const QString& workFolder);

} // namespace kel::fiscal
