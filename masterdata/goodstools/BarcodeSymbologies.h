#pragma once

// The barcode symbologies of the label window: the 52 names a barcode
// definition may carry, the drawing library's symbology behind each (or
// none: not supported here), their drawing parameters with defaults, the
// rules by which a parameter's value enables others, the checks of a code
// and the drawing itself.

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace kel::goodstools {

enum class TParamKind { Text, Integer, Float, Colour, ColourList, Font, Enumeration, Boolean };

struct TBarcodeParam {
    QString Name;
    TParamKind Kind;
    QString Default;
    QStringList Allowed;  // enumeration and boolean values
};

struct TSymbology {
    QString Name;
    int Library = 0;  // the drawing library's symbology; 0: not supported
    QList<TBarcodeParam> Params;
    bool supported() const { return Library != 0; }
};

// The 52 symbologies in the order of the definitions' ids (1..52).
const QList<TSymbology>& Symbologies();
// By name, ignoring case; nullptr for a name the window does not know.
const TSymbology* FindSymbology(const QString& Name);

// Parameter values by name (any case) and which parameters are enabled.
using TParamValues = QMap<QString, QString>;  // keys upper-case
// Applies the dependency rules to the parameters of Symbology with Values;
// the result says for every parameter (upper-case name) whether it is
// enabled.
QMap<QString, bool> EnabledParams(const TSymbology& Symbology, const TParamValues& Values);

// "Kod:": "%" doubled, a character below 32 or above 127 as "%" and its
// code in two (or four) hexadecimal digits.
QString EscapeBarcodeText(const QString& Text);
// The reverse for typed text: "%%" and "%XX".
QString DecodeBarcodeText(const QString& Text);

// The invalid-character or invalid-length message for Code under
// Symbology, or nothing when the code may be drawn.
std::optional<QString> CheckBarcode(const TSymbology& Symbology, const QString& Code);

// Draws Code with the parameters; a null image and the reason when it
// cannot be drawn.
QImage DrawBarcode(const TSymbology& Symbology, const TParamValues& Values, const QString& Code, QString& Error);

}  // namespace kel::goodstools
