/*
 * Runs the window that checks a lot: it reads a source on a LotLoader thread and shows the rows,
 * histogram, summary, groups and run. The model holds the lot and the band applied; m_bins and
 * m_summary are worked out from these and must be renewed before the histogram and summary are
 * redrawn. openSource starts a reading, loaderFinished takes its table over and showLot completes
 * the display a turn later. Edits to the band, the bins or the exclusions go through bandChanged,
 * binsChanged and exclusionsChanged, which keep that order. The checked CSV and the report read
 * the source again through readForExport, one at a time, while events are still handled.
 */
#include "lotview/Lot.h"

#include "ui_Lot.h"

#include "calc/errors.h"
#include "calc/field_values.h"
#include "lotview/ColumnMapping.h"
#include "lotview/EncodingMenu.h"
#include "lotview/GroupView.h"
#include "lotview/LotEntry.h"
#include "lotview/LotFileBar.h"
#include "lotview/LotHelp.h"
#include "lotview/LotLoader.h"
#include "lotview/LotReport.h"
#include "lotview/NoticeBar.h"
#include "lotview/RecentLots.h"
#include "lotview/RunChart.h"
#include "lotview/RunView.h"
#include "lotview/SeparatorMenu.h"
#include "lotview/ViewExport.h"
#include "output/TargetFile.h"
#include "regional/FieldSeparators.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <cmath>

#if defined(VARLO_HAVE_PRINT_SUPPORT)
#include <QtPrintSupport/qtprintsupportglobal.h>
#if QT_CONFIG(printdialog)
#include <QPrintDialog>
#include <QPrinter>
// Set only when the print module is present and Qt was built with its print dialog. Without it the
// constructor hides the print action and printActionTrigger has an empty body.
#define VARLO_CAN_PRINT 1
#endif
#endif

namespace varlo::lotview
{

namespace
{

// The first two keys are written when the bins are chosen, the other three when the window closes;
// readSettings takes all five back at the start.
const QString FixedBinsKey = QStringLiteral("lot/fixedBins");
const QString BinWidthKey = QStringLiteral("lot/binWidth");
const QString GeometryKey = QStringLiteral("lot/geometry");
const QString WindowStateKey = QStringLiteral("lot/windowState");
const QString SplitterKey = QStringLiteral("lot/splitter");

// A field's number, empty when it is empty or 0 (no bound: no package has a
// density of 0), or when it cannot be read at all.
std::optional<double> Bound(const NumericEdit &edit, bool &readable)
{
    // The flag is only ever set to false here, so a caller starts it as true and can pass the same
    // one for several fields to learn whether all of them could be read.
    if (edit.text().isEmpty())
        return std::nullopt;
    try {
        const double value = edit.numberValue();
        if (value == 0.0)
            return std::nullopt;
        return value;
    } catch (const EMathError &) {
        readable = false;
        return std::nullopt;
    }
}

// "1 row", "12,345 rows".
QString RowsInWords(std::uint64_t rows)
{
    return rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%L1 rows").arg(rows);
}

// Accepts a drop when every address in it is a local file; one remote address refuses the whole
// drop. The kind of file is not looked at, and reading it will tell.
bool IsLotFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            return false;
    }
    return true;
}

} // namespace

// Builds what the form file does not hold, connects everything and then restores the settings. The
// table's model is set first because the selection model connected further down exists only from
// then on. That connection is lost if another model is set later.
TLotForm::TLotForm(QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::LotForm>()), m_model(new LotModel(this))
{
    m_ui->setupUi(this);
    setAcceptDrops(true);
    m_ui->lotTable->setModel(m_model);
    // Column -1 means no sorting, so the rows start in the file's order.
    m_ui->lotTable->sortByColumn(-1, Qt::AscendingOrder);
    // A million rows need rows of one height: the view then lays out only
    // what is on screen.
    QHeaderView *rows = m_ui->lotTable->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    m_ui->lotTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Column widths from the first rows only, not from a million.
    m_ui->lotTable->horizontalHeader()->setResizeContentsPrecision(200);
    m_ui->lotTable->horizontalHeader()->setStretchLastSection(true);
    // The filters let eventFilter see keys before the widgets do: copying in the table, and
    // selecting everything and refused characters in the number fields.
    m_ui->lotTable->installEventFilter(this);
    for (NumericEdit *field : {m_ui->lowEdit, m_ui->highEdit, m_ui->widthEdit})
        field->installEventFilter(this);
    m_ui->splitter->setStretchFactor(0, 2);
    m_ui->splitter->setStretchFactor(1, 3);

    m_loadingLabel = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(QStringLiteral("Reading the lot"));
    // The bar counts in thousandths, which loaderProgressed computes from the bytes read.
    m_progress->setRange(0, 1000);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setAccessibleName(QStringLiteral("Cancel reading"));
    statusBar()->addWidget(m_loadingLabel, 1);
    statusBar()->addPermanentWidget(m_progress);
    statusBar()->addPermanentWidget(m_cancelButton);
    m_progress->hide();
    m_cancelButton->hide();

    // The lot by group and over its run beside the rest, shown from the
    // View menu.
    m_groupView = new GroupView(this);
    // An empty choice removes the group filter, as when the grouping changes. The label follows
    // because its row count depends on the filter.
    m_groupView->onGroupChosen([this](std::optional<LotModel::GroupFilter> group) {
        m_model->setGroupFilter(std::move(group));
        updateFilterLabel();
    });
    m_runView = new RunView(this);
    m_runChart = m_runView->chart();
    auto *pages = new QTabWidget(this);
    pages->addTab(m_groupView, QStringLiteral("G&roups"));
    pages->addTab(m_runView, QStringLiteral("R&un"));
    auto *groups = new QDockWidget(QStringLiteral("Groups and run"), this);
    // saveState and restoreState recognise a dock by its object name; without one its place and
    // visibility would not be restored.
    groups->setObjectName(QStringLiteral("groupDock"));
    groups->setWidget(pages);
    addDockWidget(Qt::RightDockWidgetArea, groups);
    // Hidden to begin with. readSettings runs later and can show it again if it was open when the
    // window was last closed.
    groups->hide();
    groups->toggleViewAction()->setText(QStringLiteral("&Groups and run"));
    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    viewMenu->addAction(groups->toggleViewAction());
    // The row-number corner puts the rows back in the file's order rather
    // than select them all, which Ctrl+A does; the menu does it from the
    // keyboard.
    QAction *fileOrder = viewMenu->addAction(QStringLiteral("Rows in the &file's order"));
    fileOrder->setStatusTip(QStringLiteral("Undo the sorting: the rows as the file has them"));
    connect(fileOrder, &QAction::triggered, this, &TLotForm::showFileOrder);
    // F1: what each figure means, from the program itself.
    QAction *help = menuBar()
                        ->addMenu(QStringLiteral("&Help"))
                        ->addAction(QStringLiteral("&What the figures mean"));
    help->setObjectName(QStringLiteral("helpAction"));
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this, [this] { ShowLotHelp(this); });
    if (auto *corner =
            m_ui->lotTable->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Takes away the corner button's built-in effect of selecting the whole table, which would
        // otherwise happen along with the return to the file's order.
        disconnect(corner, nullptr, m_ui->lotTable, nullptr);
        corner->setToolTip(QStringLiteral("Back to the file's order"));
        corner->setAccessibleName(QStringLiteral("Rows in the file's order"));
        connect(corner, &QAbstractButton::clicked, this, &TLotForm::showFileOrder);
    }

#if !defined(VARLO_CAN_PRINT)
    m_ui->printAction->setVisible(false);
