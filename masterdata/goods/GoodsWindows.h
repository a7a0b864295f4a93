#pragma once

// Registers the windows of the goods family behind their launcher rows.
void RegisterGoodsWindows();
