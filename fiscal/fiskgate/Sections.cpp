/*
 * Dispatches the sections of one instruction text to their handlers and holds the steps that
 * command sections share. RunSections walks the table and runs a handler when its name is found in
 * the text, so the table's order decides the order of work, not the text's. RunCommandSection
 * checks the keys, then the library, then the printer, and sends the command only when all three
 * have passed. The messages gathered on the way decide between the success and the failure answer.
 */
#include "fiscal/fiskgate/Sections.h"

#include "fiscal/fiskgate/InstructionFile.h"
#include "fiscal/fiskgate/ParagonSection.h"
#include "fiscal/fiskgate/ReportSections.h"

namespace kel::fiscal {

std::span<const TSectionEntry> SectionTable()
{
    // Static because the returned span only points at the array, which must outlive the call.
    static const TSectionEntry table[] = {
        {"PARAGON", &RunParagon},
        {"RAPORT_KASOWY", &RunRaportKasowy},
        {"RAPORT_FISKALNY_DOBOWY", &RunRaportFiskalnyDobowy},
        {"SZUFLADA", &RunSzuflada},
        {"SZYBKOSC_DRUKU", &RunSzybkoscDruku},
        {"RAPORT_PODGLADOWY", &RunRaportPodgladowy},
        {"USTAWIENIE_HASLA_KASJERA", &RunUstawienieHaslaKasjera},
        {"LOGOWANIE_KASJERA", &RunLogowanieKasjera},
        {"RAPORT_OKRESOWY_PO_DATACH", &RunRaportOkresowyPoDatach},
        {"RAPORT_OKRESOWY_PO_NUMERACH", &RunRaportOkresowyPoNumerach},
        {"RAPORT_OKRESOWY_MIESIECZNY", &RunRaportOkresowyMiesieczny},
        {"STAWKI_VAT", &RunStawkiVat},
        {"SOFTWARE", &RunSoftware},
        {"HARDWARE", &RunHardware},
        {"STAN_DRUKARKI", &RunStanDrukarki},
    };
    return table;
}

void RunSections(TSectionContext& context)
{
    for (const TSectionEntry& entry : SectionTable()) {
        const QString name = QString::fromLatin1(entry.Name);
        if (!HasSection(context.Text, name))
            continue;
        try {
            entry.Handler(context);
        } catch (const TOutputError&) {
            // TOutputError is itself a std::exception, so it has to be caught first; otherwise the
            // clause below would try to report a failed write by writing again.
            throw;
        } catch (const std::exception& e) {
            // A fault of ours must not leave the port open nor the caller
            // without an answer.
            context.Printer.ClosePrinterPort();
            context.Output.WriteFailure({QStringLiteral("blad programu fiskgate: ") + QString::fromLocal8Bit(e.what())});
        }
    }
}

TCommonKeys CheckCommonKeys(const QString& text, const QDate& today, QStringList& messages)
{
    TCommonKeys keys;
    keys.Port = ReadKey(text, QStringLiteral("PORT"));
    if (!keys.Port.contains(QStringLiteral("COM")))
        messages << PortMessage;
    const auto date = ParseInstructionDate(ReadKey(text, QStringLiteral("DATA_SYSTEMOWA")));
    if (!date)
        messages << DateFormatMessage;
    else
        keys.Date = *date;
    // A date that does not parse gives both date messages and leaves keys.Date null. One that
    // parses but is, say, a day old gives only the mismatch and is still stored.
    if (!date || *date != today)
        messages << DateMismatchMessage;
    return keys;
}

bool HasPrinterFunctions(const TFprnLibrary& library, std::initializer_list<TFprnExport> own)
{
    return library.Has({TFprnExport::OpenFPrn, TFprnExport::CloseFPrn, TFprnExport::cmSoftwareStatus,
                        TFprnExport::cmReceiptCancel, TFprnExport::cmPrinterStatus})
           && library.Has(own);
}

bool PreparePrinter(TPrinter& printer, QStringList& messages)
{
    printer.ClosePrinterPort();
    if (!printer.OpenPrinterPort()) {
        messages << PortNotOpenMessage;
        return false;
    }
    switch (printer.CheckPrinterReady(0)) {
    case PrinterReady:
        return true;
    case PrinterReceiptOpen:
    case PrinterUnsettled:
    case PrinterUnsettledReceiptOpen:
        messages << OpenReceiptMessage;
        printer.CancelOpenReceipt(QStringLiteral("niezamkniety paragon"));
        // False whatever the cancel did: the caller then skips its command and the message goes
        // into the answer.
        return false;
    case PrinterDateMismatch:
        messages << PrinterDateMessage;
        printer.ReadPrinterStatus();
        return false;
    default:
        messages << UnknownErrorMessage;
        printer.ReadPrinterStatus();
        return false;
    }
}

void RunCommandSection(TSectionContext& context, std::initializer_list<TFprnExport> command,
                       const std::function<void(QStringList& messages)>& validate,
                       const std::function<FPrnResult(TPrinter&)>& send)
{
    QStringList messages;
    const TCommonKeys keys = CheckCommonKeys(context.Text, context.Today, messages);
    // May be empty, as it is for RunSzuflada. It adds to the same list as the common checks, so
    // one answer can name the faults of both.
    if (validate)
        validate(messages);
    // Bad keys end the section here, before any call to the printer.
    if (!messages.isEmpty()) {
        context.Output.WriteFailure(messages);
        return;
    }
    TPrinter& printer = context.Printer;
    if (!HasPrinterFunctions(printer.Library(), command)) {
        context.Output.WriteFailure({NoLibraryMessage});
        return;
    }
    printer.BeginSection(keys.Port, keys.Date);
    if (PreparePrinter(printer, messages)) {
        printer.OpenPrinterPort();
        const FPrnResult result = send(printer);
        // Only a negative code is a failure; zero and above leave the list empty and lead to the
        // success answer.
        if (result.Code < 0)
            messages << PrinterErrorLine(result);
    }
    // Reached whether or not the printer was ready, so a refused section also closes the port
    // before its answer is written.
    printer.ClosePrinterPort();
    if (messages.isEmpty())
        context.Output.WriteSuccess();
    else
        context.Output.WriteFailure(messages);
}

void RunSzuflada(TSectionContext& context)
{
    RunCommandSection(context, {TFprnExport::cmOpenDrawer}, nullptr, [](TPrinter& printer) {
        return printer.Command([&](char* buffer, int32_t* size) { return printer.Library().cmOpenDrawer(buffer, size); });
    });
}

} // namespace kel::fiscal
