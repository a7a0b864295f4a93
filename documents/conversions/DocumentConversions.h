#pragma once

// Offers, orders and invoices turned into one another. Each conversion
// writes a new document (header, lines, line numbers, document profile) on
// the caller's transaction connection and answers its id; the caller opens
// it as a new document, whose first save numbers it. Until then its NR is
// "- Nowy dokument", and closing its window unsaved rolls it back.
//
// A conversion runs under a savepoint of its own: a failing statement (or
// a source that does not exist) undoes the conversion alone, the error is
// shown once and the answer is 0, with the caller's transaction usable.
// Nothing is committed here.

#include "platform/db/Connection.h"

#include <QList>
#include <QVariantList>

class QTableView;
class QWidget;

namespace kel::conversions {

// Document kinds the conversions read and write.
enum TConversionKind {
    ckFS = 3,   // sales invoice or receipt
    ckFZ = 4,   // purchase invoice
    ckZMW = 22, // purchase order
    ckZMO = 23, // sales order
    ckOS = 24,  // sales offer
};

enum class TConversion {
    ReceiptFromZMO,
    FSFromZMO,
    ProFormaFromZMO,
    AdvanceFSFromZMO,
    FSFromOS,
    ProFormaFromOS,
    AdvanceFSFromOS,
    ZMWFromOS,
    ZMOFromOS,
    FZFromZMW,
    ZMOFromFS,
    ZMOFromZMW,
    ZMWFromZMO,
};

// Every conversion, in the order above.
QList<TConversion> AllConversions();

// Source and target kinds of a conversion.
int ConversionSourceKind(TConversion Conversion);
int ConversionTargetKind(TConversion Conversion);

// Writes the new document; its id, or 0 when nothing was made (the error
// has been shown).
int ConvertDocument(TConversion Conversion, int SourceId, kel::db::Connection& Connection,
                    QWidget* Owner = nullptr);

// How the new document is opened: the window type and the window's
// parameters (36 for a pro forma and 37 for an advance invoice, which are
// modes of the sales invoice window; a receipt has its own window type).
struct TConversionWindow {
    int WindowType = 0;
    QVariantList Params;
};
TConversionWindow ConversionWindow(TConversion Conversion);

// Opens the document a conversion made as a new document on the
// connection it was made on; the window takes the connection over and
// refreshes RefreshQueries after a save. The opener's answer.
int OpenConvertedDocument(TConversion Conversion, int NewId, kel::db::Connection* Connection, QWidget* Owner,
                          const QList<QTableView*>& RefreshQueries = {});

} // namespace kel::conversions

// The conversions by the names their callers know. Each takes the source
// document's id and the caller's transaction connection.
int CreateReceiptFromZMO(int ZmoId, kel::db::Connection& Connection);
int CreateFSFromZMO(int ZmoId, kel::db::Connection& Connection);
int CreateProFormaFromZMO(int ZmoId, kel::db::Connection& Connection);
int CreateAdvanceFSFromZMO(int ZmoId, kel::db::Connection& Connection);
int CreateFSFromOS(int OsId, kel::db::Connection& Connection);
int CreateProFormaFromOS(int OsId, kel::db::Connection& Connection);
int CreateAdvanceFSFromOS(int OsId, kel::db::Connection& Connection);
int CreateZMWFromOS(int OsId, kel::db::Connection& Connection);
int CreateZMOFromOS(int OsId, kel::db::Connection& Connection);
int CreateFZFromZMW(int ZmwId, kel::db::Connection& Connection);
int CreateZMOFromFS(int FsId, kel::db::Connection& Connection);
int CreateZMOFromZMW(int ZmwId, kel::db::Connection& Connection);
int CreateZMWFromZMO(int ZmoId, kel::db::Connection& Connection);
