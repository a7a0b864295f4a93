#pragma once

// Puts the payment demand window behind its launcher row (app/ calls it).
void RegisterDemandWindows();
