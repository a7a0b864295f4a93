#pragma once

// Registers the windows of the goods-list family behind their launcher
// rows (app/ calls it once at start).
void RegisterGoodsListWindows();
