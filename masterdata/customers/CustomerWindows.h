#pragma once

// Registers the customer windows behind their launcher rows (app/ calls it).
void RegisterCustomerWindows();
