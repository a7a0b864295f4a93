#pragma once

// Registers the windows of the goods tools behind their launcher rows.
void RegisterGoodsToolWindows();
