#pragma once
// The masters subsystem: item catalogue, parties and account masters.

namespace masters {
// Registers every masters window and command with the shell.
void registerWindows();
// Item catalogue windows (items, categories, manufacturers, item picker, product list, batch rates).
void registerItemWindows();
// Party and account windows (customers, ledgers, party picker, employees, groups, assets, price lists).
void registerPartyWindows();
} // namespace masters
