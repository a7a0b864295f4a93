#pragma once

// The queries of the warehouse value reports and of the purchased services
// report. Each reads its period as :OD (midnight of the first day) and :DO
// (midnight after the last day), half-open.

#include <QString>

// Six rows in a fixed order (ID 1..6: external issues, internal issues,
// purchase returns, external receipts, internal receipts, sales returns):
// OPIS, TYP_DOKUMENTU (the kind's abbreviation) and WARTOSC, the value of
// the period's documents signed as they change the stock value (issues
// negative), Null when the kind has no document in the period.
QString DocumentValuesSql();

// Per warehouse (MAGAZYN, by name): the purchase-cost value of its goods
// at the start (WARTOSC_OTWARCIE) and at the end of the period
// (WARTOSC_ZAMKNIECIE), and ROZNICA = end - start. A warehouse with stock
// at only one of the bounds shows 0.00 at the other. :MAGAZYNSTART is the
// company's warehouse start (Null: the one stored in MIRT).
QString WarehouseBalanceSql();

// Services bought on purchase invoices (TYPDOKUMENTU 4) and payables not
// made from a document (0) of the period, by date: KONTRAHENT, TYTULEM,
// DOKUMENT, DATA, KWOTA, IMIENAZWISKO (the linked users, joined by ", "),
// X_DOKUMENT; one row per invoice line or payable.
QString PurchasedServicesSql();
