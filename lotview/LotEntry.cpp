/*
 * Lets a main window open lot windows: by dropping files on it, by the platform's Open shortcut
 * with a file dialog, or by Ctrl+Shift+V with the clipboard's text. An event filter and two
 * shortcuts, installed once on the main window, take the input. Each route ends in OpenLotWindow,
 * which creates, places and shows a window before it starts reading. The filter object remembers
 * the windows it opened, so that closing the main window closes them too.
 */
#include "lotview/LotEntry.h"

#include "lotview/Lot.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QList>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>

namespace varlo::lotview
{

namespace
{

// Where a lot window opened beside `beside` goes: a step down and to the
// right of it, and a step further while another lot window already stands
// there, so that none is hidden exactly under another (every window opened
// from the main window steps off the same corner).
QPoint BesidePosition(const QWidget &beside)
{
    const int step = beside.fontMetrics().height() * 2;
    // The frame's corner is used because move() places a top-level window by its frame.
    QPoint at = beside.window()->frameGeometry().topLeft() + QPoint(step, step);
    // A corner counts as taken when a visible lot window lies less than one step from it, across
    // and down added together. With a font height of 16 the step is 32: beside a window at (100,
    // 100) the first try is (132, 132). If a lot window stands exactly there, the next is (164,
    // 164), which is 64 away from it and so free.
    const auto taken = [step](QPoint corner) {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TLotForm *>(widget) && widget->isVisible() &&
                (widget->frameGeometry().topLeft() - corner).manhattanLength() < step)
                return true;
        }
        return false;
    };
    // As many steps as there are windows at most.
    for (qsizetype tries = QApplication::topLevelWidgets().size(); tries > 0 && taken(at); --tries)
        at += QPoint(step, step);
    return at;
}

QStringList LocalFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        // One remote URL rejects the whole drop, so a mixed selection is never opened in part.
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

// Watches the main window for dropped files and for its closing.
class LotEntry : public QObject
{
public:
    // The main window is the parent and so deletes this object.
    explicit LotEntry(QWidget *mainWindow) : QObject(mainWindow), m_mainWindow(mainWindow)
    {
        mainWindow->setAcceptDrops(true);
        mainWindow->installEventFilter(this);
        auto *open = new QShortcut(QKeySequence::Open, mainWindow);
        connect(open, &QShortcut::activated, this,
                [this] { openAll(ChooseLotFiles(m_mainWindow)); });
        // Ctrl+V stays the calculator fields' own paste.
        auto *paste = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), mainWindow);
        connect(paste, &QShortcut::activated, this, [this] { pasteLot(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_mainWindow)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto *drag = static_cast<QDragEnterEvent *>(event);
            if (!LocalFiles(drag->mimeData()).isEmpty())
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList files = LocalFiles(drop->mimeData());
            if (!files.isEmpty()) {
                drop->acceptProposedAction();
                // Queued, so that the drop is finished before windows open. The list is captured
                // by value because the event and its data are gone by then.
                QMetaObject::invokeMethod(
                    this, [this, files] { openAll(files); }, Qt::QueuedConnection);
            }
            return true;
        }
        case QEvent::Close:
            for (const QPointer<TLotForm> &window : std::as_const(m_windows)) {
                if (window)
                    window->close();
            }
            // The main window must still handle its own close.
            return false;
        default:
            return false;
        }
    }

private:
    void pasteLot()
    {
        const QString text = ClipboardLotText();
        if (text.isEmpty()) {
            QMessageBox::information(m_mainWindow, QStringLiteral("Check a lot"),
                                     QStringLiteral("The clipboard holds no text. Select the "
                                                    "cells of a lot in a spreadsheet, its header "
                                                    "row included, and copy them."));
            return;
        }
        m_windows << OpenLotWindow(LotSource::pastedText(text), m_mainWindow);
    }

    void openAll(const QStringList &files)
    {
        for (const QString &file : files)
            m_windows << OpenLotWindow(file, m_mainWindow);
    }

    QWidget *m_mainWindow;
    // QPointer turns null when a window deletes itself on closing, which the close loop checks
    // for.
    QList<QPointer<TLotForm>> m_windows;
};

} // namespace

TLotForm *OpenLotWindow(const QString &path, QWidget *beside, const Band &band)
{
    return OpenLotWindow(LotSource::file(path), beside, band);
}

QString ClipboardLotText()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return {};
    return mime->text();
}

TLotForm *OpenLotWindow(const LotSource &source, QWidget *beside, const Band &band)
{
    // Without a parent it is a top-level window, which BesidePosition can find; it frees itself on
    // closing.
    auto *window = new TLotForm;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Moved while still hidden, so it appears in place and isn't counted as occupying a corner
    // itself.
    if (beside)
        window->move(BesidePosition(*beside));
    window->show();
    window->openSource(source, band);
    return window;
}

QStringList ChooseLotFiles(QWidget *parent)
{
    // A cancelled dialog gives an empty list, for which openAll opens nothing.
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Check a lot"), QString(),
                                         QStringLiteral("CSV files (*.csv *.txt);;All files (*)"));
}

void InstallLotEntry(QWidget *mainWindow)
{
    // Call once per main window: a second call would register the same shortcuts twice, and Qt
    // treats those as ambiguous.
    new LotEntry(mainWindow);
}

} // namespace varlo::lotview
