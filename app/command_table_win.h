// The shape of a row of the main window's command table (app/commands_win.cpp): one row per
// command identifier that has work, carrying when the command is enabled, where its menu item and
// toolbar button are, which option its check mark shows, and the function that does its work.
// A command's work may live in its own file as a free function with the handler's signature.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/settings.h"

namespace zembrin {

class MainWindow;

// When a command is enabled.
enum class CommandEnable {
    Always,      // the enable pass leaves the item and its button alone
    HasRows,     // the list has rows
    Marked,      // at least one row is marked (checked in check-box mode, else selected)
    OneSelected  // exactly one row is selected (the selection also in check-box mode)
};

struct CommandRow {
    UINT id;
    CommandEnable enable;  // Always: the enable pass leaves the item alone
    int popup;             // main-menu popup of the enable rule and the check mark; -1: none
    bool toolbar;          // a toolbar button carries the command
    std::int32_t Settings::*check;  // check mark from an option, or nullptr
    // The command's work, run by OnCommand; a row without one only keeps its enable rule.
    void (*handler)(MainWindow& window, UINT command);
};

}  // namespace zembrin
