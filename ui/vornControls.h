#pragma once

// The utility routines that work on controls: safe focusing, the key that
// opens a field's picker and the spreadsheet file dialogs.

#include <QString>

class QKeyEvent;
class QWidget;

// Force: makes the control's window visible and enabled, shows the control
// and focuses it. Otherwise focuses it only when it can take the focus and
// its window is visible and enabled. True when the focus was set.
bool SetFocusSafe(QWidget* Control, bool Force = false);

// Whether the key types a character (printable, without Ctrl or Alt): in a
// read-only field chosen through a picker, such a key opens the picker.
bool IsTypedCharacter(const QKeyEvent* Key);

// File dialogs for spreadsheets; true when a file was chosen. A blank Title
// gives "Wybierz plik XLS do odczytu danych".
bool SelectXlsFileToOpen(QString& FileName, const QString& Title = QString(), QWidget* Parent = nullptr);
bool SelectXlsFileToSave(QString& FileName, QWidget* Parent = nullptr);
