#pragma once

// Registers the document link windows behind their launcher rows: the
// warehouse documents of an invoice or correction (ShowListKosztyFakturyForm,
// ShowListZyskFakturyForm, ShowListWZxKFZForm, ShowListPZxKFSForm), the
// documents of an issue (ShowListWZXDocsForm), the lease's settlements and
// delivery proofs (ShowListRozliczeniaDZForm, ShowEditSzczegolyDzierzawyForm)
// and the binding of issue lines to invoice lines (ShowEditKosztUslugiForm,
// ShowEditPozycjaSprzedazyForm).
void RegisterLinkWindows();
