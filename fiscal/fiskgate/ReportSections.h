#pragma once

#include "fiscal/fiskgate/Sections.h"

namespace kel::fiscal {

// Sections that send one report or settings command (RunCommandSection).
void RunRaportKasowy(TSectionContext& context);
void RunRaportFiskalnyDobowy(TSectionContext& context);
void RunSzybkoscDruku(TSectionContext& context);
void RunRaportPodgladowy(TSectionContext& context);
void RunUstawienieHaslaKasjera(TSectionContext& context);
void RunLogowanieKasjera(TSectionContext& context);
void RunRaportOkresowyPoDatach(TSectionContext& context);
void RunRaportOkresowyPoNumerach(TSectionContext& context);
void RunRaportOkresowyMiesieczny(TSectionContext& context);

// Sections that read a status record and write it out after the "0".
void RunStawkiVat(TSectionContext& context);
void RunSoftware(TSectionContext& context);
void RunHardware(TSectionContext& context);
void RunStanDrukarki(TSectionContext& context);

inline const QString InvalidAnswerMessage =
    QStringLiteral("BLAD DRUKARKI: DRUKARKA ZWROCILA NIEWLASCIWE DANE, SPROBOJ PONOWNIE");

} // namespace kel::fiscal
