#include "exchange/issuefile/DokumentWZXML.h"

namespace {
const QString kIssueFileRoot = QStringLiteral("DokumentWZ");
}

TXMLDokumentWZType GetDokumentWZ(const QString& FileName)
{
    kel::xml::XmlDocument doc = kel::xml::XmlDocument::Load(FileName);
    return doc.BindRoot<TXMLDokumentWZType>(kIssueFileRoot);
}

TXMLDokumentWZType ParseDokumentWZ(const QByteArray& Xml, const QString& SourceName)
{
    kel::xml::XmlDocument doc = kel::xml::XmlDocument::Parse(Xml, SourceName);
    return doc.BindRoot<TXMLDokumentWZType>(kIssueFileRoot);
}

TXMLDokumentWZType NewDokumentWZ()
{
    kel::xml::XmlDocument doc = kel::xml::XmlDocument::New();
    return doc.BindRoot<TXMLDokumentWZType>(kIssueFileRoot);
}