#endif
    connect(m_ui->openAction, &QAction::triggered, this, &TLotForm::openActionTrigger);
    // The file is watched once read; the bar above the rows says when it
    // changed on disk, and F5 or its button reads it again.
    m_watcher = new LotWatcher(this);
    m_fileBar = new LotFileBar(this);
    m_ui->rowsLayout->insertWidget(0, m_fileBar);
    connect(m_watcher, &LotWatcher::stateChanged, m_fileBar, &LotFileBar::showState);
    connect(m_fileBar, &LotFileBar::reloadClicked, this, &TLotForm::reloadActionTrigger);
    m_hintBar = new NoticeBar(QStringLiteral("Why the values are no numbers"), this);
    m_hintBar->setObjectName(QStringLiteral("separatorHintBar"));
    m_ui->rowsLayout->insertWidget(1, m_hintBar);
    connect(m_ui->reloadAction, &QAction::triggered, this, &TLotForm::reloadActionTrigger);
    auto *recent = new RecentLotsMenu(this);
    m_ui->fileMenu->insertMenu(m_ui->reloadAction, recent);
    connect(recent, &RecentLotsMenu::lotChosen, this,
            [this](const QString &path) { openReplacingOrBeside(LotSource::file(path)); });
    connect(m_ui->exportCsvAction, &QAction::triggered, this, &TLotForm::exportCsvActionTrigger);
    connect(m_ui->exportViewAction, &QAction::triggered, this, &TLotForm::exportViewActionTrigger);
    connect(m_ui->exportReportAction, &QAction::triggered, this,
            &TLotForm::exportReportActionTrigger);
    connect(m_ui->exportHistogramAction, &QAction::triggered, this,
            &TLotForm::exportHistogramActionTrigger);
    connect(m_ui->printAction, &QAction::triggered, this, &TLotForm::printActionTrigger);
    connect(m_ui->closeAction, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->copyAction, &QAction::triggered, this, &TLotForm::copyActionTrigger);
    // Ctrl+C copies rows only where the rows are; the fields keep their own.
    m_ui->copyAction->setShortcutContext(Qt::WidgetShortcut);
    // A shortcut limited to its widget works only where the action has been added, so the table
    // needs it here as well as the menu. Through the context menu policy set below, the same list
    // of actions becomes the table's menu.
    m_ui->lotTable->addAction(m_ui->copyAction);
    // The rows' context menu: copy, exclude and include again.
    connect(m_ui->excludeAction, &QAction::triggered, this, &TLotForm::excludeActionTrigger);
    connect(m_ui->includeAction, &QAction::triggered, this, &TLotForm::includeActionTrigger);
    m_ui->lotTable->addAction(m_ui->excludeAction);
    m_ui->lotTable->addAction(m_ui->includeAction);
    m_ui->lotTable->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_ui->lotTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TLotForm::updateActions);
    // A choice of the text's encoding re-reads the lot in it.
    m_encodingMenu = new EncodingMenu(this);
    m_ui->fileMenu->insertMenu(m_ui->exportCsvAction, m_encodingMenu);
    m_ui->fileMenu->insertSeparator(m_ui->exportCsvAction);
    // Ignored while a reading runs, because the lot in the model is then not the one being read,
    // and reopening its source would replace the reading under way.
    connect(m_encodingMenu, &EncodingMenu::encodingChosen, this, [this] {
        if (hasLot() && !isLoading())
            openSource(m_model->lot()->source);
    });
    // So does a choice of the decimal separator, the command's option.
    m_separatorMenu = new SeparatorMenu(this);
    m_ui->fileMenu->insertMenu(m_encodingMenu->menuAction(), m_separatorMenu);
    connect(m_separatorMenu, &SeparatorMenu::separatorsChosen, this, [this] {
        if (hasLot() && !isLoading())
            openSource(m_model->lot()->source);
    });
    // loaderFinished sets m_otherSeparators together with the notice, so the button offers the
    // separators that belong to the lot on show.
    connect(m_hintBar, &NoticeBar::actionClicked, this,
            [this] { m_separatorMenu->choose(m_otherSeparators); });
    // Ctrl+V anywhere but in a band field, which pastes into itself.
    connect(m_ui->pasteLotAction, &QAction::triggered, this, &TLotForm::pasteLotActionTrigger);
    connect(m_cancelButton, &QPushButton::clicked, this, &TLotForm::cancelLoading);
    connect(m_ui->lowEdit, &QLineEdit::textChanged, this, &TLotForm::bandChanged);
    connect(m_ui->highEdit, &QLineEdit::textChanged, this, &TLotForm::bandChanged);
    connect(m_ui->bandCombo, &QComboBox::activated, this, &TLotForm::bandChosen);
    connect(m_ui->keepBandButton, &QPushButton::clicked, this, &TLotForm::keepBandClicked);
    connect(m_ui->forgetBandButton, &QPushButton::clicked, this, &TLotForm::forgetBandClicked);
    connect(m_ui->binsCombo, &QComboBox::currentIndexChanged, this, &TLotForm::binsChanged);
    connect(m_ui->widthEdit, &QLineEdit::textChanged, this, &TLotForm::binsChanged);
    // The bins are remembered once chosen, not at every keystroke.
    connect(m_ui->binsCombo, &QComboBox::activated, this, &TLotForm::writeSettings);
    connect(m_ui->widthEdit, &QLineEdit::editingFinished, this, &TLotForm::writeSettings);
    // Slots run in the order they were connected. The model has to filter first, because the label
    // then counts the rows it shows.
    connect(m_ui->problemsCheck, &QCheckBox::toggled, m_model, &LotModel::setProblemsOnly);
    connect(m_ui->problemsCheck, &QCheckBox::toggled, this, &TLotForm::updateFilterLabel);
    connect(m_ui->histogram, &HistogramView::binChosen, this, &TLotForm::binChosen);
    connect(m_ui->showAllButton, &QPushButton::clicked, this, &TLotForm::showAllRows);

    // The text quotes the fault met while reading, so markup characters in it must appear as they
    // are.
    m_ui->partialLabel->setTextFormat(Qt::PlainText);
    QPalette warning = m_ui->partialLabel->palette();
    // Both the background and the text colour are set, so the warning stays legible under a dark
    // colour scheme.
    warning.setColor(QPalette::Window, QColor(0xFF, 0xF0, 0xC0));
    warning.setColor(QPalette::WindowText, Qt::black);
    m_ui->partialLabel->setPalette(warning);
    m_ui->partialLabel->setAutoFillBackground(true);
    m_ui->partialLabel->hide();
    // Restored after the connections are made. The calls below are still needed: where a stored
    // value equals the field's first one no signal is sent, and labels and buttons would be left
    // unset.
    readSettings();
    fillBandCombo({});
    bandChanged();
    binsChanged();
    updateActions();
}

TLotForm::~TLotForm()
{
    // Closing the window while it is destroyed takes the focus from a field,
    // whose rewriting must no longer reach this window.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
    // Destroying a QThread that is still running ends the program, so the current reading is told
    // to stop and waited for.
    if (m_loader) {
        m_loader->cancel();
        m_loader->wait();
    }
}

void TLotForm::openFile(const QString &path, const Band &band)
{
    openSource(LotSource::file(path), band);
}

// Starts reading a source in place of the current lot or reading. The lot shown stays until the
// new one has been read, so a failed or cancelled reading loses nothing. The separators come from
// the menu and replace those in the source given.
void TLotForm::openSource(const LotSource &given, const Band &band)
{
    LotSource source = given;
    source.separators = m_separatorMenu->separators();
    // The band goes in before the loader is made, because the loader is given the model's band and
    // works out the summary and the bins for it.
    setBandFields(band);
    // Puts the list of kept bands back to "as typed". A caller that wants a name to stay has to
    // select it again afterwards, as reloadActionTrigger does.
    fillBandCombo({});
    if (m_loader) {
        // The reading replaced ends on its own thread, where its last steps
        // may still take a while, and goes once it has: waiting for it here
        // would hold the window.
        LotLoader *replaced = m_loader;
        replaced->cancel();
        // From here the replaced reading can no longer report progress or its end to this window.
        // The connection for its deletion is made after this line, or it would be at risk of being
        // dropped with the rest.
        replaced->disconnect(this);
        connect(replaced, &QThread::finished, replaced, &QObject::deleteLater);
        // If the thread ended before the connection above was made, its finished signal has
        // already gone by and nothing else would delete it. Asking twice does no harm.
        if (replaced->isFinished())
            replaced->deleteLater();
    }
    // Taken before the reading begins, so that a change to the file while it is being read is
    // noticed once the watcher compares. A pasted lot has no file and gets an empty stamp.
    m_readingStamp = source.isPasted() ? FileStamp{} : FileStamp::of(source.path);
    m_loader = new LotLoader(source, m_model->band(), binWidth(), this);
    m_loader->setEncoding(m_encodingMenu->encoding());
    connect(m_loader, &LotLoader::progressed, this, &TLotForm::loaderProgressed);
    connect(m_loader, &QThread::finished, this, &TLotForm::loaderFinished);
    m_loadingLabel->setText(QStringLiteral("Reading %1…").arg(source.name()));
    m_progress->setValue(0);
    m_progress->show();
    m_cancelButton->show();
    updateFilterLabel();
    // While an earlier lot is still shown the title goes on naming that one.
    if (!hasLot())
        setWindowTitle(QStringLiteral("Check a lot: %1").arg(source.name()));
    updateActions();
    // Started last, when the encoding is set and the connections are in place, so that even a very
    // short reading is reported.
    m_loader->start();
}

