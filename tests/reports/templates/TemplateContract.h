#pragma once

// What a printing routine touches in its template, so that a template
// edited by hand cannot silently lose a page, band, memo, picture or
// dataset the routine fills. Each family of routines registers its rows
// from a file of its own (a static ContractRows object); the test runs
// over all rows registered in the binary.

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace kel::test {

struct TemplateContract {
    // The name the routine loads ("WZ.fr3").
    QString Template;
    // Pages the routine looks up.
    QStringList Pages{QStringLiteral("Strona")};
    // Bands as "kind:Name", the kind as the template's element names it
    // ("masterData:Towary", "footer:SumaTowarow").
    QStringList Bands;
    // Memos the routine looks up, on page "Strona" unless written
    // "Page/Name".
    QStringList Memos;
    // Pictures (logos) the routine loads, on "Strona" unless "Page/Name".
    QStringList Pictures;
    // Datasets the routine hands over: a band runs over each, or a memo
    // reads its fields (a one-row document head).
    QStringList Datasets;
    // Variables the template itself must declare (those of the shared
    // fragments and those the routine may leave unset).
    QStringList Variables;
};

std::vector<TemplateContract>& TemplateContracts();

struct ContractRows {
    ContractRows(std::initializer_list<TemplateContract> Rows)
    {
        for (const TemplateContract& row : Rows)
            TemplateContracts().push_back(row);
    }
};

// The variables each shared fragment needs its template to declare.
inline QStringList PartyBlockVariables()
{
    return {QStringLiteral("ETYKIETA_SPRZEDAWCA"), QStringLiteral("SPRZEDAWCA"), QStringLiteral("ETYKIETA_NABYWCA"),
            QStringLiteral("NABYWCA")};
}
inline QStringList SignatureVariables() { return {QStringLiteral("PODPIS_LEWY"), QStringLiteral("PODPIS_PRAWY")}; }

} // namespace kel::test
