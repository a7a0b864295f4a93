// E-mail delivery of documents against an SMTP server of the test's own:
// the settings check, the message on the wire, deferred mail, failures,
// the move into the sent folder and the desktop composer.
#include "tests/reports/output/ReportsFixture.h"
#include "tests/reports/output/SmtpTestServer.h"

#include "core/MirtGlobals.h"
#include "core/VornAdminCode.h"
#include "reports/output/SmtpMail.h"

using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// The parts of a multipart message: headers and decoded body of each.
struct MimePart {
    QByteArray headers;
    QByteArray body;
};
QByteArray headersOf(const QByteArray& data) { return data.left(data.indexOf("\r\n\r\n") + 2); }
// Cuts the message at its boundary lines and decodes each body from base64. The part's own
// transfer encoding is not read, so a part sent in another encoding would come out garbled. The
// parts keep their order on the wire.
QList<MimePart> partsOf(const QByteArray& data)
{
    const QByteArray h = headersOf(data);
    const int b = h.indexOf("boundary=\"");
    // The 10 is the length of boundary=" with its quote, so the name runs from there to the
    // closing quote. A delimiter line carries two dashes in front of that name.
    const QByteArray boundary = "--" + h.mid(b + 10, h.indexOf('"', b + 10) - b - 10);
    QList<MimePart> out;
    const QList<QByteArray> chunks = data.split('\n');
    QByteArray joined = data;
    // The CRLF straight after the name keeps the closing delimiter from matching, because that one
    // has two more dashes there.
    int pos = joined.indexOf(boundary + "\r\n");
    while (pos >= 0) {
        const int start = pos + boundary.size() + 2;
        // The CRLF in front of a delimiter belongs to the delimiter, so it stays out of the body.
        // This search asks for nothing after the name and so finds the closing delimiter too,
        // which ends the last part.
        const int next = joined.indexOf("\r\n" + boundary, start);
        // A part with no delimiter after it is dropped, so a message cut short shows as too few
        // parts.
        if (next < 0)
            break;
        const QByteArray part = joined.mid(start, next - start);
        const int split = part.indexOf("\r\n\r\n");
        out.append({part.left(split), QByteArray::fromBase64(part.mid(split + 4))});
        // Stepping over the CRLF lands on the delimiter that ended this part, which also opens the
        // next one. At the closing delimiter the search gives -1 and the loop ends.
        pos = joined.indexOf(boundary + "\r\n", next + 2);
    }
    return out;
}