void TLotForm::loaderProgressed(qint64 bytesRead, qint64 bytesTotal, quint64 rows)
{
    // With 5,000,000 of 20,000,000 bytes read the bar stands at 250. A total of 0 leaves it where
    // it is, and the limit holds it at 1000 if more bytes arrive than were expected.
    if (bytesTotal > 0)
        m_progress->setValue(int(std::min<qint64>(1000, bytesRead * 1000 / bytesTotal)));
    m_loadingLabel->setText(QStringLiteral("Reading: %L1 rows").arg(rows));
}

// Only asks the thread to stop. The bar and the button go away in loaderFinished, once the thread
// has really ended.
void TLotForm::cancelLoading()
{
    if (m_loader)
        m_loader->cancel();
}

// Takes the result from the reading thread. There are three outcomes: no table, after a fault or a
// cancel, which leaves the earlier lot in place; a table with an error, which is shown and marked
// as partial; and a complete table. loadFinished is emitted at once for the first and from showLot
// for the other two.
void TLotForm::loaderFinished()
{
    LotLoader *loader = m_loader;
    // Only the current loader counts; the end of any other is not acted on.
    if (!loader || sender() != loader)
        return;
    // Cleared before anything below can start a new reading: askForColumns may call openSource,
    // which would otherwise treat this finished loader as one to replace. The object itself lives
    // until control returns to the event loop, so it can still be read below.
    m_loader = nullptr;
    loader->deleteLater();
    m_progress->hide();
    m_cancelButton->hide();
    // Empty after a Cancel, even one that came after the reading was done.
    std::shared_ptr<LotTable> lot = loader->takeLot();
    m_loadError = loader->cancelled() ? QString() : loader->error();
    if (!lot) {
        m_loadingLabel->clear();
        // A header that lacks needed columns need not be an error. If askForColumns takes over, by
        // reading again or by opening its dialog, no message is shown, but this reading still
        // counts as failed.
        if (loader->headerRefused() &&
            loader->error().startsWith(QStringLiteral("missing column")) &&
            askForColumns(loader->source())) {
            updateActions();
            emit loadFinished(false);
            return;
        }
        // A cancelled reading ends without a message, since the user asked for it.
        if (!loader->cancelled())
            reportProblem(QStringLiteral("The lot could not be read"),
                          QStringLiteral("%1: %2").arg(loader->source().name(), loader->error()));
        if (!hasLot())
            setWindowTitle(QStringLiteral("Check a lot"));
        updateFilterLabel();
        updateActions();
        emit loadFinished(false);
        return;
    }
    if (!loader->error().isEmpty()) {
        reportProblem(QStringLiteral("The lot was read only up to a fault; the rows before it "
                                     "are shown"),
                      QStringLiteral("%1: %2").arg(lot->fileName, loader->error()));
    }
    setWindowTitle(QStringLiteral("Check a lot: %1").arg(lot->fileName));
    setWindowFilePath(lot->path);
    m_loadingLabel->setText(
        QStringLiteral("%1 read from %2%3%4")
            .arg(RowsInWords(lot->rowCount()), lot->fileName,
                 lot->stoppedBy.isEmpty() ? QString() : QStringLiteral(", only in part"),
                 loader->readAsWindows1252()
                     ? QStringLiteral(", its text as Windows-1252 (File > Text encoding)")
                     : QString()));
    // Why most values are no numbers stays in sight beside the rows, with the
    // reading that would make them numbers one click away.
    if (!loader->separatorHint().isEmpty() && lot->separators) {
        const bool comma = lot->separators->decimal == u',';
        m_hintBar->showNotice(loader->separatorHint(),
                              comma ? QStringLiteral("Read with a decimal &point")
                                    : QStringLiteral("Read with a decimal &comma"));
        // Made from the two characters this lot was read with, and kept until the bar's button is
        // clicked.
        m_otherSeparators = Separators{lot->separators->thousands, lot->separators->decimal};
    } else {
        m_hintBar->clearNotice();
    }
    // Checked while the model still holds the earlier lot, whose exclusions are about to be lost
    // with it.
    if (hasLot() && !m_model->lot()->exclusions->empty()) {
        statusBar()->showMessage(
            QStringLiteral("The rows excluded before are in the statistics again: the lot was "
                           "read anew."),
            10000);
    }
    // The watcher compares with the stamp from before the reading, not with the file as it is now.
    // An empty path stands for a pasted lot, which has nothing on disk to watch.
    m_watcher->watch(lot->source.isPasted() ? QString() : lot->path, m_readingStamp);
    if (!lot->source.isPasted())
        RememberRecentLot(lot->path);
    m_fileBar->showState(m_watcher->state());
    // A large lot's run, when shown, is worked out aside from now on, while
    // the table, the summary and the groups take their turns here.
    m_runView->setLot(lot, m_model->band());
    m_model->setLot(std::move(lot), loader->takeFileOrder());
    updatePartialMark();
    // Until the summary below arrives, one asked for is this lot's.
    m_summary.reset();
    m_ui->lotTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // The table's reset on a million rows holds the event loop for a while:
    // the columns' widths, the summary and the histogram follow in a turn of
    // their own, so that the window answers in between: a timer, as queued
    // calls run one after another before the event loop turns to its timers
    // and input. What the reading thread worked out goes along; the thread
    // itself is gone by then.
    QTimer::singleShot(1, this,
                       [this, shown = m_model->lot(), band = loader->band(),
                        lotSummary = loader->summary(), width = loader->binWidth(),
                        bins = loader->bins()] {
                           // Another lot may have been set before the timer fires; the figures
                           // carried along would then belong to the wrong table and are dropped.
                           if (m_model->lot() == shown) {
                               // The groups first: once the window says it has
                               // loaded, a report carries them.
                               m_groupView->setLot(shown, m_model->band());
                               showLot(band, lotSummary, width, bins);
                           }
                       });
}

// The last step of loading. The columns are fitted and the figures taken over before the histogram
// and the summary are drawn, and loadFinished comes last, when everything it announces is in
// place.
void TLotForm::showLot(const Band &band, const lot::LotSummary &lotSummary,
                       const std::optional<double> &width, const lot::Bins &bins)
{
    fitColumns();
    // What the reading thread worked out stands unless the band or the bins
    // changed meanwhile.
    m_summary.emplace(band, lotSummary);
    // Bins depend on the band's limits as well as on the width, so both must still be what the
    // loader was given.
    if (width == binWidth() && band == m_model->band())
        m_bins = bins;
    else
        rebin();
    updateHistogram();
    updateSummary();
    updateFilterLabel();
    updateActions();
    emit loadFinished(true);
}

