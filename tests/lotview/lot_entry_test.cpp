// The ways into the lot window: a file dropped on the main window, Ctrl+O
// there, and a second file for a lot window, which the user may put in place
// of the first or beside it.

#include "lotview/Lot.h"
#include "lotview/LotEntry.h"
#include "ui/Main.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace varlo;
using namespace varlo::lotview;

namespace
{

const QString ExampleLot = QStringLiteral(VARLO_EXAMPLE_LOT);

QList<TLotForm *> LotWindows()
{
    QList<TLotForm *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *lot = qobject_cast<TLotForm *>(widget); lot && lot->isVisible())
            windows << lot;
    }
    return windows;
}

void Drop(QWidget *target, const QString &file)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

// Answers the question a second file asks with the button captioned `answer`,
// once it is asked: a timer looks for it, as the question waits in a loop of
// its own. The timer is gone once the question is answered and its loop has
// ended.
QPointer<QTimer> AnswerWith(const QString &answer)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text().remove(u'&') == answer)
                button->click();
        }
        timer->deleteLater();
    });
    timer->start();
    return timer;
}

bool Loaded(TLotForm *window)
{
    return QTest::qWaitFor([window] { return window->hasLot() && !window->isLoading(); }, 20000);
}

} // namespace

class LotEntryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("varlo-lot-entry-test"));
    }

    void aFileDroppedOnTheMainWindowOpensALotThatClosesWithIt()
    {
        TMainForm main;
        InstallLotEntry(&main); // as the program does
        main.show();
        // Ctrl+O is there too; it asks for files in a dialog.
        bool ctrlO = false;
        for (const QShortcut *shortcut : main.findChildren<QShortcut *>())
            ctrlO = ctrlO || shortcut->key() == QKeySequence(QKeySequence::Open);
        QVERIFY(ctrlO);

        Drop(&main, ExampleLot);
        QTRY_COMPARE(LotWindows().size(), 1);
        QPointer<TLotForm> lot = LotWindows().constFirst();
        QVERIFY(Loaded(lot));
        QCOMPARE(lot->model()->rowCount(), 18);
        QVERIFY(lot->windowTitle().endsWith(QStringLiteral("lot.csv")));

        main.close();
        QTRY_VERIFY(lot.isNull());
    }

    void aSecondFileGoesBesideOrInPlaceAsTheUserChooses()
    {
        QTemporaryDir directory;
        const QString other = directory.filePath("other.csv");
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("package_diameter;tube_diameter;traverse;yarn_weight\n180;60;150;1250\n");
        file.close();

        auto *first = new TLotForm;
        first->setAttribute(Qt::WA_DeleteOnClose);
        first->show();
        first->openFile(ExampleLot);
        QVERIFY(Loaded(first));

        AnswerWith(QStringLiteral("Open beside"));
        Drop(first, other);
        QTRY_COMPARE(LotWindows().size(), 2);
        TLotForm *beside = LotWindows().constFirst() == first ? LotWindows().constLast()
                                                              : LotWindows().constFirst();
        QVERIFY(Loaded(beside));
        QCOMPARE(beside->model()->rowCount(), 1);
        QCOMPARE(first->model()->rowCount(), 18);

        AnswerWith(QStringLiteral("Replace"));
        Drop(beside, ExampleLot);
        QTRY_COMPARE(beside->model()->rowCount(), 18);
        QCOMPARE(LotWindows().size(), 2);

        const QPointer<QTimer> answering = AnswerWith(QStringLiteral("Cancel"));
        Drop(first, other);
        QTRY_VERIFY(answering.isNull());
        QVERIFY(!first->isLoading());
        QCOMPARE(first->model()->rowCount(), 18);
        QCOMPARE(LotWindows().size(), 2);
        for (TLotForm *window : LotWindows())
            window->close();
    }

    // Every window opened from the main window steps off the same corner; one
    // for a file that cannot be read, opened after a good one, steps on rather
    // than hide it exactly, and so does one opened beside the good one.
    void windowsOpenedBesideTheSameWindowDoNotCoverEachOther()
    {
        QTemporaryDir directory;
        const QString bad = directory.filePath("bad.csv");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("lot,package\nA,1\n");
        file.close();
        QWidget main;
        main.move(40, 40);
        main.show();
        const QPointer<TLotForm> good = OpenLotWindow(ExampleLot, &main);
        QVERIFY(Loaded(good));
        const QPointer<TLotForm> failed = OpenLotWindow(bad, &main);
        QTRY_VERIFY(!failed->isLoading());
        QVERIFY(!failed->hasLot());
        const QPointer<TLotForm> third = OpenLotWindow(bad, good);
        QTRY_VERIFY(!third->isLoading());
        const QList<QPoint> corners{main.frameGeometry().topLeft(), good->frameGeometry().topLeft(),
                                    failed->frameGeometry().topLeft(),
                                    third->frameGeometry().topLeft()};
        for (qsizetype i = 0; i < corners.size(); ++i) {
            for (qsizetype j = i + 1; j < corners.size(); ++j)
                QVERIFY2(corners[i] != corners[j], qPrintable(QString::number(j)));
        }
        // Down and to the right of the window they were opened beside.
        QVERIFY(corners[1].x() > corners[0].x() && corners[1].y() > corners[0].y());
        QVERIFY(corners[3].x() > corners[1].x() && corners[3].y() > corners[1].y());
        for (TLotForm *window : LotWindows())
            window->close();
    }
};

QTEST_MAIN(LotEntryTest)
#include "lot_entry_test.moc"
