/*
 * Binds a rate table, from a file or from bytes in memory, to a tabela_kursow root without a
 * namespace.
 */
#include "XMLKursyNBP.h"

using kel::xml::XmlDocument;

TXMLTabelaKursow GetTabelaKursow(const QString& FileName)
{
    return XmlDocument::Load(FileName).BindRoot<TXMLTabelaKursow>(QStringLiteral("tabela_kursow"));
}

TXMLTabelaKursow ParseTabelaKursow(const QByteArray& Xml, const QString& SourceName)
{
    return XmlDocument::Parse(Xml, SourceName).BindRoot<TXMLTabelaKursow>(QStringLiteral("tabela_kursow"));
}
