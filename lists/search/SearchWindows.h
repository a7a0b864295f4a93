#pragma once

// Puts the item search (ShowListPozycjeFiltrForm, and through it
// ShowListPozycjeFiltrFormForTowar) and the numbering-gap search
// (ShowDokumentLukiForm) behind their launcher rows; app/ calls it.
void RegisterSearchWindows();
