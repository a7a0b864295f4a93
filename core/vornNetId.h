#pragma once

// The name of this computer: the key of per-computer data (fiscal printer
// settings, the workstation column of the audit log).

#include <QString>

#include <stdexcept>

class ENetIDException : public std::runtime_error {
public:
    explicit ENetIDException(const QString& message);
    QString message() const;
};

// The text of the name routines' one error.
QString NetIDErrorText();

// The computer's own name; when the system gives none, the host lookup's.
// Empty when both fail. A name set by SetLocalComputerName wins over both.
QString GetLocalComputerName();
// The name this process answers as its own from here on; empty gives the
// system's back. Tests play several workstations in one process with it.
void SetLocalComputerName(const QString& Name);

// The official (canonical) name that the host lookup gives for this
// computer's name; when the lookup fails, the computer's own name. Empty when
// both fail.
QString GetNetHostName();