// The one place where a typed or chosen band takes effect. It reads both fields, hands the band to
// the model, the groups and the run chart, and renews what depends on it. Runs at every keystroke,
// so half-typed values pass through here too.
void TLotForm::bandChanged()
{
    if (m_settingBand)
        return;
    bool readable = true;
    Band band{Bound(*m_ui->lowEdit, readable), Bound(*m_ui->highEdit, readable)};
    // Equal ends are a valid band of a single density. 190 to 180 is not, and a field that cannot
    // be read spoils the whole band.
    m_bandValid = readable && !(band.low && band.high && *band.low > *band.high);
    // The list names a kept band only while the fields hold it.
    const int chosen = m_ui->bandCombo->currentIndex();
    // Entry 0 of the list is "as typed", so entry n stands for the kept band at n - 1. An edit
    // that departs from the kept values moves the list back to entry 0.
    if (chosen > 0 && (!m_bandValid || m_namedBands[std::size_t(chosen - 1)].band != band)) {
        const QSignalBlocker blocker(m_ui->bandCombo);
        m_ui->bandCombo->setCurrentIndex(0);
    }
    // A band that cannot be used is replaced by none rather than by the last good one, so the
    // figures are not judged by limits the fields no longer show.
    if (!m_bandValid)
        band = {};
    // Compared before the model takes the new band. The bins are rebuilt only for a real change,
    // because rebuilding also drops the filter of a chosen bar. The updates further down run
    // regardless, since an empty band and an unusable one apply the same limits but need different
    // words.
    const bool newBand = band != m_model->band();
    m_model->setBand(band);
    m_groupView->setBand(band);
    m_runChart->setBand(band);
    if (newBand)
        rebin();
    updateBandState();
    updateSummary();
    updateHistogram();
    updateFilterLabel();
}

void TLotForm::setBandFields(const Band &band)
{
    const auto put = [](NumericEdit *edit, const std::optional<double> &value) {
        if (value)
            edit->setNumberValue(*value);
        else
            edit->clear();
    };
    {
        // Both fields first: one after the other could make a band upside
        // down on the way.
        const QScopedValueRollback guard(m_settingBand, true);
        put(m_ui->lowEdit, band.low);
        put(m_ui->highEdit, band.high);
    }
    // One evaluation for both fields, after the guard has been lifted.
    bandChanged();
}

// Reads the kept bands anew and rebuilds the list with m_namedBands in the same order, which the
// index arithmetic elsewhere relies on. A name that is not found selects "as typed". Signals are
// held back while the list is cleared and filled.
void TLotForm::fillBandCombo(const QString &name)
{
    const QSignalBlocker blocker(m_ui->bandCombo);
    m_namedBands = ReadNamedBands();
    m_ui->bandCombo->clear();
    m_ui->bandCombo->addItem(QStringLiteral("as typed"));
    int chosen = 0;
    for (const NamedBand &band : m_namedBands) {
        const auto range = band.band.range();
        m_ui->bandCombo->addItem(QStringLiteral("%1 (%2)").arg(
            band.name, QString::fromStdString(lot::BandText(*range, CurrentSeparators()))));
        if (band.name == name)
            chosen = m_ui->bandCombo->count() - 1;
    }
    m_ui->bandCombo->setCurrentIndex(chosen);
    updateBandState();
}

void TLotForm::bandChosen(int index)
{
    // Choosing "as typed" leaves the fields as they are. For a kept band the list keeps its entry,
    // because bandChanged then finds the fields equal to it.
    if (index > 0)
        setBandFields(m_namedBands[std::size_t(index - 1)].band);
    updateBandState();
}

QString TLotForm::bandName() const
{
    const int chosen = m_ui->bandCombo->currentIndex();
    return chosen > 0 ? m_namedBands[std::size_t(chosen - 1)].name : QString();
}

// Keeps the applied band under a name and returns an error text, or an empty string on success.
// Shows no dialog itself; keepBandClicked asks the questions and reports the error.
QString TLotForm::keepBand(const QString &name)
{
    if (!m_bandValid)
        return QStringLiteral("the band's lower end lies above its upper end or cannot be read");
    if (QString error = KeepNamedBand({name, m_model->band()}); !error.isEmpty())
        return error;
    fillBandCombo(name.trimmed());
    // The summary names the band, so it is written again although no figure changed.
    updateSummary();
    return {};
}

// The button is enabled only for a valid band that IsKeepable accepts, so there is a range to name
// in the question.
void TLotForm::keepBandClicked()
{
    bool given = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Keep band"),
                              QStringLiteral("Keep %1 under the name:")
                                  .arg(QString::fromStdString(lot::BandText(
                                      *m_model->band().range(), CurrentSeparators()))),
                              QLineEdit::Normal, bandName(), &given)
            .trimmed();
    if (!given || name.isEmpty())
        return;
    // Asks only when the name already stands for different limits. Keeping the same band again
    // goes through without a question.
    const std::optional<Band> kept = NamedBandOf(name);
    if (kept && *kept != m_model->band() &&
        QMessageBox::question(this, QStringLiteral("Keep band"),
                              QStringLiteral("A band named %1 is kept already (%2). Replace it?")
                                  .arg(name, QString::fromStdString(lot::BandText(
                                                 *kept->range(), CurrentSeparators())))) !=
            QMessageBox::Yes)
        return;
    if (const QString error = keepBand(name); !error.isEmpty())
        reportProblem(QStringLiteral("The band was not kept"), error);
}

void TLotForm::forgetBandClicked()
{
    const QString name = bandName();
    if (name.isEmpty())
        return;
    if (const QString error = ForgetNamedBand(name); !error.isEmpty()) {
        reportProblem(QStringLiteral("The band was not forgotten"), error);
        return;
    }
    // The fields keep the band; it is only no longer kept.
    fillBandCombo({});
    updateSummary();
}

void TLotForm::updateBandState()
{
    const Band &band = m_model->band();
    QString state;
    // Tested first: while the fields are unusable the model holds an empty band, which the next
    // case would call "no band".
    if (!m_bandValid)
        state = QStringLiteral("lower end above upper end or unreadable: no band applied");
    else if (!band.low && !band.high)
        state = QStringLiteral("no band");
    else if (!band.high)
        state = QStringLiteral("no upper limit");
    else if (!band.low)
        state = QStringLiteral("no lower limit");
    m_ui->bandStateLabel->setText(state);
    m_ui->keepBandButton->setEnabled(m_bandValid && IsKeepable(band));
    m_ui->forgetBandButton->setEnabled(m_ui->bandCombo->currentIndex() > 0);
}

// The fixed width in tenths, so 0.5 g/dm3 gives 5. None is returned when fixed bins are not
// chosen, and also when the width is empty, 0 or unreadable; the choice is then left to
// MakeLotBins.
std::optional<double> TLotForm::binWidth() const
{
    if (m_ui->binsCombo->currentIndex() != 1)
        return std::nullopt;
    bool readable = true;
    if (const std::optional<double> value = Bound(*m_ui->widthEdit, readable))
        return lot::Tenths(*value);
    return std::nullopt;
}

void TLotForm::binsChanged()
{
    m_ui->widthEdit->setEnabled(m_ui->binsCombo->currentIndex() == 1);
    rebin();
    updateHistogram();
    updateFilterLabel();
}

// Works out the bins from the densities counted, the width and the band. It does not repaint: the
// callers follow it with updateHistogram. Without a lot the bins become empty.
void TLotForm::rebin()
{
    // The bins' edges follow the band: a bar chosen before is gone.
    const std::optional<lot::DensityRange> range = m_model->band().range();
    std::vector<double> counted;
    m_bins = hasLot() ? lot::MakeLotBins(m_model->lot()->countedTenths(counted), binWidth(),
                                         range ? &*range : nullptr)
                      : lot::Bins{};
    // The filter holds the exact range of one old bin, which the new bins may not contain, so no
    // bar could be shown as selected for it.
    if (m_model->densityFilter())
        m_model->setDensityFilter(std::nullopt);
}

void TLotForm::fitColumns()
{
    QTableView &table = *m_ui->lotTable;
    table.resizeColumnsToContents();
    // The density and the whole status with its reason stay in sight; the
    // file's own columns give up room for them, down to a few characters
    // each.
    const int density = m_model->densityColumn();
    const int status = m_model->statusColumn();
    // A viewport this narrow has not been laid out yet, so the window's own width is used as an
    // estimate.
    const int available = table.viewport()->width() > 100 ? table.viewport()->width()
                                                          : width() - 2 * fontMetrics().height();
    int own = 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (column != density && column != status)
            own += table.columnWidth(column);
    }
    const int room = available - table.columnWidth(density) - table.columnWidth(status);
    if (own <= room || own == 0)
        return;
    // Columns narrower than a fair share keep their width; wider ones give
    // up what they need beyond it, in proportion.
    const int least = fontMetrics().averageCharWidth() * 6;
    const int others = m_model->columnCount() - 2;
    // With 600 pixels of room and three columns of 100, 300 and 500 the fair share is 200. The
    // excess is 100 and 300, 400 in all, and 300 must go: the columns become 100, 225 and 275,
    // which add up to 600. The lower limit of six characters can make the total larger than the
    // room.
    const double fair = std::max(double(least), double(room) / double(std::max(1, others)));
    double excess = 0.0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (column != density && column != status)
            excess += std::max(0.0, double(table.columnWidth(column)) - fair);
    }
    const double cut = double(own - room);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const double width = double(table.columnWidth(column));
        if (column != density && column != status && width > fair && excess > 0.0)
            table.setColumnWidth(column,
                                 std::max(least, int(width - (width - fair) / excess * cut)));
    }
}

