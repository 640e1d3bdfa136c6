#pragma once

#include "lotview/LotReading.h"

#include <QStringList>

class QWidget;

namespace varlo::lotview
{

class TLotForm;
struct LotSource;

// The ways into the lot window from elsewhere in the program.

// Opens a new lot window reading `path` with `band` (none unless given),
// placed a little below and right of `beside` when given.
TLotForm *OpenLotWindow(const QString &path, QWidget *beside = nullptr, const Band &band = {});
TLotForm *OpenLotWindow(const LotSource &source, QWidget *beside = nullptr, const Band &band = {});
// The clipboard's plain text, which a spreadsheet's copied cells give as
// tab-separated rows; empty when it holds none.
QString ClipboardLotText();
// Asks for lot files; empty when the user cancels.
QStringList ChooseLotFiles(QWidget *parent);
// Lets the main window open lots: Ctrl+O asks for files, Ctrl+Shift+V opens a
// lot window with the clipboard's text, and CSV files dropped on it open. The lot windows it opened
// close with it, since closing the main window ends the program. Nothing the window shows changes.
void InstallLotEntry(QWidget *mainWindow);

} // namespace varlo::lotview
