// What the lot window's tests do to a window in the same way: wait for a lot
// to load, read a figure as a screen reader finds it, read a report's words.

#pragma once

#include "lotview/Lot.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QString>

namespace lot_window_support
{

// Whether the lot `path` loaded, read with `band`.
inline bool LoadedWith(varlo::lotview::TLotForm &window, const QString &path,
                       const varlo::lotview::Band &band)
{
    QSignalSpy finished(&window, &varlo::lotview::TLotForm::loadFinished);
    window.openFile(path, band);
    if (!finished.wait(20000))
        return false;
    return finished.constFirst().constFirst().toBool();
}

inline bool Loaded(varlo::lotview::TLotForm &window, const QString &path)
{
    return LoadedWith(window, path, {});
}

// The summary's value named `name`, as a screen reader finds it.
inline QString SummaryValue(const varlo::lotview::TLotForm &window, const QString &name)
{
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->accessibleDescription() == name)
            return label->text();
    }
    return QStringLiteral("<none>");
}

// Whether PdfText can read a report here: not on Windows, where no pdftotext
// is at hand, and under Wine a Windows program starts a Linux one without
// waiting for it or handing it its input and output.
#if defined(Q_OS_WIN)
constexpr bool ReadsPdfText = false;
#else
constexpr bool ReadsPdfText = true;
#endif

// The words of a PDF as pdftotext reads them, one space between them.
inline QString PdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

} // namespace lot_window_support