// Returns the figures for the current band and computes them again only when the band differs from
// the stored one. A change of the lot or of its exclusions does not show in that comparison, so
// whoever makes one resets m_summary. Must be called with a lot loaded.
const lot::LotSummary &TLotForm::summary()
{
    if (!m_summary || m_summary->first != m_model->band())
        m_summary.emplace(m_model->band(), m_model->lot()->summary(m_model->band()));
    return m_summary->second;
}

// Filters the table to the densities the bar holds. A slot that matches no present bin counts as
// no choice. The histogram has marked the bar itself by now, so no new picture is sent.
void TLotForm::binChosen(std::optional<std::size_t> bin)
{
    if (bin &&
        (*bin < m_bins.counts.size() || *bin == lot::Bins::FarBelow || *bin == lot::Bins::FarAbove))
        m_model->setDensityFilter(m_bins.held(*bin));
    else
        m_model->setDensityFilter(std::nullopt);
    updateFilterLabel();
}

void TLotForm::showFileOrder()
{
    // Column -1 again stands for no sorting; the table follows its header's indicator.
    m_ui->lotTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void TLotForm::showAllRows()
{
    // The model learns of this through the check box's own signal, whereas the other two filters
    // are cleared on it directly.
    m_ui->problemsCheck->setChecked(false);
    m_model->setDensityFilter(std::nullopt);
    m_model->setGroupFilter(std::nullopt);
    updateHistogram();
    updateFilterLabel();
}

// Puts the picture together from m_bins, the band and the summary, so the bins must be current
// before this is called.
void TLotForm::updateHistogram()
{
    HistogramPicture picture;
    picture.bins = m_bins;
    picture.band = m_model->band();
    if (hasLot()) {
        const lot::LotSummary &lotSummary = summary();
        if (lotSummary.densities > 0) {
            picture.mean = lotSummary.mean;
            picture.deviation = lotSummary.standardDeviation();
        }
    }
    // The selected bar is found from the model's filter by comparing ranges, not remembered
    // separately, so table and histogram cannot disagree. The far bars are looked up on their own
    // because they are not among the counts.
    if (const auto &filter = m_model->densityFilter()) {
        for (std::size_t i = 0; i < m_bins.counts.size(); ++i) {
            if (m_bins.held(i) == *filter)
                picture.selected = i;
        }
        for (const std::size_t far : {lot::Bins::FarBelow, lot::Bins::FarAbove}) {
            if (m_bins.held(far) == *filter)
                picture.selected = far;
        }
    }
    m_ui->histogram->setPicture(picture);
}

QString TLotForm::summaryText()
{
    if (!hasLot())
        return {};
    // The notes carry what the figures alone do not tell: the name of the band, and where the
    // reading stopped if it did.
    lot::SummaryNotes notes;
    notes.bandName = bandName().toStdString();
    notes.stoppedBy = m_model->lot()->stoppedBy.toStdString();
    return QString::fromStdString(lot::FormatSummary(summary(), CurrentSeparators(), notes));
}

void TLotForm::updateSummary()
{
    QFormLayout *form = m_ui->summaryLayout;
    // Removing a row also deletes its labels, so the form is built anew at each change without
    // leaving old ones behind.
    while (form->rowCount() > 0)
        form->removeRow(0);
    if (!m_bandValid) {
        auto *warning = new QLabel(QStringLiteral("The band's lower end lies above its upper end "
                                                  "or cannot be read; no band is applied."));
        warning->setWordWrap(true);
        form->addRow(warning);
    }
    const QStringList lines = summaryText().split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // The first colon followed by a space divides the name from the value, so a value may
        // contain more of them. A line without one fills a whole row.
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon < 0) {
            form->addRow(new QLabel(line));
            continue;
        }
        const QString name = line.left(colon);
        auto *value = new QLabel(line.mid(colon + 2));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Read by its own text; what it is comes as its description.
        value->setAccessibleDescription(name);
        form->addRow(name + QLatin1Char(':'), value);
    }
}

void TLotForm::updatePartialMark()
{
    const auto &lot = m_model->lot();
    const bool partial = lot && !lot->stoppedBy.isEmpty();
    m_ui->partialLabel->setVisible(partial);
    if (!partial)
        return;
    // Marked by a sign and words as well as by colour.
    m_ui->partialLabel->setText(
        QStringLiteral("\u26A0 Read only in part: the reading stopped at a fault (%1). Only the "
                       "%2 before it are shown; the rest of the file was not read or checked, "
                       "and the summary, the histogram and the report cover only the rows shown.")
            .arg(lot->stoppedBy, RowsInWords(lot->rowCount())));
}

// Says how many rows are shown and why. Each filter adds its own words, so several at once are all
// named, and the button that clears them is enabled when at least one is set.
void TLotForm::updateFilterLabel()
{
    const auto &lot = m_model->lot();
    const bool filtered = m_model->problemsOnly() || m_model->densityFilter().has_value() ||
                          m_model->groupFilter().has_value();
    m_ui->showAllButton->setEnabled(filtered);
    if (!lot) {
        m_ui->filterLabel->setText(isLoading() ? QStringLiteral("Reading the lot…")
                                               : QStringLiteral("No lot loaded. Open a CSV file "
                                                                "with File > Open lot… or drop "
                                                                "one here."));
        return;
    }
    QString text =
        QStringLiteral("%L1 of %2").arg(m_model->rowCount()).arg(RowsInWords(lot->rowCount()));
    // A bin from 1800 to 1805 reads "180.0 to 180.4", since its end is exclusive in whole tenths.
    // The far bars have an infinite end instead, which could not be put into words as a number.
    if (const auto &range = m_model->densityFilter()) {
        // The far densities' bars hold all below or above the bins.
        if (std::isinf(range->first))
            text +=
                QStringLiteral(", densities below %1 g/dm3").arg(DensityText(range->second / 10.0));
        else if (std::isinf(range->second))
            text +=
                QStringLiteral(", densities from %1 g/dm3").arg(DensityText(range->first / 10.0));
        else
            text += QStringLiteral(", densities %1 to %2 g/dm3")
                        .arg(DensityText(range->first / 10.0),
                             DensityText((range->second - 1.0) / 10.0));
    }
    if (const auto &group = m_model->groupFilter()) {
        QStringList cells;
        // The columns and the key run in parallel: the i-th part of the key is the cell text of
        // the i-th column.
        for (std::size_t i = 0; i < group->columns.size(); ++i) {
            cells << QStringLiteral("%1 %2").arg(lot->columnNames()[group->columns[i]],
                                                 QString::fromStdString(group->key[i]));
        }
        text += QStringLiteral(", the group ") + cells.join(QStringLiteral(", "));
    }
    if (m_model->problemsOnly())
        text += QStringLiteral(", problems only");
    m_ui->filterLabel->setText(text);
}

void TLotForm::updateActions()
{
    const bool lot = hasLot();
    // The checked CSV, the report and printing read the source again, and only one such reading
    // can run. The rows shown and the histogram are written from what is in memory, so they remain
    // available meanwhile.
    const bool exportable = lot && !m_export;
    // A pasted lot cannot be read again from disk, so the action is off for it.
    m_ui->reloadAction->setEnabled(lot && !isLoading() && !m_model->lot()->source.isPasted());
    m_ui->exportCsvAction->setEnabled(exportable);
    m_ui->exportViewAction->setEnabled(lot);
    m_ui->exportReportAction->setEnabled(exportable);
    m_ui->exportHistogramAction->setEnabled(lot);
    m_ui->printAction->setEnabled(exportable);
    m_ui->copyAction->setEnabled(lot);
    // Not which rows are selected: a selection of a million rows would be
    // gone through at every change of it.
    const bool selected = lot && m_ui->lotTable->selectionModel()->hasSelection();
    m_ui->excludeAction->setEnabled(selected);
    m_ui->includeAction->setEnabled(selected && !m_model->lot()->exclusions->empty());
}