class Mail : public kel::test::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // again here before the database is used.
        if (IsSkipped())
            return;
        ASSERT_TRUE(sent.isValid() && unsent.isValid());
        // The clock keeps the names of successive tests apart, and the modulus limits the number
        // to 8 digits.
        user = md().user(QStringLiteral("poczta%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000));
        // The engine takes the SMTP row of the current user, so this must be set before a test
        // chooses the mail mode.
        CurrentUserId = user;
        // Without an editorFix the window answers false, as if the user had cancelled it. With
        // one, the fix changes the row first and the window then counts as confirmed.
        kel::reports::SetSmtpSettingsEditor([this](QWidget*) {
            ++editorShown;
            if (editorFix)
                editorFix();
            return bool(editorFix);
        });
        kel::reports::SetMailMessageDialog(
            [this](QWidget*, int customer, const QStringList& files, TMailMessage& m) {
                dialogCustomer = customer;
                dialogFiles = files;
                // Recorded before the lines below overwrite them, so the tests see what the engine
                // proposed and not what the user typed.
                dialogSubject = m.Subject;
                dialogBody = m.Body;
                if (!dialogConfirms)
                    return false;
                m.To = QStringLiteral("klient@example.com");
                m.Subject = QStringLiteral("Faktury za grudzień");
                m.Body = QStringLiteral("Dzień dobry,\r\nw załączeniu faktury.");
                return true;
            });
    }
    void TearDown() override
    {
        // The hooks capture this fixture, or locals of a test in the case of the composer. Left in
        // place, they would refer to destroyed objects in the next test.
        kel::reports::SetSmtpSettingsEditor({});
        kel::reports::SetMailMessageDialog({});
        kel::reports::SetMailComposer({});
        CurrentUserId = -1;
        ReportsTest::TearDown();
    }
    // The user's SMTP row: every column named, the rest as now.
    void settings(int port, int authenticate = 0, int method = 0, bool bcc = false, bool receipts = false)
    {
        // The row must exist already, since an UPDATE adds none. The values follow the order of
        // the placeholders, not of the arguments: receipts stands twice, for :D and :R, and bcc
        // comes after it. The password goes in scrambled, the form in which the row stores it.
        exec_(QStringLiteral("UPDATE SMTP SET SERVER = '127.0.0.1', PORT = :P, AUTHENTICATE = :A, EMAIL = :E, "
                             "USERNAME = 'jan', PASSWORD = :W, B_DELIVERYRECEIPTS = :D, B_READRECEIPTS = :R, "
                             "B_BCC = :B, SENTFOLDER = :S, UNSENTFOLDER = :U, METHOD = :M WHERE X_UZYTKOWNIK = :X"),
              {port, authenticate, QStringLiteral("biuro@firma.pl"), ScrambleShort(QStringLiteral("tajne")), receipts,
               receipts, bcc, sent.path(), unsent.path(), method, user});
    }
    // RETURNING ID gives the statement a result, so it can go through value() with its bound
    // parameters. The SQL passed in must not have a RETURNING clause of its own.
    void exec_(const QString& sql, const QVariantList& params) { value(sql + QStringLiteral(" RETURNING ID"), params); }
    // Sorting by name lets a test compare the whole list without depending on the order in the
    // directory.
    QStringList files(const QTemporaryDir& d) const { return QDir(d.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir sent, unsent;
    int user = 0;
    int editorShown = 0;
    std::function<void()> editorFix;
    bool dialogConfirms = true;
    int dialogCustomer = 0;
    QStringList dialogFiles;
    QString dialogSubject, dialogBody;
};

TEST_F(Mail, EachGapOfTheSettingsIsListedForItsMethod)
{
    const QString sentPath = sent.path(), unsentPath = unsent.path();
    const struct {
        const char* name;
        // :S and :U stand for the two real temporary folders; a case uses one where that folder
        // must pass the check.
        const char* update;  // SET clause
        QStringList gaps;
    } cases[] = {
        {"method 0, nothing set", "SERVER = '', PORT = 25, AUTHENTICATE = 1, USERNAME = '', PASSWORD = '', EMAIL = '', "
                                  "SENTFOLDER = '', UNSENTFOLDER = '', METHOD = 0",
         {"Nazwa serwera SMTP musi być określona.", "Nazwa użytkownika musi być określona.",
          "Haslo użytkownika musi być określone.", "Adres E-Mail musi być określony.",
          "Folder dokumentów wysłanych musi być określony.", "Folder dokumentów niewysłanych musi być określony."}},
        {"method 0, authenticate 0", "SERVER = 'smtp', AUTHENTICATE = 0, USERNAME = '', PASSWORD = '', EMAIL = 'a@b.pl', "
                                     "SENTFOLDER = '/brak/wyslane', UNSENTFOLDER = :U, METHOD = 0",
         {"Folder dokumentów wysłanych nie istnieje w podanej lokalizacji."}},
        {"method 1 checks only the folders", "SERVER = '', AUTHENTICATE = 1, USERNAME = '', EMAIL = '', "
                                             "SENTFOLDER = :S, UNSENTFOLDER = '/brak/niewyslane', METHOD = 1",
         {"Folder dokumentów niewysłanych nie istnieje w podanej lokalizacji."}},
    };
    // The cases share one row, so a column that a case does not name keeps its value from the case
    // before. The second relies on this: PORT is still 25 from the first, otherwise the missing
    // port would be listed as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        editorShown = 0;
        QString sql = QStringLiteral("UPDATE SMTP SET %1 WHERE X_UZYTKOWNIK = %2").arg(QString::fromUtf8(c.update)).arg(user);
        sql.replace(QStringLiteral(":U"), QStringLiteral("'%1'").arg(unsentPath));
        sql.replace(QStringLiteral(":S"), QStringLiteral("'%1'").arg(sentPath));
        exec(sql);
        reports->SetOutputMode(OutputMode::Mail);
        EXPECT_EQ(reports->GetOutputMode(), OutputMode::Cancelled);
        EXPECT_TRUE(reports->SaveFolder().isEmpty());
        // One message also shows that a cancelled settings window is not followed by a second
        // check, which would list the same gaps again.
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        // All gaps come in a single message, and each ends with a line break, the last one
        // included.
        EXPECT_EQ(recorder().last().text(), c.gaps.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        EXPECT_EQ(editorShown, 1);
    }
}

TEST_F(Mail, AUserWithoutARowHasEmptySettingsAndTheWindowConfirmedChecksAgain)
{
    // A user without an SMTP row (as a database outside the catalogue may
    // hold) reads as empty settings, not as an error.
    exec(QStringLiteral("DELETE FROM SMTP WHERE X_UZYTKOWNIK = %1").arg(user));
    // Runs inside the settings window. The INSERT has to come first, because settings() only
    // updates.
    editorFix = [this] {
        exec(QStringLiteral("INSERT INTO SMTP (X_UZYTKOWNIK) VALUES (%1)").arg(user));
        settings(25);
    };
    reports->SetOutputMode(OutputMode::Mail);
    EXPECT_EQ(editorShown, 1);
    // The first check gives this one error; the check after the confirmed window passes in
    // silence.
    ASSERT_EQ(recorder().count(), 1u);
    // With no row the port is missing too, a gap that the cases of the previous test do not reach
    // because they set PORT to 25.
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Nazwa serwera SMTP musi być określona.\r\n"
                                                                   "Numer portu musi być określony.\r\n")))
        << recorder().last().text().toStdString();
    EXPECT_EQ(reports->GetOutputMode(), OutputMode::Mail);
    EXPECT_EQ(reports->SaveFolder(), unsent.path());
}

