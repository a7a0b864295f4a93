#pragma once

// General routines of the program: version values, the temporary folder,
// number parsing in the Polish format and the database-name check (safe
// focusing and the spreadsheet file dialogs are in ui/vornControls.h).

#include <QLocale>
#include <QString>

// The Polish locale (decimal ',' and a no-break space between thousands)
// that number texts typed by users follow.
const QLocale& PolishLocale();

// Version values of the running program. The build fills "FileVersion",
// "ProductVersion", "ProductName", "CompanyName" and "DataBase" (the schema
// version the program belongs to). Value is left unchanged when Name has no
// value.
void GetVersionInfoValue(const QString& Name, QString& Value);
// Sets or replaces a version value (a deliverable of its own version, tests).
void SetVersionInfoValue(const QString& Name, const QString& Value);

// The fixed version of FileName: the four numbers and Text = them joined by
// ".". Only the running program carries a version; any other file gives the
// empty text and zeros.
void GetFileVersion(const QString& FileName, QString& Text, int& Major, int& Minor, int& Release,
                    int& Build);
void GetProgramVersionNumbers(QString& Text, int& Major, int& Minor, int& Release, int& Build);
QString GetProgramVersion();

// The system's temporary folder with a trailing '/'.
QString GetTempDirectory();

// Item when Text is empty, else Text + Separator + Item.
QString AppendWithSeparator(const QString& Text, const QString& Item, const QString& Separator);

// The leading run of digits, decimal and thousand separators of the Polish
// locale, with the thousand separators removed. A leading blank or sign
// stops the run at once.
QString LeadingFloatText(const QString& Text);
// The leading run of digits and thousand separators, separators removed.
QString LeadingIntText(const QString& Text);

// Blank Text gives true and 0; otherwise the number of the leading run; a
// run that is no number gives false and 0.
bool TryTextToFloat(const QString& Text, double& Value);
bool TryTextToInt(const QString& Text, int& Value);

// Text between the Polish quotation marks „ and ”.
QString PolishQuoted(const QString& Text);

// True when Name is a usable database name: not empty, only ( ) , - . 0-9
// A-Z _ a-z. Otherwise tells the user which characters are allowed and
// returns false.
bool CheckDatabaseName(const QString& Name);
