#include "lotview/Lot.h"

#include "ui_Lot.h"

#include "calc/errors.h"
#include "calc/field_values.h"
#include "lotview/ColumnMapping.h"
#include "lotview/EncodingMenu.h"
#include "lotview/LotEntry.h"
#include "lotview/LotLoader.h"
#include "lotview/LotReport.h"
#include "lotview/SeparatorMenu.h"
#include "regional/FieldSeparators.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#if defined(VARLO_HAVE_PRINT_SUPPORT)
#include <QtPrintSupport/qtprintsupportglobal.h>
#if QT_CONFIG(printdialog)
#include <QPrintDialog>
#include <QPrinter>
#define VARLO_CAN_PRINT 1
#endif
#endif

namespace varlo::lotview
{

namespace
{

const QString BandLowKey = QStringLiteral("lot/bandLow");
const QString BandHighKey = QStringLiteral("lot/bandHigh");
const QString FixedBinsKey = QStringLiteral("lot/fixedBins");
const QString BinWidthKey = QStringLiteral("lot/binWidth");

// A field's number, empty when it is empty or 0 (no bound: no package has a
// density of 0), or when it cannot be read at all.
std::optional<double> Bound(const NumericEdit &edit, bool &readable)
{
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

QString BandInWords(const Band &band)
{
    if (band.low && band.high)
        return QStringLiteral("%1 to %2 g/dm3")
            .arg(DensityText(*band.low), DensityText(*band.high));
    if (band.low)
        return QStringLiteral("from %1 g/dm3").arg(DensityText(*band.low));
    if (band.high)
        return QStringLiteral("up to %1 g/dm3").arg(DensityText(*band.high));
    return QStringLiteral("none");
}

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

TLotForm::TLotForm(QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::LotForm>()), m_model(new LotModel(this))
{
    m_ui->setupUi(this);
    setAcceptDrops(true);
    m_ui->lotTable->setModel(m_model);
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
    m_ui->lotTable->installEventFilter(this);
    m_ui->splitter->setStretchFactor(0, 2);
    m_ui->splitter->setStretchFactor(1, 3);

    m_loadingLabel = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(QStringLiteral("Reading the lot"));
    m_progress->setRange(0, 1000);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setAccessibleName(QStringLiteral("Cancel reading"));
    statusBar()->addWidget(m_loadingLabel, 1);
    statusBar()->addPermanentWidget(m_progress);
    statusBar()->addPermanentWidget(m_cancelButton);
    m_progress->hide();
    m_cancelButton->hide();

#if !defined(VARLO_CAN_PRINT)
    m_ui->printAction->setVisible(false);
#endif
    connect(m_ui->openAction, &QAction::triggered, this, &TLotForm::openActionTrigger);
    connect(m_ui->exportCsvAction, &QAction::triggered, this, &TLotForm::exportCsvActionTrigger);
    connect(m_ui->exportReportAction, &QAction::triggered, this,
            &TLotForm::exportReportActionTrigger);
    connect(m_ui->exportHistogramAction, &QAction::triggered, this,
            &TLotForm::exportHistogramActionTrigger);
    connect(m_ui->printAction, &QAction::triggered, this, &TLotForm::printActionTrigger);
    connect(m_ui->closeAction, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->copyAction, &QAction::triggered, this, &TLotForm::copyActionTrigger);
    // Ctrl+C copies rows only where the rows are; the fields keep their own.
    m_ui->copyAction->setShortcutContext(Qt::WidgetShortcut);
    m_ui->lotTable->addAction(m_ui->copyAction);
    // A choice of the text's encoding re-reads the lot in it.
    m_encodingMenu = new EncodingMenu(this);
    m_ui->fileMenu->insertMenu(m_ui->exportCsvAction, m_encodingMenu);
    m_ui->fileMenu->insertSeparator(m_ui->exportCsvAction);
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
    // Ctrl+V anywhere but in a band field, which pastes into itself.
    connect(m_ui->pasteLotAction, &QAction::triggered, this, &TLotForm::pasteLotActionTrigger);
    connect(m_cancelButton, &QPushButton::clicked, this, &TLotForm::cancelLoading);
    connect(m_ui->lowEdit, &QLineEdit::textChanged, this, &TLotForm::bandChanged);
    connect(m_ui->highEdit, &QLineEdit::textChanged, this, &TLotForm::bandChanged);
    connect(m_ui->binsCombo, &QComboBox::currentIndexChanged, this, &TLotForm::binsChanged);
    connect(m_ui->widthEdit, &QLineEdit::textChanged, this, &TLotForm::binsChanged);
    connect(m_ui->problemsCheck, &QCheckBox::toggled, m_model, &LotModel::setProblemsOnly);
    connect(m_ui->problemsCheck, &QCheckBox::toggled, this, &TLotForm::updateFilterLabel);
    connect(m_ui->histogram, &HistogramView::binChosen, this, &TLotForm::binChosen);
    connect(m_ui->showAllButton, &QPushButton::clicked, this, &TLotForm::showAllRows);

    readSettings();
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
    if (m_loader) {
        m_loader->cancel();
        m_loader->wait();
    }
}

void TLotForm::openFile(const QString &path)
{
    openSource(LotSource::file(path));
}

void TLotForm::openSource(const LotSource &given)
{
    LotSource source = given;
    source.separators = m_separatorMenu->separators();
    if (m_loader) {
        // The reading replaced ends on its own thread, where its last steps
        // may still take a while, and goes once it has: waiting for it here
        // would hold the window.
        LotLoader *replaced = m_loader;
        replaced->cancel();
        replaced->disconnect(this);
        connect(replaced, &QThread::finished, replaced, &QObject::deleteLater);
        if (replaced->isFinished())
            replaced->deleteLater();
    }
    m_loader = new LotLoader(source, m_model->band(), binWidth(), this);
    m_loader->setEncoding(m_encodingMenu->encoding());
    connect(m_loader, &LotLoader::progressed, this, &TLotForm::loaderProgressed);
    connect(m_loader, &QThread::finished, this, &TLotForm::loaderFinished);
    m_loadingLabel->setText(QStringLiteral("Reading %1…").arg(source.name()));
    m_progress->setValue(0);
    m_progress->show();
    m_cancelButton->show();
    if (!hasLot())
        setWindowTitle(QStringLiteral("Check a lot: %1").arg(source.name()));
    updateActions();
    m_loader->start();
}

void TLotForm::loaderProgressed(qint64 bytesRead, qint64 bytesTotal, quint64 rows)
{
    if (bytesTotal > 0)
        m_progress->setValue(int(std::min<qint64>(1000, bytesRead * 1000 / bytesTotal)));
    m_loadingLabel->setText(QStringLiteral("Reading: %L1 rows").arg(rows));
}

void TLotForm::cancelLoading()
{
    if (m_loader)
        m_loader->cancel();
}

void TLotForm::loaderFinished()
{
    LotLoader *loader = m_loader;
    if (!loader || sender() != loader)
        return;
    m_loader = nullptr;
    loader->deleteLater();
    m_progress->hide();
    m_cancelButton->hide();
    // Empty after a Cancel, even one that came after the reading was done.
    std::shared_ptr<LotTable> lot = loader->takeLot();
    if (!lot) {
        m_loadingLabel->clear();
        if (loader->headerRefused() &&
            loader->error().startsWith(QStringLiteral("missing column")) &&
            askForColumns(loader->source())) {
            updateActions();
            emit loadFinished(false);
            return;
        }
        if (!loader->cancelled())
            reportProblem(QStringLiteral("The lot could not be read"),
                          QStringLiteral("%1: %2").arg(loader->source().name(), loader->error()));
        if (!hasLot())
            setWindowTitle(QStringLiteral("Check a lot"));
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
        QStringLiteral("%L1 rows read from %2%3")
            .arg(lot->rowCount())
            .arg(lot->fileName,
                 loader->readAsWindows1252()
                     ? QStringLiteral(", its text as Windows-1252 (File > Text encoding)")
                     : QString()));
    if (!loader->separatorHint().isEmpty())
        m_loadingLabel->setText(m_loadingLabel->text() + QStringLiteral(". ") +
                                loader->separatorHint());
    m_model->setLot(std::move(lot));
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
                           if (m_model->lot() == shown)
                               showLot(band, lotSummary, width, bins);
                       });
}

void TLotForm::showLot(const Band &band, const lot::LotSummary &lotSummary,
                       const std::optional<double> &width, const lot::Bins &bins)
{
    m_ui->lotTable->resizeColumnsToContents();
    // A long note must not push the density and the status out of sight.
    const int widest = fontMetrics().averageCharWidth() * 24;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (m_ui->lotTable->columnWidth(column) > widest)
            m_ui->lotTable->setColumnWidth(column, widest);
    }
    // What the reading thread worked out stands unless the band or the bins
    // changed meanwhile.
    m_summary.emplace(band, lotSummary);
    if (width == binWidth())
        m_bins = bins;
    else
        m_bins = lot::MakeBinsOfTenths(m_model->lot()->densityTenths(), binWidth());
    updateHistogram();
    updateSummary();
    updateFilterLabel();
    updateActions();
    emit loadFinished(true);
}