// The table may be sorted or filtered, so its row numbers are translated to those of the lot and
// then put in ascending order. Without a selection the result is empty.
std::vector<std::size_t> TLotForm::selectedLotRows() const
{
    std::vector<std::size_t> rows;
    if (!m_ui->lotTable->selectionModel())
        return rows;
    for (const QModelIndex &index : m_ui->lotTable->selectionModel()->selectedRows())
        rows.push_back(m_model->lotRow(index.row()));
    std::ranges::sort(rows);
    return rows;
}

QString TLotForm::excludeRows(const std::vector<std::size_t> &rows, const QString &reason)
{
    if (!hasLot())
        return QStringLiteral("no lot is loaded");
    const QString given = reason.simplified();
    // A reason of nothing but spaces is empty once simplified and is refused.
    if (given.isEmpty())
        return QStringLiteral("a row is left out of the statistics only with a reason");
    // Checked for the whole list before anything is excluded: one row number out of range refuses
    // them all, so no half-done change is left.
    if (rows.empty() || std::ranges::any_of(rows, [this](std::size_t row) {
            return row >= m_model->lot()->rowCount();
        }))
        return QStringLiteral("no such row");
    m_model->lot()->exclusions->exclude(rows, given);
    exclusionsChanged();
    return {};
}

QString TLotForm::includeRows(const std::vector<std::size_t> &rows)
{
    if (!hasLot())
        return QStringLiteral("no lot is loaded");
    // Fails when none of the rows was excluded. The display is then left alone, as nothing
    // changed.
    if (!m_model->lot()->exclusions->include(rows))
        return QStringLiteral("none of these rows is excluded");
    exclusionsChanged();
    return {};
}

void TLotForm::exclusionsChanged()
{
    const auto &lot = m_model->lot();
    // Comes first: the band is the same as before, so the stored summary would otherwise be taken
    // as current by updateHistogram and updateSummary.
    m_summary.reset();
    m_model->exclusionsChanged();
    rebin();
    updateHistogram();
    updateSummary();
    updateFilterLabel();
    // Both views are given the same lot again, because the exclusions changed inside it and the
    // pointer alone would not show that.
    m_runChart->setLot(lot, m_model->band());
    m_groupView->setLot(lot, m_model->band());
    updateActions();
}

void TLotForm::excludeActionTrigger()
{
    const std::vector<std::size_t> rows = selectedLotRows();
    if (rows.empty())
        return;
    QStringList numbers;
    // The question names the first ten rows and counts the rest: for 13 rows it lists ten numbers
    // and "3 more".
    for (std::size_t i = 0; i < rows.size() && i < 10; ++i)
        numbers << QString::number(LotTable::number(rows[i]));
    if (rows.size() > 10)
        numbers << QStringLiteral("%L1 more").arg(rows.size() - 10);
    bool given = false;
    const QString reason = QInputDialog::getText(
        this, QStringLiteral("Exclude from the statistics"),
        QStringLiteral("Leave %1 %2 out of the statistics. The file is not changed.\n\n"
                       "The known data error (shown in the status and the report):")
            .arg(rows.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows"),
                 numbers.join(QStringLiteral(", "))),
        QLineEdit::Normal, QString(), &given);
    if (!given)
        return;
    if (const QString error = excludeRows(rows, reason); !error.isEmpty())
        reportProblem(QStringLiteral("The rows were not excluded"), error);
}

void TLotForm::includeActionTrigger()
{
    if (const QString error = includeRows(selectedLotRows()); !error.isEmpty())
        reportProblem(QStringLiteral("No row was included again"), error);
}

void TLotForm::readSettings()
{
    const QSettings settings;
    // A key that is missing or holds something other than a number gives 0, which the code below
    // takes as no width.
    const auto stored = [&settings](const QString &key) {
        const QVariant value = settings.value(key);
        return value.canConvert<double>() ? value.toDouble() : 0.0;
    };
    const double width = stored(BinWidthKey);
    const bool fixed = settings.value(FixedBinsKey, false).toBool();
    const auto restore = [](NumericEdit *edit, double value) {
        if (value > 0.0)
            edit->setNumberValue(value);
        else
            edit->clear();
    };
    restore(m_ui->widthEdit, width);
    m_ui->binsCombo->setCurrentIndex(fixed ? 1 : 0);
    // On a first start these values are empty; the restoring calls then fail and the window keeps
    // its default layout.
    restoreGeometry(settings.value(GeometryKey).toByteArray());
    restoreState(settings.value(WindowStateKey).toByteArray());
    m_ui->splitter->restoreState(settings.value(SplitterKey).toByteArray());
}

void TLotForm::writeLayout() const
{
    QSettings settings;
    settings.setValue(GeometryKey, saveGeometry());
    settings.setValue(WindowStateKey, saveState());
    settings.setValue(SplitterKey, m_ui->splitter->saveState());
}

void TLotForm::writeSettings() const
{
    QSettings settings;
    settings.setValue(FixedBinsKey, m_ui->binsCombo->currentIndex() == 1);
    bool readable = true;
    // An empty, zero or unreadable width is stored as 0, and readSettings turns that back into an
    // empty field.
    settings.setValue(BinWidthKey, Bound(*m_ui->widthEdit, readable).value_or(0.0));
}

void TLotForm::openActionTrigger()
{
    const QStringList paths = ChooseLotFiles(this);
    // With several files the first goes into an empty window, and from the second on the user is
    // asked where each should open.
    for (const QString &path : paths)
        openReplacingOrBeside(LotSource::file(path));
}

void TLotForm::reloadActionTrigger()
{
    if (!hasLot() || isLoading() || m_model->lot()->source.isPasted())
        return;
    // The same lot again: its band, kept name and all, stays.
    const QString name = bandName();
    openSource(m_model->lot()->source, m_model->band());
    fillBandCombo(name);
}

void TLotForm::pasteLotActionTrigger()
{
    const QString text = ClipboardLotText();
    if (text.isEmpty()) {
        reportProblem(QStringLiteral("There is no lot to paste"),
                      QStringLiteral("The clipboard holds no text. Select the cells of a lot in a "
                                     "spreadsheet, its header row included, and copy them."));
        return;
    }
    openReplacingOrBeside(LotSource::pastedText(text));
}

