#pragma once

#include "calc/errors.h"

#include <QClipboard>
#include <QString>

namespace varlo
{

// The clipboard's owner did not hand over its text in time.
class EClipboardError : public Error
{
public:
    EClipboardError() : Error("Cannot open clipboard") {}
};

// The text a paste from `mode` (the clipboard or the X11 primary selection)
// takes. Another program owns what was copied there, and it may be frozen: the
// read waits for that owner about two seconds at most, then throws
// EClipboardError. Empty when nothing or no text was copied.
QString ReadClipboardText(QClipboard::Mode mode);

// Whether a paste from `mode` may find text, decided from what is known at
// once, without asking another program: enough to enable a "Paste" command.
bool ClipboardMayHoldText(QClipboard::Mode mode);

} // namespace varlo