void TLotForm::bandChanged()
{
    bool readable = true;
    Band band{Bound(*m_ui->lowEdit, readable), Bound(*m_ui->highEdit, readable)};
    m_bandValid = readable && !(band.low && band.high && *band.low > *band.high);
    if (!m_bandValid)
        band = {};
    m_model->setBand(band);
    writeSettings();
    updateSummary();
    updateHistogram();
    updateFilterLabel();
}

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
    m_bins =
        hasLot() ? lot::MakeBinsOfTenths(m_model->lot()->densityTenths(), binWidth()) : lot::Bins{};
    if (m_model->densityFilter())
        m_model->setDensityFilter(std::nullopt);
    writeSettings();
    updateHistogram();
    updateFilterLabel();
}

const lot::LotSummary &TLotForm::summary()
{
    if (!m_summary || m_summary->first != m_model->band())
        m_summary.emplace(m_model->band(), m_model->lot()->summary(m_model->band()));
    return m_summary->second;
}

void TLotForm::binChosen(std::optional<std::size_t> bin)
{
    if (bin && *bin < m_bins.counts.size())
        m_model->setDensityFilter(std::pair(m_bins.lowEdge(*bin), m_bins.highEdge(*bin)));
    else
        m_model->setDensityFilter(std::nullopt);
    updateFilterLabel();
}