TEST_F(Mail, OneDocumentGoesOutWithTheBlindCopyOnlyInTheEnvelopeAndBothReceipts)
{
    kel::test::SmtpTestServer server;
    settings(server.port(), 0, 0, true, true);
    reports->SetOutputMode(OutputMode::Mail);
    ASSERT_EQ(reports->GetOutputMode(), OutputMode::Mail);
    // The slash is not kept in a file name: "FS 1/05 Łódź" is saved as "FS 1_05 Łódź.pdf", while
    // the audit entry checked at the end keeps the number as written.
    TOutputRequest r = request(QStringLiteral("FS 1/05 Łódź"));
    r.CustomerId = 77;
    recorder().clear();
    EXPECT_EQ(reports->RunOutput(r), orMailed);
    EXPECT_EQ(dialogCustomer, 77);
    EXPECT_EQ(dialogFiles, QStringList{QStringLiteral("FS 1_05 Łódź.pdf")});
    EXPECT_EQ(dialogSubject, QStringLiteral("Dokumenty"));
    EXPECT_EQ(dialogBody, QStringLiteral("FS 1_05 Łódź.pdf"));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Poczta została wysłana."));

    const auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    const auto& m = messages[0];
    EXPECT_EQ(m.from, QStringLiteral("biuro@firma.pl"));
    // The second recipient is the sender's own address, added because B_BCC is set. It may appear
    // here in the envelope but in no Bcc header, which the customer would see.
    EXPECT_EQ(m.recipients, (QStringList{QStringLiteral("klient@example.com"), QStringLiteral("biuro@firma.pl")}));
    const QByteArray headers = headersOf(m.data);
    EXPECT_FALSE(headers.contains("Bcc")) << headers.toStdString();
    EXPECT_TRUE(headers.contains("Disposition-Notification-To: biuro@firma.pl\r\n"));
    EXPECT_TRUE(headers.contains("Return-Receipt-To: biuro@firma.pl\r\n"));
    EXPECT_TRUE(headers.contains("Subject: " + kel::reports::EncodeHeaderText(QStringLiteral("Faktury za grudzień"))));
    EXPECT_FALSE(server.sawCommand(QStringLiteral("AUTH")));

    const auto parts = partsOf(m.data);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].headers.contains("text/plain; charset=iso-8859-2"));
    // In ISO 8859-2 ń is F1, ł is B3 and ą is B1. The literal is split after \xb1 because the c
    // that follows is a hex digit and would be read as part of the escape.
    EXPECT_EQ(parts[0].body, QByteArray("Dzie\xf1 dobry,\r\nw za\xb3\xb1" "czeniu faktury."));
    EXPECT_TRUE(parts[1].headers.contains("application/pdf"));
    EXPECT_TRUE(parts[1].headers.contains(kel::reports::EncodeHeaderText(QStringLiteral("FS 1_05 Łódź.pdf"))));
    EXPECT_TRUE(parts[1].body.startsWith("%PDF"));

    EXPECT_EQ(files(sent), QStringList{QStringLiteral("FS 1_05 Łódź.pdf")});
    EXPECT_TRUE(files(unsent).isEmpty());
    // The list of saved files is emptied once they are sent, or the next message would attach them
    // again.
    EXPECT_TRUE(reports->SavedFiles().empty());
    EXPECT_EQ(auditRows(QStringLiteral("Wysłanie dokumentu \"FS 1/05 Łódź\" pocztą")), 1);
}

