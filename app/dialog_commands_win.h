// The commands that open the column settings, the find dialog and the properties window.
#pragma once

#include <windows.h>

namespace zembrin {

class MainWindow;

// Runs the column settings dialog for the list's columns; OK applies the layout to the list.
void ChooseColumns(MainWindow& window, UINT command);
// Opens the find dialog unless it is open already.
void OpenFindDialog(MainWindow& window, UINT command);
// Shows the properties window of the one selected row; with no selection or several selected
// rows nothing opens. The list has the focus afterwards.
void ShowSelectedProperties(MainWindow& window, UINT command);

}  // namespace zembrin