void TLotForm::showAllRows()
{
    m_ui->problemsCheck->setChecked(false);
    m_model->setDensityFilter(std::nullopt);
    updateHistogram();
    updateFilterLabel();
}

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
    if (const auto &filter = m_model->densityFilter()) {
        for (std::size_t i = 0; i < m_bins.counts.size(); ++i) {
            if (m_bins.lowEdge(i) == filter->first)
                picture.selected = i;
        }
    }
    m_ui->histogram->setPicture(picture);
}

QString TLotForm::summaryText()
{
    if (!hasLot())
        return {};
    return QString::fromStdString(SummaryText(summary(), m_model->band().range().has_value()));
}

void TLotForm::updateSummary()
{
    QFormLayout *form = m_ui->summaryLayout;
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

void TLotForm::updateFilterLabel()
{
    const auto &lot = m_model->lot();
    const bool filtered = m_model->problemsOnly() || m_model->densityFilter().has_value();
    m_ui->showAllButton->setEnabled(filtered);
    if (!lot) {
        m_ui->filterLabel->setText(QStringLiteral("No lot loaded. Open a CSV file with "
                                                  "File > Open lot… or drop one here."));
        return;
    }
    QString text = QStringLiteral("%L1 of %L2 rows").arg(m_model->rowCount()).arg(lot->rowCount());
    if (const auto &range = m_model->densityFilter()) {
        text +=
            QStringLiteral(", densities %1 to %2 g/dm3")
                .arg(DensityText(range->first / 10.0), DensityText((range->second - 1.0) / 10.0));
    }
    if (m_model->problemsOnly())
        text += QStringLiteral(", problems only");
    m_ui->filterLabel->setText(text);
}

void TLotForm::updateActions()
{
    const bool lot = hasLot();
    m_ui->exportCsvAction->setEnabled(lot);
    m_ui->exportReportAction->setEnabled(lot);
    m_ui->exportHistogramAction->setEnabled(lot);
    m_ui->printAction->setEnabled(lot);
    m_ui->copyAction->setEnabled(lot);
}

void TLotForm::readSettings()
{
    // Every value is read before any is shown: showing one writes them all.
    const QSettings settings;
    const auto stored = [&settings](const QString &key) {
        const QVariant value = settings.value(key);
        return value.canConvert<double>() ? value.toDouble() : 0.0;
    };
    const double low = stored(BandLowKey);
    const double high = stored(BandHighKey);
    const double width = stored(BinWidthKey);
    const bool fixed = settings.value(FixedBinsKey, false).toBool();
    const auto restore = [](NumericEdit *edit, double value) {
        if (value > 0.0)
            edit->setNumberValue(value);
        else
            edit->clear();
    };
    restore(m_ui->lowEdit, low);
    restore(m_ui->highEdit, high);
    restore(m_ui->widthEdit, width);
    m_ui->binsCombo->setCurrentIndex(fixed ? 1 : 0);
}

void TLotForm::writeSettings() const
{
    QSettings settings;
    const Band &band = m_model->band();
    settings.setValue(BandLowKey, band.low.value_or(0.0));
    settings.setValue(BandHighKey, band.high.value_or(0.0));
    settings.setValue(FixedBinsKey, m_ui->binsCombo->currentIndex() == 1);
    bool readable = true;
    settings.setValue(BinWidthKey, Bound(*m_ui->widthEdit, readable).value_or(0.0));
}

void TLotForm::openActionTrigger()
{
    const QStringList paths = ChooseLotFiles(this);
    for (const QString &path : paths)
        openReplacingOrBeside(LotSource::file(path));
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

bool TLotForm::askForColumns(const LotSource &source)
{
    const LotPreview preview = ReadPreview(source, m_encodingMenu->encoding());
    // Asked only where the file has columns enough for what is missing; the
    // command's message says the rest.
    qsizetype unclaimed = 0;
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
    if (!remembered.empty() && remembered != source.columnNames) {
        LotSource again = source;
        again.columnNames = remembered;
        openSource(again);
        return true;
    }
    auto *dialog = new ColumnMappingDialog(preview, source.name(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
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
    QMessageBox question(QMessageBox::Question, QStringLiteral("Check a lot"),
                         QStringLiteral("Open %1 in place of %2, or in a window of its own?")
                             .arg(source.name(), hasLot() ? m_model->lot()->fileName
                                                          : QStringLiteral("the lot being read")),
                         QMessageBox::Cancel, this);
    QPushButton *replace = question.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
    QPushButton *beside =
        question.addButton(QStringLiteral("Open &beside"), QMessageBox::AcceptRole);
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
    auto *box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Check a lot"),
                        QStringLiteral("%1.\n\n%2").arg(what, message), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString TLotForm::exportCsv(const QString &path)
{
    const auto &lot = m_model->lot();
    if (!lot)
        return QStringLiteral("no lot is loaded");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QString error = WriteCommandOutput(
        lot->source, m_model->band(),
        [&file](std::string_view bytes) {
            return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
        },
        lot->fingerprint);
    if (!error.isEmpty()) {
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QString TLotForm::reportContent(ReportContent &content)
{
    const auto &lot = m_model->lot();
    // The report's SHA-256 is worked out only now, from a reading of the file
    // checked to hold the bytes loaded: the figures below are from those.
    if (QString error = FileSha256(lot->source, lot->fingerprint, content.sha256); !error.isEmpty())
        return error;
    content.fileName = lot->fileName;
    content.date = QDateTime::currentDateTime();
    content.band = BandInWords(m_model->band());
    content.histogram = m_ui->histogram->picture();
    content.histogram.selected.reset();
    content.summary = summaryText().split(u'\n', Qt::SkipEmptyParts);
    for (const QString &name : lot->columnNames())
        content.columns << name;
    for (std::size_t i = 0; i < lot->rowCount(); ++i) {
        if (m_model->status(i) != lot::RowStatus::OutOfRange)
            continue;
        ++content.outOfBandTotal;
        if (content.outOfBand.size() == ReportRows)
            continue;
        ReportContent::Row row;
        row.number = LotTable::number(i);
        for (std::size_t column = 0; column < lot->columnCount(); ++column) {
            const std::string_view cell = lot->cell(i, column);
            row.cells << QString::fromUtf8(cell.data(), qsizetype(cell.size()));
        }
        row.density = DensityText(lot->row(i).shown);
        row.status = m_model->statusText(i);
        content.outOfBand.push_back(row);
    }
    return {};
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

QString TLotForm::exportHistogram(const QString &path)
{
    if (!hasLot())
        return QStringLiteral("no lot is loaded");
    HistogramPicture picture = m_ui->histogram->picture();
    picture.selected.reset();
    return WriteHistogramPicture(path, picture);
}

namespace
{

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
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export CSV"), SuggestedPath(*m_model->lot(), "-checked.csv"),
        QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    if (const QString error = exportCsv(path); !error.isEmpty())
        reportProblem(QStringLiteral("The CSV file was not written"), error);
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
    if (const QString error = exportReport(path); !error.isEmpty())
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
    ReportContent content;
    if (QString error = reportContent(content); !error.isEmpty()) {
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

void TLotForm::closeEvent(QCloseEvent *event)
{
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

bool TLotForm::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+C in the table copies whole rows as CSV rather than the one cell
    // the view would copy.
    if (watched == m_ui->lotTable && event->type() == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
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
