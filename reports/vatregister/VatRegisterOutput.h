#pragma once

// The VAT registers' printouts through the document output engine
// (TMirtReports): the older register fills its fixed template; the newer
// one builds the table of its template at run time, a column per rate of
// its lists, with header, cell and sum memos. With "Druk tekstowy na
// drukarce igłowej" on, a print (mode 0) goes to the raw printer as text
// instead (VatRegisterText.h). Output name "Rejestr VAT"; audit right 601,
// group "Zestawienia"; registers are not mailed (mode 3 answers 3).

#include "platform/report/ReportDataset.h"
#include "platform/report/ReportTypes.h"
#include "reports/vatregister/VatRegisterQueries.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVector>

class TMirtReports;
class QWidget;

namespace kel::db {
class QueryModel;
}
namespace kel::report {
class Band;
class Memo;
class Report;
} // namespace kel::report

namespace kel::vatregister {

// The rows of a register grid as the printouts read them: the grid's
// model, every row, with its amounts (NETTO, VAT, WARTOSC and the rate
// columns) as exact numbers, so that the printout shows what the grid
// shows.
class TRegisterRowsDataset : public kel::report::Dataset {
public:
    explicit TRegisterRowsDataset(kel::db::QueryModel& Model);
    int rowCount() const override;
    int fieldCount() const override;
    QString fieldName(int Field) const override;
    QVariant value(int Row, int Field) const override;
    void begin() override;

private:
    kel::db::QueryModel* m_model;
    QVector<bool> m_amount;
};

// One list of a register as the window hands it over: its rows and, for
// the newer register, the rates its columns were made of.
struct TRegisterList {
    kel::report::Dataset* Rows = nullptr;
    TRegisterRates Rates;
};

QString GetRejestrVATTemplate();      // "RejestrVAT.fr3"
QString GetRejestrVAT2011Template();  // "RejestrVAT2011.fr3"
// The raw printouts' kinds and the output name.
QString RegisterOutputName();

// What the window's print panel chose, with the register's parameters.
struct TRegisterPrint {
    int Copies = 1;
    bool WithProfile = false;      // "Drukuj informacje o profilu"
    bool WithPaymentForm = false;  // "Drukuj informacje o formie płatności"
    bool FullName = false;         // "Drukuj pełną nazwę kontrahenta"
    bool WithAddress = false;      // "Drukuj adresy kontrahentów"
    bool WholePeriod = false;
    QString ProfileName;
    int Kind = rkSalesAndReceipts;
    QDate From;
    QDate To;
};

// The report's "Title": the period ("za okres od ... do ...") and, for
// the newer register, the profile.
QString RegisterPrintTitle(const TRegisterPrint& Print, bool WithProfileName);

// The newer register: the output result (0 printed, 2 saved, 3 failed,
// previewed or mode 3).
int PrintRejestrVAT2011(TMirtReports& Reports, const TRegisterPrint& Print, const TRegisterList& Documents,
                        const TRegisterList& Corrections);
// The older register (its lists' rates are the fixed ones).
int PrintRejestrVAT(TMirtReports& Reports, const TRegisterPrint& Print, kel::report::Dataset& Documents,
                    kel::report::Dataset& Corrections);

// Builds the two tables of "RejestrVAT2011.fr3" into Report: page
// "Rejestr" over frRejestr2011 with the documents' rates, page
// "RejestrKorekt" over frRejestrKorekt2011 with the corrections'. A band
// the template lacks gets nothing.
void BuildCorrectionRegister(kel::report::Report& Report, const TRegisterPrint& Print, const TRegisterRates& Documents,
                             const TRegisterRates& Corrections);
// One memo of the built table (lengths in mm), framed on all sides,
// word-wrapped, shifted always; Text is template text. nullptr without a
// band.
kel::report::Memo* AddRegisterMemo(kel::report::Band* Band, const QString& Name, const QString& Text, bool Literal,
                                   kel::report::StretchMode Stretch, const QColor& Fill, const kel::report::Font& Font,
                                   const kel::report::DisplayFormat& Format, kel::report::HAlign HAlign,
                                   kel::report::VAlign VAlign, double Height, double Width, double Top, double Left);

// The text printouts (after the user was told of a failure: false).
bool PrintRejestrVAT2011Text(const QString& Title, const TRegisterList& Corrections, const TRegisterList& Documents,
                             QWidget* Parent);
bool PrintRejestrVATText(const QString& Title, kel::report::Dataset& Documents, kel::report::Dataset& Corrections,
                         QWidget* Parent);

} // namespace kel::vatregister
