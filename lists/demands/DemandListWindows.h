#pragma once

// Puts the payment demand list, its remarks editor and the payable picker
// behind their launcher rows (app/ calls it).
void RegisterDemandListWindows();
