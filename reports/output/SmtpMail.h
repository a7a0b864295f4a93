#pragma once

// Sending one message to an SMTP server through libcurl, and the MIME text
// it sends. With authentication the connection must be encrypted (SMTPS on
// port 465, STARTTLS otherwise) with the server's certificate verified, so
// a password never crosses the network in clear; without authentication
// TLS is used when the server offers it.

#include "reports/output/MirtReports.h"

#include <QByteArray>

namespace kel::reports {

// The message as it goes on the wire: headers, a text/plain body (in
// ISO-8859-2, or UTF-8 when a character falls outside it) and the files as
// application/pdf parts. The blind copy is never in a header.
QByteArray BuildMimeMessage(const TOutgoingMail& Mail, const QByteArray& Boundary = {});

// An RFC 2047 encoded word when the text is not plain ASCII.
QByteArray EncodeHeaderText(const QString& Text);

// The libcurl transport (the standard MailTransport).
bool SendSmtpMail(const TOutgoingMail& Mail, QString& Error);

// The arguments of xdg-email for the files and the settings.
QStringList ComposerArguments(const TSmtpSettings& Settings, const QStringList& Files);

} // namespace kel::reports