// Called when a header lacks needed columns. Returns true when it has taken over, either by
// reading again with names remembered for this header or by opening the dialog, and false when the
// caller should report the error instead.
bool TLotForm::askForColumns(const LotSource &source)
{
    const LotPreview preview = ReadPreview(source, m_encodingMenu->encoding());
    // Asked only where the file has columns enough for what is missing; the
    // command's message says the rest.
    qsizetype unclaimed = 0;
    // Counts the header's cells that are not recognised as input columns, which are the candidates
    // for the missing ones. If three names are missing and just two cells are unclaimed, no
    // assignment can succeed and the dialog is not offered.
    for (const QString &cell : preview.header)
        unclaimed += lot::IsInputColumn(cell.toStdString()) ? 0 : 1;
    qsizetype missing = 0;
    for (const std::string_view needed : lot::ValueNames(lot::Shape::Cylindrical)) {
        missing += std::ranges::none_of(preview.header,
                                        [needed](const QString &cell) {
                                            return lot::IsColumnNamed(cell.toStdString(), needed);
                                        })
                       ? 1
                       : 0;
    }
    if (preview.header.isEmpty() || unclaimed < missing)
        return false;
    const std::vector<lot::ColumnName> remembered = RememberedColumnNames(preview.header);
    // Remembered names are tried without asking, but only if this reading did not already use
    // them. Without that comparison names that fail would be tried again and again.
    if (!remembered.empty() && remembered != source.columnNames) {
        LotSource again = source;
        again.columnNames = remembered;
        openSource(again);
        return true;
    }
    auto *dialog = new ColumnMappingDialog(preview, source.name(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The source and the header are copied into the handler, because the dialog is answered long
    // after this function has returned and the loader is gone.
    connect(dialog, &QDialog::accepted, this, [this, dialog, source, header = preview.header] {
        LotSource again = source;
        again.columnNames = dialog->columnNames();
        RememberColumnNames(header, again.columnNames);
        openSource(again);
    });
    connect(dialog, &QDialog::rejected, this, [this] {
        if (!hasLot())
            setWindowTitle(QStringLiteral("Check a lot"));
    });
    dialog->open();
    return true;
}

void TLotForm::openReplacingOrBeside(const LotSource &source)
{
    if (!hasLot() && !isLoading()) {
        openSource(source);
        return;
    }
    QMessageBox question(
        QMessageBox::Question, QStringLiteral("Check a lot"),
        QStringLiteral("Open %1 in place of %2, or in a window of its own?")
            .arg(source.name(), isLoading() ? m_loader->source().name() : m_model->lot()->fileName),
        QMessageBox::Cancel, this);
    QPushButton *replace = question.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
    QPushButton *beside =
        question.addButton(QStringLiteral("Open &beside"), QMessageBox::AcceptRole);
    // Pressing Enter opens another window, so the lot on show is not given up by accident.
    question.setDefaultButton(beside);
    question.exec();
    if (question.clickedButton() == replace)
        openSource(source);
    else if (question.clickedButton() == beside)
        OpenLotWindow(source, this);
}

// Shown without waiting for it, so that reading and other windows go on.
void TLotForm::reportProblem(const QString &what, const QString &message)
{
    // Open without blocking, so the function returns before the message is read. The box deletes
    // itself when it is closed.
    auto *box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Check a lot"),
                        QStringLiteral("%1.\n\n%2").arg(what, message), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Writes the checked CSV by reading the source again, not from the table. The fingerprint of the
// lot loaded goes along for the new reading. Returns an empty string on success.
QString TLotForm::exportCsv(const QString &path)
{
    const auto &lot = m_model->lot();
    if (!lot)
        return QStringLiteral("no lot is loaded");
    // A lot read only in part is refused, while the report and the histogram accept it and say so
    // in their text.
    if (!lot->stoppedBy.isEmpty())
        return QStringLiteral("the lot was read only in part (%1)").arg(lot->stoppedBy);
    output::TargetFile target(path);
    if (!target.open())
        return target.error();
    // The target is written on the export's thread but completed here, and
    // only once the export was not cancelled.
    const QString error = readForExport(
        QStringLiteral("Exporting %1…").arg(lot->fileName),
        [&target, source = lot->source, band = m_model->band(),
         fingerprint = lot->fingerprint](const ReadProgress &progress) {
            return WriteCommandOutput(
                source, band, [&target](std::string_view bytes) { return target.write(bytes); },
                fingerprint, progress);
        });
    if (!error.isEmpty() || m_exportCancelled) {
        // When writing failed, the target knows the actual cause, so its message is preferred to
        // the one from the reading. The target is then given up without being completed.
        const QString reason = target.error().isEmpty() ? error : target.error();
        target.cancel();
        return reason;
    }
    if (!target.commit())
        return target.error();
    return {};
}

// Gathers the figures, the lists of rows and the checksum for a report, on paper or as PDF. The
// content is partly filled even when an error is returned, so the callers discard it then.
QString TLotForm::reportContent(ReportContent &content)
{
    const auto &lot = m_model->lot();
    content.fileName = lot->fileName;
    content.date = QDateTime::currentDateTime();
    content.band = m_model->band().range();
    if (content.band) {
        content.bandText =
            QString::fromStdString(lot::BandText(*content.band, CurrentSeparators()));
        if (const QString name = bandName(); !name.isEmpty())
            content.bandText = name + QStringLiteral(", ") + content.bandText;
    }
    content.stoppedBy = lot->stoppedBy;
    content.histogram = m_ui->histogram->picture();
    // The bar chosen on screen is a matter of the table's filter and does not belong in the
    // report.
    content.histogram.selected.reset();
    content.summary = summaryText().split(u'\n', Qt::SkipEmptyParts);
    content.statistics = ReportGroupsOf(*m_groupView, *m_runChart, m_model->band());
    for (const QString &name : lot->columnNames())
        content.columns << name;
    const auto rowOf = [&](std::size_t i) {
        ReportContent::Row row;
        row.number = LotTable::number(i);
        for (std::size_t column = 0; column < lot->columnCount(); ++column) {
            const std::string_view cell = lot->cell(i, column);
            row.cells << QString::fromUtf8(cell.data(), qsizetype(cell.size()));
        }
        if (lot->row(i).kind == RowKind::Ok)
            row.density = DensityText(lot->row(i).shown);
        row.status = m_model->statusText(i);
        return row;
    };
    // Out of band: how far out, the worst first.
    std::vector<std::pair<double, std::size_t>> outside;
    const std::optional<lot::DensityRange> range = content.band;
    for (std::size_t i = 0; i < lot->rowCount(); ++i) {
        // Excluded rows take no part in the two lists made here; they get a list of their own
        // further down.
        if (m_model->excluded(i))
            continue;
        const lot::RowStatus status = m_model->status(i);
        if (status == lot::RowStatus::OutOfRange) {
            const double shown = lot->row(i).shown;
            // One of the two differences is positive, and that is the distance from the band. For
            // 180 to 190 a density of 178.5 gives 1.5 and one of 193 gives 3, so the second is
            // listed first.
            outside.emplace_back(std::max(range->low - shown, shown - range->high), i);
        } else if (status != lot::RowStatus::Ok) {
            // The totals count every such row, while the lists stop at ReportRows, so the report
            // can tell how many it leaves out.
            ++content.withoutDensityTotal;
            if (content.withoutDensity.size() < ReportRows)
                content.withoutDensity.push_back(rowOf(i));
        }
    }
    for (const auto &[row, reason] : lot->exclusions->rows()) {
        ++content.excludedTotal;
        if (content.excluded.size() < ReportRows)
            content.excluded.push_back(rowOf(row));
    }
    content.outOfBandTotal = outside.size();
    const auto listed = outside.begin() + std::ptrdiff_t(std::min(outside.size(), ReportRows));
    // Sorts only as many rows as will be listed, which matters when a large lot has many out of
    // band. Equal distances stay in the order of the file.
    std::partial_sort(outside.begin(), listed, outside.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (auto it = outside.begin(); it != listed; ++it)
        content.outOfBand.push_back(rowOf(it->second));
    // The report's SHA-256 is worked out only now, from a reading of the file
    // checked to hold the bytes loaded: the figures above are from those.
    return readForExport(QStringLiteral("Checking %1 for the report…").arg(lot->fileName),
                         [source = lot->source, fingerprint = lot->fingerprint,
                          &sha256 = content.sha256](const ReadProgress &progress) {
                             return FileSha256(source, fingerprint, sha256, progress);
                         });
}

// Runs one reading of the source for an export and returns when it has ended, with an error text
// or an empty string. Events are handled meanwhile, so the user can cancel or try to close the
// window. Callers look at m_exportCancelled to tell a cancel from a failure.
QString TLotForm::readForExport(const QString &label, LotExport::Reading reading)
{
    // Cleared even when the call is refused below; otherwise an earlier cancel would keep that
    // refusal from being reported.
    m_exportCancelled = false;
    if (m_export)
        return QStringLiteral("another export is still being written");
    // The job lives on the stack, so m_export points to it just while it runs and is cleared
    // before this function returns.
    LotExport job(std::move(reading), this);
    m_export = &job;
    updateActions();
    const QString error = job.runOver(*this, label);
    m_export = nullptr;
    updateActions();
    m_exportCancelled = job.cancelled();
    // A close asked for during the export was put off by closeEvent. It is repeated from the event
    // loop, once the functions still using this window have returned.
    if (m_closeAfterExport) {
        m_closeAfterExport = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    return m_exportCancelled ? QStringLiteral("cancelled") : error;
}

QString TLotForm::exportReport(const QString &path)
{
    if (!hasLot())
        return QStringLiteral("no lot is loaded");
    ReportContent content;
    if (QString error = reportContent(content); !error.isEmpty())
        return error;
    return WriteReportPdf(path, content);
}

QString TLotForm::histogramCaption()
{
    const LotTable &lot = *m_model->lot();
    const lot::LotSummary &figures = summary();
    const Separators separators = CurrentSeparators();
    QString caption = lot.fileName;
    if (!lot.stoppedBy.isEmpty())
        caption += QStringLiteral(" (read only in part)");
    if (const auto range = m_model->band().range()) {
        const QString name = bandName();
        caption += QStringLiteral(", band %1%2")
                       .arg(name.isEmpty() ? QString() : name + QStringLiteral(" "),
                            QString::fromStdString(lot::BandText(*range, separators)));
    } else {
        caption += QStringLiteral(", no band");
    }
    caption += QStringLiteral(": %1 densities")
                   .arg(QString::fromStdString(lot::CountText(figures.densities, separators)));
    // Without densities there is no mean or deviation to name. The count out of band is added only
    // when the summary was made with a band.
    if (figures.densities > 0) {
        caption += QStringLiteral(", mean %1 g/dm3, SD %2 g/dm3")
                       .arg(DensityText(figures.mean), DensityText(figures.standardDeviation()));
        if (figures.range)
            caption +=
                QStringLiteral(", %1 out of band")
                    .arg(QString::fromStdString(lot::CountText(figures.outOfRange, separators)));
    }
    return caption;
}

QString TLotForm::exportHistogram(const QString &path)
{
    if (!hasLot())
        return QStringLiteral("no lot is loaded");
    HistogramPicture picture = m_ui->histogram->picture();
    picture.selected.reset();
    return WriteHistogramPicture(path, picture, histogramCaption());
}

namespace
{

// Proposes a name beside the lot's own file. Only the last ending is replaced, so "lot.2.csv"
// becomes "lot.2-checked.csv". A pasted lot has no folder, and the documents folder is used.
QString SuggestedPath(const LotTable &lot, const QString &suffix)
{
    if (lot.source.isPasted()) {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("pasted lot") + suffix);
    }
    const QFileInfo info(lot.path);
    return info.dir().filePath(info.completeBaseName() + suffix);
}

} // namespace

void TLotForm::exportCsvActionTrigger()
{
    if (!hasLot())
        return;
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV as varlo-density writes it"),
                                     SuggestedPath(*m_model->lot(), "-checked.csv"),
                                     QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    // A cancel comes back as an error text too, but the user already knows of it and gets no
    // message.
    if (const QString error = exportCsv(path); !error.isEmpty() && !m_exportCancelled)
        reportProblem(QStringLiteral("The CSV file was not written"), error);
}

void TLotForm::exportViewActionTrigger()
{
    if (!hasLot())
        return;
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export the rows shown as CSV"),
                                     SuggestedPath(*m_model->lot(), "-view.csv"),
                                     QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    // Takes the rows from the model, so the file follows the filters in force.
    if (const QString error = WriteViewCsv(*m_model, path); !error.isEmpty())
        reportProblem(QStringLiteral("The rows shown were not written"), error);
}

void TLotForm::exportReportActionTrigger()
{
    if (!hasLot())
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export report"),
                                                      SuggestedPath(*m_model->lot(), "-report.pdf"),
                                                      QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    if (const QString error = exportReport(path); !error.isEmpty() && !m_exportCancelled)
        reportProblem(QStringLiteral("The report was not written"), error);
}

void TLotForm::exportHistogramActionTrigger()
{
    if (!hasLot())
        return;
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export histogram"), SuggestedPath(*m_model->lot(), "-histogram.png"),
#if defined(VARLO_HAVE_SVG)
        QStringLiteral("PNG pictures (*.png);;SVG drawings (*.svg)"),
#else
        QStringLiteral("PNG pictures (*.png)"),
#endif
        &filter);
    if (path.isEmpty())
        return;
    // A name typed without an ending gets the one for the kind of picture chosen in the dialog.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter.startsWith(QLatin1String("SVG")) ? ".svg" : ".png";
    if (const QString error = exportHistogram(path); !error.isEmpty())
        reportProblem(QStringLiteral("The histogram was not written"), error);
}

void TLotForm::printActionTrigger()
{
#if defined(VARLO_CAN_PRINT)
    if (!hasLot())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    printer.setDocName(QStringLiteral("Lot density report: %1").arg(m_model->lot()->fileName));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Collected after the print dialog is accepted, since it reads the source again and can take a
    // while.
    ReportContent content;
    if (QString error = reportContent(content); !error.isEmpty()) {
        if (!m_exportCancelled)
            reportProblem(QStringLiteral("The report was not printed"), error);
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        reportProblem(QStringLiteral("The report was not printed"),
                      QStringLiteral("the printer could not be started"));
        return;
    }
    DrawReport(painter, printer, content);
    painter.end();
#endif
}

void TLotForm::copyActionTrigger()
{
    const QModelIndexList rows = m_ui->lotTable->selectionModel()
                                     ? m_ui->lotTable->selectionModel()->selectedIndexes()
                                     : QModelIndexList();
    if (rows.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(m_model->rowsAsCsv(rows));
}

// With an export running, the first close merely cancels it and is refused; readForExport closes
// the window afterwards. The layout is saved only when the window really goes. A lot still being
// read is told to stop here and waited for in the destructor.
void TLotForm::closeEvent(QCloseEvent *event)
{
    // The export still waited for goes first; the window closes after it.
    if (m_export) {
        m_export->cancel();
        m_closeAfterExport = true;
        event->ignore();
        return;
    }
    writeLayout();
    if (m_loader)
        m_loader->cancel();
    QMainWindow::closeEvent(event);
}

void TLotForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (IsLotFile(event->mimeData()))
        event->acceptProposedAction();
}

void TLotForm::dropEvent(QDropEvent *event)
{
    if (!IsLotFile(event->mimeData()))
        return;
    event->acceptProposedAction();
    // Copied, because the event and its data are gone by the time the queued call runs.
    const QList<QUrl> urls = event->mimeData()->urls();
    // Handled once the drop is over, so the dragging program is not kept
    // waiting on a question.
    QMetaObject::invokeMethod(
        this,
        [this, urls] {
            for (const QUrl &url : urls)
                openReplacingOrBeside(LotSource::file(url.toLocalFile()));
        },
        Qt::QueuedConnection);
}

void TLotForm::keyRefused(const QString &typed)
{
    QApplication::beep();
    statusBar()->showMessage(
        QStringLiteral("\u201C%1\u201D was not taken: these fields take digits and one decimal "
                       "separator, with one decimal; select the text to type over it")
            .arg(typed),
        8000);
}

bool TLotForm::eventFilter(QObject *watched, QEvent *event)
{
    // The lot window's number fields select all with Ctrl+A, and answer a key
    // they refuse rather than drop it silently; the calculators' fields keep
    // their own rules.
    if (event->type() == QEvent::KeyPress &&
        (watched == m_ui->lowEdit || watched == m_ui->highEdit || watched == m_ui->widthEdit)) {
        auto *field = static_cast<NumericEdit *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::SelectAll)) {
            field->selectAll();
            return true;
        }
        const QString typed = key->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !field->isReadOnly()) {
            // The filter sees the key before the field does, so the outcome is judged one turn
            // later. If the text is then unchanged, the key was refused. The field is held by a
            // guarded pointer, as it could be gone by then.
            QTimer::singleShot(0, this,
                               [this, field = QPointer(field), before = field->text(),
                                selection = field->selectedText(), typed] {
                                   // Typing "1" over a selected "1" leaves the text the same
                                   // although the key was taken, so a key typed over a selection
                                   // is not counted as refused.
                                   if (field && field->text() == before && selection.isEmpty())
                                       keyRefused(typed);
                               });
        }
    }
    // Ctrl+C in the table copies whole rows as CSV rather than the one cell
    // the view would copy.
    if (watched == m_ui->lotTable && event->type() == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            // Accepting the override makes Qt deliver Ctrl+C as an ordinary key press instead of
            // triggering a shortcut; the branch below then handles it.
            event->accept();
            return true;
        }
    }
    if (watched == m_ui->lotTable && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            copyActionTrigger();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace varlo::lotview
