/*
 * Carries one instruction file from reading to execution: the outputs are opened, the file is read
 * and decoded, its text is logged with passwords masked, and the sections then run on it. The
 * outputs come first so that a later failure has somewhere to be written. Such failures still
 * return 0; a TOutputError returns 2.
 */
#include "fiscal/fiskgate/Fiskgate.h"

#include "fiscal/fiskgate/FprnLibrary.h"
#include "fiscal/fiskgate/InstructionFile.h"
#include "fiscal/fiskgate/PrinterRoutines.h"
#include "fiscal/fiskgate/ResultFiles.h"
#include "fiscal/fiskgate/Sections.h"
#include "platform/base/CodePage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kel::fiscal {

namespace {

// An instruction file holding a clerk password is not left behind in the
// working folder once it has been carried out.
class TPasswordFileRemover {
public:
    ~TPasswordFileRemover()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    void Arm(const QString& path) { m_path = path; }

private:
    QString m_path;
};

} // namespace

int RunFiskgate(const QStringList& arguments, const QString& programFolder, const QString& workFolder)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Taken from the same clock reading as the log header, so a run across midnight keeps one
    // date.
    const QDate today = now.date();
    TResultFiles output;
    // Stands outside the try block so that the file is also deleted when an output error ends the
    // run; unarmed, it deletes nothing.
    TPasswordFileRemover remover;
    try {
        output.Open(workFolder, today);
        if (arguments.isEmpty()) {
            output.WriteFailure({QStringLiteral("nie podano jako parametr pliku z instrukcjami")});
            output.Close();
            return 0;
        }
        const QString path = QDir(workFolder).absoluteFilePath(arguments.first());
        if (arguments.first().isEmpty() || !QFileInfo(path).isFile()) {
            output.WriteFailure({QStringLiteral("podany jako parametr plik nie istnieje")});
            output.Close();
            return 0;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            output.WriteFailure({QStringLiteral("nie mozna odczytac pliku z instrukcjami")});
            output.Close();
            return 0;
        }
        const QByteArray bytes = file.readAll();
        // readAll() does not report a failure itself, and close() can clear the error, so it is
        // asked for in between.
        const bool readOk = file.error() == QFileDevice::NoError;
        file.close();
        const QString text = TrimText(FromCp1250(bytes));
        // Armed before the read result is looked at: a partly read file that shows a password goes
        // too.
        if (HoldsPassword(text))
            remover.Arm(path);
        if (!readOk) {
            output.WriteFailure({QStringLiteral("nie mozna odczytac pliku z instrukcjami")});
            output.Close();
            return 0;
        }
        output.WriteLogHeader(now, MaskPasswords(text));

        // Must be declared before the printer, which refers to it and so has to be destroyed
        // first.
        const TFprnLibrary library(programFolder);
        TPrinter printer(library);
        TSectionContext context{text, output, printer, today};
        RunSections(context);
        output.Close();
        return 0;
    } catch (const TOutputError& e) {
        std::fprintf(stderr, "fiskgate: %s\n", e.what());
        return 2;
    }
}

} // namespace kel::fiscal
