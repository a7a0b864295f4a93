#pragma once

// The report queries of the money and customer printouts. Each text takes
// its parameters by name (bound, never spliced); the list queries of the
// settlement statements take the ids as one integer array. Each query is
// shown to its template as the dataset "fr" + its stem (QDokumentKP →
// frDokumentKP).

#include <QString>

namespace kel::reports::money::sql {

// DOC_ID. Kind 7 KP, 8 KW, 1 BP, 2 BW: the document with its party
// blocks (KONTRAHENT, SPRZEDAWCA), the currency symbol WALUTA and NUMER.
QString DokumentKasowy(int Kind);
QString Zobowiazanie();               // DOC_ID
QString Wezwanie();                   // ID_WEZWANIE
QString WezwanieNaleznosc();          // ID_WEZWANIE: receivables, then payables negated
QString Nota();                       // ID_NOTA
QString NotaPozycje();                // ID_NOTA, NIEZEROWE
QString NotaSumaOdsetek();            // ID_NOTA
QString Salda();                      // FIRMA_ID, DATA
QString SaldaSuma();                  // FIRMA_ID, DATA
QString Wizytowki();                  // the ids in TEMP_ID
QString Naleznosci();                 // FIRMA_ID
QString Zobowiazania();               // FIRMA_ID
// FIRMA_ID: the open amount of the lists above, one row per currency
// (WALUTA, KWOTA), since amounts of different currencies never add up.
QString NaleznosciSumy();
QString ZobowiazaniaSumy();
QString RozliczenieNaleznosci();      // IDS
QString RozliczenieNaleznosciSzczegoly();
QString RozliczenieZobowiazan();      // IDS
QString RozliczenieZobowiazanSzczegoly();

} // namespace kel::reports::money::sql