TEST_F(Mail, ABodyOutsideLatin2GoesInUtf8)
{
    TOutgoingMail mail;
    mail.Settings.EMail = QStringLiteral("a@b.pl");
    // The euro sign and the en dash have no place in ISO 8859-2, so this body cannot take the
    // charset of the previous test.
    mail.Message = {QStringLiteral("c@d.pl"), QStringLiteral("x"), QStringLiteral("Cena 5 € – zł")};
    const auto parts = partsOf(kel::reports::BuildMimeMessage(mail));
    // With no attachment the message is still multipart, with the text as its one part.
    ASSERT_EQ(parts.size(), 1);
    EXPECT_TRUE(parts[0].headers.contains("charset=utf-8"));
    EXPECT_EQ(QString::fromUtf8(parts[0].body), QStringLiteral("Cena 5 € – zł"));
}

TEST_F(Mail, ThreeDeferredDocumentsGoInOneMessageThenToTheSentFolder)
{
    kel::test::SmtpTestServer server;
    settings(server.port());
    reports->SetOutputMode(OutputMode::Mail);
    reports->SetMailCustomer(5);
    reports->SetDeferMail(true);
    // While mail is deferred, an output stops at orSaved: the file waits in the unsent folder and
    // the server hears nothing.
    for (const char* n : {"FS 1/05", "FS 2/05", "FS 3/05"})
        EXPECT_EQ(reports->RunOutput(request(QString::fromUtf8(n))), orSaved);
    EXPECT_EQ(files(unsent).size(), 3);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(reports->SendCollectedMail(), orMailed);
    EXPECT_EQ(dialogCustomer, 5);
    EXPECT_EQ(dialogBody, QStringLiteral("FS 1_05.pdf\r\nFS 2_05.pdf\r\nFS 3_05.pdf"));
    ASSERT_EQ(server.messages().size(), 1);
    const auto parts = partsOf(server.messages()[0].data);
    // The text and three attachments.
    EXPECT_EQ(parts.size(), 4);
    EXPECT_EQ(files(sent), (QStringList{QStringLiteral("FS 1_05.pdf"), QStringLiteral("FS 2_05.pdf"),
                                        QStringLiteral("FS 3_05.pdf")}));
    EXPECT_TRUE(files(unsent).isEmpty());
    // Outside mode 3 nothing is sent.
    reports->SetOutputMode(OutputMode::Preview);
    EXPECT_EQ(reports->SendCollectedMail(), orFailed);
}

TEST_F(Mail, ASecondOutputWithoutDeferralSendsOnlyItsOwnFile)
{
    kel::test::SmtpTestServer server;
    settings(server.port());
    reports->SetOutputMode(OutputMode::Mail);
    EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 1/05"))), orMailed);
    EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 1/05 KOPIA"))), orMailed);
    ASSERT_EQ(server.messages().size(), 2);
    // The text and one attachment. A third part would mean that the file of the first output had
    // been carried over.
    EXPECT_EQ(partsOf(server.messages()[1].data).size(), 2);
    EXPECT_EQ(dialogFiles, QStringList{QStringLiteral("FS 1_05 KOPIA.pdf")});
}

TEST_F(Mail, ACancelledMessageOrARefusingServerLeavesTheFilesUnsent)
{
    {
        kel::test::SmtpTestServer server;
        settings(server.port());
        reports->SetOutputMode(OutputMode::Mail);
        dialogConfirms = false;
        recorder().clear();
        EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 1/05"))), orFailed);
        // Cancelling is the user's own choice, so it brings no error message, unlike the refusal
        // in the next block.
        EXPECT_TRUE(recorder().messages().empty());
        EXPECT_TRUE(server.messages().isEmpty());
        EXPECT_EQ(files(unsent), QStringList{QStringLiteral("FS 1_05.pdf")});
    }
    {
        kel::test::SmtpTestServer server({.refuseRecipients = true});
        // Each block has its own server, so the row needs the new port.
        settings(server.port());
        reports->SetOutputMode(OutputMode::Mail);
        dialogConfirms = true;
        recorder().clear();
        EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 2/05"))), orFailed);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Nie udało się wysłać wiadomości")));
        EXPECT_TRUE(server.messages().isEmpty());
    }
    // FS 1_05.pdf is still there from the first block; a failed message removes nothing.
    EXPECT_EQ(files(unsent), (QStringList{QStringLiteral("FS 1_05.pdf"), QStringLiteral("FS 2_05.pdf")}));
    EXPECT_TRUE(files(sent).isEmpty());
    EXPECT_EQ(auditRows(), 0);
}

