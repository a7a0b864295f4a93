#pragma once

// Runs a console program (pg_dump, psql, pg_restore, archive programs)
// without a window and shows what it prints in a memo while it runs.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QProgressBar;

// How the program's output bytes are decoded.
enum class TConsoleEncoding {
    Local8Bit,  // the system's text encoding (UTF-8 on Linux)
    Oem852      // DOS code page 852, for programs that still write it
};

// Starts Program with Arguments (passed as they are, no shell), empties the
// memo and appends the program's merged standard output and error to it as
// they arrive; the progress bar (may be nullptr) follows the memo's line
// count. Events keep being processed meanwhile. After the output closes the
// program gets at most 5000 ms to end; one still running then is killed with
// its children. True exactly when the program ended by itself with exit
// code 0. A program that cannot be started shows the error text in a box
// captioned "Błąd" and gives false.
// Environment, when not empty, is the child's whole environment: secrets such
// as PGPASSWORD go there and never into this program's own environment.
// WorkingDirectory, when not empty, is the program's working folder (ours
// never changes).
bool RunConsoleProcess(const QString& Program, const QStringList& Arguments, QPlainTextEdit* Memo,
                       QProgressBar* ProgressBar = nullptr,
                       const QProcessEnvironment& Environment = QProcessEnvironment(),
                       TConsoleEncoding Encoding = TConsoleEncoding::Local8Bit,
                       const QString& WorkingDirectory = QString());

// The text of the last error of RunConsoleProcess on this thread, else the
// system's text for errno; empty when there is none.
QString LastErrorText();
