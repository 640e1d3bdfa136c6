#pragma once

#include "calc/errors.h"

#include <QClipboard>
#include <QString>

#include <chrono>

namespace varlo
{

// The clipboard's owner did not hand over its text in time.
class EClipboardError : public Error
{
public:
    EClipboardError() : Error("Cannot open clipboard") {}
};

// How long a paste waits for each answer of the program that owns what was
// copied; the whole read waits at most ClipboardReadLimit times that.
inline constexpr std::chrono::milliseconds ClipboardAnswerWait{2000};
inline constexpr int ClipboardReadLimit = 10;

// The text a paste from `mode` (the clipboard or the X11 primary selection)
// takes. Another program owns what was copied there, and it may be frozen, or
// stop halfway through a long text. On X11 the whole read (the list of
// formats, the text, and each piece of a text sent in pieces) waits for that
// owner `answerWait` at most per answer and ClipboardReadLimit times that in
// all, then throws EClipboardError. Empty when nothing or no text was copied.
// Elsewhere, and for what this program copied itself, Qt's own read is used.
QString ReadClipboardText(QClipboard::Mode mode,
                          std::chrono::milliseconds answerWait = ClipboardAnswerWait);

// Whether a paste from `mode` may find text, decided from what is known at
// once, without asking another program: enough to enable a "Paste" command.
bool ClipboardMayHoldText(QClipboard::Mode mode);

} // namespace varlo
