// The templates of the VAT registers: what their routines touch. The
// newer register's bands are where its tables are built.
#include "tests/reports/templates/TemplateContract.h"

namespace kel::test {
namespace {

// Two register templates are registered here through a static row object, both declaring the same
// four variables. Unlike most contracts they name their own pages, which replaces the default
// "Strona", so an entry without a page prefix would be looked up on a page these rows do not list.
// The variable list must stay above the rows, which copy it during construction.
const QStringList kRegisterVariables{QStringLiteral("Title"), QStringLiteral("PODMIOT"), QStringLiteral("Rejestr"),
                                     QStringLiteral("RejestrSuma")};

// Bands carry no page because the test finds them by kind and name alone. Memos do need one:
// "Strona2/MEM_DATA_KFS" is split into page "Strona2" and memo "MEM_DATA_KFS". The first row lists
// no memos or pictures, so only its pages, bands, datasets and variables are checked.
const ContractRows registerRows{
    {.Template = QStringLiteral("RejestrVAT2011.fr3"),
     .Pages = {QStringLiteral("Rejestr"), QStringLiteral("RejestrKorekt")},
     .Bands = {QStringLiteral("columnHeader:RejestrColumnHeader"), QStringLiteral("masterData:RejestrMasterData"),
               QStringLiteral("footer:RejestrFooter"), QStringLiteral("pageFooter:RejestrPageFooter"),
               QStringLiteral("columnHeader:RejestrKorektColumnHeader"),
               QStringLiteral("masterData:RejestrKorektMasterData"), QStringLiteral("footer:RejestrKorektFooter"),
               QStringLiteral("pageFooter:RejestrKorektPageFooter")},
     .Memos = {},
     .Pictures = {},
     .Datasets = {QStringLiteral("frRejestr2011"), QStringLiteral("frRejestrKorekt2011")},
     .Variables = kRegisterVariables},
    {.Template = QStringLiteral("RejestrVAT.fr3"),
     .Pages = {QStringLiteral("Strona1"), QStringLiteral("Strona2")},
     .Bands = {QStringLiteral("masterData:Pozycje"), QStringLiteral("masterData:PozycjeKFS")},
     .Memos = {QStringLiteral("Strona1/FIRMAADRES_VAT"), QStringLiteral("Strona1/MEM_DATA"),
               QStringLiteral("Strona1/MEM_DATA_SP"), QStringLiteral("Strona2/FIRMAADRES_VATKFS"),
               QStringLiteral("Strona2/MEM_DATA_KFS"), QStringLiteral("Strona2/MEM_DATA_SP_KFS")},
     .Pictures = {},
     .Datasets = {QStringLiteral("frRejestrVAT"), QStringLiteral("frRejestrVatKFS")},
     .Variables = kRegisterVariables},
};

} // namespace
} // namespace kel::test
