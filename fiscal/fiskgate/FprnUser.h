#pragma once

// The C interface of the fiscal printer library libfprnuser.so as fiskgate
// calls it. fiskgate never links the library: it loads it at run time from
// its own folder and looks each function up by name (FprnLibrary.h), so the
// prototypes here only fix names and signatures. A library standing in for
// the printer implements exactly these.
//
// Conventions every command shares:
// - texts are zero-terminated, in code page 1250;
// - amounts, prices and quantities are doubles, as the printer takes them;
// - a command returns an FPrnResult: Code is negative for an error, and Index
//   then selects the error text (see PrinterErrorText);
// - Buffer and Size are the answer buffer and its length in bytes. On entry
//   Size holds the buffer's length; on return the number of answer bytes
//   written. With a null Buffer the call does nothing but set Size to the
//   length of the answer it would give; status records are asked for that
//   way first, and then read into a buffer of that length.

#include <cstdint>

extern "C" {

struct FPrnResult {
    int32_t Code;
    int32_t Index;
};

// Opens the printer's port, for example "COM1"; 0 is success.
int32_t OpenFPrn(const char* Port, int32_t Baud);
// Closes the port; 0 is success.
int32_t CloseFPrn(void);

// Status records (ASCII, starting with a two-character marker).
FPrnResult cmPrinterStatus(char* Buffer, int32_t* Size);
FPrnResult cmSoftwareStatus(char* Buffer, int32_t* Size);

// Receipt commands.
FPrnResult cmReceiptCancel(const char* Reason, char* Buffer, int32_t* Size);
FPrnResult cmSaleItem(double Quantity, const char* Unit, double Price, const char* Rate, const char* Name,
                      int32_t DepositFlag, double Deposit, char* Buffer, int32_t* Size);
// Scope 0 the item, 1 the subtotal; Percent is the percent times 100; Kind
// 1 a discount, 0 a surcharge; Mode is always 1.
FPrnResult cmDiscount(int32_t Scope, int32_t Percent, int32_t Kind, int32_t Mode, char* Buffer, int32_t* Size);
FPrnResult cmSetSysNum(const char* Text, char* Buffer, int32_t* Size);
// Mode 1 pays the Amount given, 0 the receipt's total.
FPrnResult cmPayment(int32_t Mode, const char* Text, double Amount, char* Buffer, int32_t* Size);

// Other commands.
FPrnResult cmOpenDrawer(char* Buffer, int32_t* Size);
// The cash report, the daily fiscal (Z) report and the preview (X) report;
// Mode 1 prints the preview.
FPrnResult cmCashInDrawer(char* Buffer, int32_t* Size);
FPrnResult cmZReport(char* Buffer, int32_t* Size);
FPrnResult cmXReport(int32_t Mode, char* Buffer, int32_t* Size);
// Print speed 1 .. 9.
FPrnResult cmSetPrinterSpeed(int32_t Speed, char* Buffer, int32_t* Size);
// Clerk 1 .. 9, the three-digit password, the clerk's name (at most 14).
FPrnResult cmSetClerkPwd(int32_t Clerk, const char* Password, const char* Name, char* Buffer, int32_t* Size);
FPrnResult cmClerkLogon(int32_t Clerk, const char* Password, char* Buffer, int32_t* Size);
// Period reports of the fiscal memory; Short 1 asks for the short form.
// Years are two digits (2016 is 16).
FPrnResult cmMemReportByDate(int32_t Short, int32_t DayFrom, int32_t MonthFrom, int32_t YearFrom, int32_t DayTo,
                             int32_t MonthTo, int32_t YearTo, char* Buffer, int32_t* Size);
FPrnResult cmMemReportByZNo(int32_t Short, int32_t From, int32_t To, char* Buffer, int32_t* Size);
FPrnResult cmMemReportMonthly(int32_t Short, int32_t Month, int32_t Year, char* Buffer, int32_t* Size);

// Further status records: the tax rates and the hardware.
FPrnResult cmUploadTaxRate(char* Buffer, int32_t* Size);
FPrnResult cmHardwareStatus(char* Buffer, int32_t* Size);

} // extern "C"
