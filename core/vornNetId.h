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
// Empty when both fail.
QString GetLocalComputerName();

// The official (canonical) name that the host lookup gives for this
// computer's name; when the lookup fails, the computer's own name. Empty when
// both fail.
QString GetNetHostName();
