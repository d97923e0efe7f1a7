#pragma once

namespace reports::history {

// frmStockHistory for the dispatcher's "StockHistory" and "ChequeRegister"
// keys and the main menu's "Cheque Register" item.
void registerWindows();

} // namespace reports::history
