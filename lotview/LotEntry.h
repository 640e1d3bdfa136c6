#pragma once

#include "lotview/LotReading.h"

#include <QStringList>

class QWidget;

namespace varlo::lotview
{

class TLotForm;

// The ways into the lot window from elsewhere in the program.

// Opens a new lot window reading `path` with `band` (none unless given),
// placed a little below and right of `beside` when given.
TLotForm *OpenLotWindow(const QString &path, QWidget *beside = nullptr, const Band &band = {});
// Asks for lot files; empty when the user cancels.
QStringList ChooseLotFiles(QWidget *parent);
// Lets the main window open lots: Ctrl+O asks for files, and CSV files
// dropped on it open. The lot windows it opened close with it, since closing
// the main window ends the program. Nothing the window shows changes.
void InstallLotEntry(QWidget *mainWindow);

} // namespace varlo::lotview