TEST_F(Mail, WithAuthenticationThePasswordNeverGoesOutUnencrypted)
{
    for (bool offer : {false, true}) {
        SCOPED_TRACE(offer ? "STARTTLS offered, TLS refused" : "no STARTTLS");
        kel::test::SmtpTestServer server({.offerStartTls = offer});
        // Authentication is on, so the session needs encryption before the password may go out. In
        // both rounds there is none: first it is not offered, then it is offered but fails.
        settings(server.port(), 1);
        reports->SetOutputMode(OutputMode::Mail);
        recorder().clear();
        EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 9/05"))), orFailed);
        EXPECT_FALSE(server.sawCommand(QStringLiteral("AUTH"))) << server.commands().join(QLatin1Char('|')).toStdString();
        // Without MAIL the session ended before any envelope, so there was no attempt to send
        // without logging in either.
        EXPECT_FALSE(server.sawCommand(QStringLiteral("MAIL")));
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    }
}

TEST_F(Mail, ANameTakenInTheSentFolderKeepsBothFiles)
{
    kel::test::SmtpTestServer server;
    settings(server.port());
    {
        QFile old(QDir(sent.path()).filePath(QStringLiteral("FS 1_05.pdf")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary");
    }
    reports->SetOutputMode(OutputMode::Mail);
    EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 1/05"))), orMailed);
    // The newcomer gets the number and the older file keeps its name. The space sorts before the
    // dot, so "(2)" comes first.
    EXPECT_EQ(files(sent), (QStringList{QStringLiteral("FS 1_05 (2).pdf"), QStringLiteral("FS 1_05.pdf")}));
    QFile old(QDir(sent.path()).filePath(QStringLiteral("FS 1_05.pdf")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("stary"));
    EXPECT_TRUE(files(unsent).isEmpty());
}

TEST_F(Mail, AMoveThatFailsIsReported)
{
    kel::test::SmtpTestServer server;
    settings(server.port());
    reports->SetOutputMode(OutputMode::Mail);
    // The sent folder vanishes after the check: the file cannot follow.
    exec(QStringLiteral("UPDATE SMTP SET SENTFOLDER = '/brak/wyslane' WHERE X_UZYTKOWNIK = %1").arg(user));
    recorder().clear();
    // The result speaks of the mail, which did go out; the failed move shows only in the second
    // message, and the file stays in the unsent folder.
    EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 4/05"))), orMailed);
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().messages()[0].text(), QStringLiteral("Poczta została wysłana."));
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("FS 4_05.pdf")));
    EXPECT_EQ(files(unsent), QStringList{QStringLiteral("FS 4_05.pdf")});
}

TEST_F(Mail, TheDesktopComposerGetsTheFilesAndTheUserSaysWhetherTheyWent)
{
    // Port 0 and the empty server set below pass the check, because method 1 is checked for its
    // folders alone.
    settings(0, 1, 1, true);
    exec(QStringLiteral("UPDATE SMTP SET SERVER = '' WHERE X_UZYTKOWNIK = %1").arg(user));
    std::vector<QStringList> started;
    // Returning true says that the composer started, not that the mail was sent; hence the
    // question to the user afterwards.
    kel::reports::SetMailComposer([&](const QStringList& args, QString&) {
        started.push_back(args);
        return true;
    });
    reports->SetOutputMode(OutputMode::Mail);
    ASSERT_EQ(reports->GetOutputMode(), OutputMode::Mail);
    recorder().clear();
    // Answering No counts as not sent: the result is orFailed and the file stays in the unsent
    // folder.
    recorder().answer(ModalResult::No);
    EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 1/05"))), orFailed);
    EXPECT_EQ(files(unsent), QStringList{QStringLiteral("FS 1_05.pdf")});
    recorder().answer(ModalResult::Yes);
    EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 2/05"))), orMailed);
    ASSERT_EQ(started.size(), 2u);
    // Only the file of this output is attached, although FS 1_05.pdf still lies in the same
    // folder. The address after --bcc is the user's own, there because settings() was called with
    // bcc on.
    EXPECT_EQ(started[1], (QStringList{QStringLiteral("--utf8"), QStringLiteral("--bcc"), QStringLiteral("biuro@firma.pl"),
                                       QStringLiteral("--attach"), QDir(unsent.path()).filePath(QStringLiteral("FS 2_05.pdf"))}));
    EXPECT_EQ(recorder().last().kind(), DialogKind::Question);
    EXPECT_EQ(files(sent), QStringList{QStringLiteral("FS 2_05.pdf")});
    EXPECT_EQ(files(unsent), QStringList{QStringLiteral("FS 1_05.pdf")});
}

} // namespace
