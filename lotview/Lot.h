#pragma once

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "lotview/HistogramView.h"
#include "lotview/LotExport.h"
#include "lotview/LotLoader.h"
#include "lotview/LotModel.h"
#include "lotview/LotWatcher.h"
#include "lotview/NamedBands.h"
#endif

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Ui
{
class LotForm;
}

namespace varlo::lotview
{

class EncodingMenu;
class LotFileBar;
class LotWatcher;
class NoticeBar;
class GroupView;
class RunChart;
class SeparatorMenu;
struct ReportContent;

// The lot window: every package of a lot file with its density and status, the
// densities as a histogram against the acceptance band, the lot's summary as
// varlo-density gives it, and exports of all three.
class TLotForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TLotForm(QWidget *parent = nullptr);
    ~TLotForm() override;

    // Starts reading `path` with `band`, no band unless one is given: a band
    // chosen for one lot is never applied to the next. What the window shows
    // is replaced once it is read.
    void openFile(const QString &path, const Band &band = {});
    // Likewise for a file or pasted text.
    void openSource(const LotSource &source, const Band &band = {});
    bool isLoading() const { return m_loader != nullptr; }
    bool hasLot() const { return m_model->lot() != nullptr; }
    LotModel *model() const { return m_model; }
    GroupView *groupView() const { return m_groupView; }
    RunChart *runChart() const { return m_runChart; }
    // The summary as the command writes it, in the user's separators.
    QString summaryText();
    // The figures of the lot shown, in its band; only with a lot.
    const lot::LotSummary &summary();
    // Why the last file could not be read, or where its reading stopped.
    const QString &loadError() const { return m_loadError; }

    void openActionTrigger();
    // Reads the lot's file again, in the band shown.
    void reloadActionTrigger();
    void exportCsvActionTrigger();
    void exportViewActionTrigger();
    void exportReportActionTrigger();
    void exportHistogramActionTrigger();
    void printActionTrigger();
    void copyActionTrigger();
    // Reads the clipboard's text as a lot, here or beside as Open does.
    void pasteLotActionTrigger();

    // Leaves rows (by their index in the lot) out of the statistics with
    // `reason`, or takes them back; an error message, empty when it
    // succeeded.
    QString excludeRows(const std::vector<std::size_t> &rows, const QString &reason);
    QString includeRows(const std::vector<std::size_t> &rows);
    void excludeActionTrigger();
    void includeActionTrigger();

    // The file operations without their file dialogs; each returns an error
    // message, empty when it succeeded. Those that read the lot file again
    // do it on a thread of their own while the window waits, with their
    // progress and a Cancel; a Cancel leaves the target as it was.
    QString exportCsv(const QString &path);
    QString exportReport(const QString &path);
    QString exportHistogram(const QString &path);
    // Whether the last export or report ended with the user's Cancel.
    bool exportCancelled() const { return m_exportCancelled; }
    // Keeps the band in the fields under `name` and chooses it; an error
    // message, empty when it succeeded.
    QString keepBand(const QString &name);
    // The name of the kept band the fields hold, empty for a band typed.
    QString bandName() const;

signals:
    // A lot has been read and is shown, or reading ended without one.
    void loadFinished(bool loaded);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loaderProgressed(qint64 bytesRead, qint64 bytesTotal, quint64 rows);
    void loaderFinished();
    void cancelLoading();
    void bandChanged();
    void bandChosen(int index);
    void keepBandClicked();
    void forgetBandClicked();
    // Fills the list of kept bands and chooses `name` in it, if kept.
    void fillBandCombo(const QString &name);
    // Puts `band` into the fields, applied once both hold it.
    void setBandFields(const Band &band);
    void updateBandState();
    void binsChanged();
    void rebin();
    // Column widths that keep the density and the status in sight.
    void fitColumns();
    void binChosen(std::optional<std::size_t> bin);
    void showAllRows();
    // Undoes the sorting: the rows in the file's order.
    void showFileOrder();
    // The second step of showing a read lot, with what its thread worked out.
    void showLot(const Band &band, const lot::LotSummary &lotSummary,
                 const std::optional<double> &width, const lot::Bins &bins);
    void updateSummary();
    void updateHistogram();
    void updateFilterLabel();
    void updatePartialMark();
    void updateActions();
    // The lot's rows of the table's selection.
    std::vector<std::size_t> selectedLotRows() const;
    // Every figure again after rows were excluded or included.
    void exclusionsChanged();
    void readSettings();
    void writeSettings() const;
    // The window's size, its docks and the split between histogram and rows.
    void writeLayout() const;
    // For a header without the columns a density needs: reads the lot again
    // with the names remembered for its header, or asks for them. False when
    // there is nothing to ask.
    bool askForColumns(const LotSource &source);
    // Asks whether `source` replaces this window's lot or opens beside it.
    void openReplacingOrBeside(const LotSource &source);
    // Fills `content` for the lot shown; returns an error message, or empty.
    QString reportContent(ReportContent &content);
    // Runs `reading` as a LotExport while the window waits, its progress and
    // a Cancel under `label`; returns its error, or empty.
    QString readForExport(const QString &label, LotExport::Reading reading);
    // What an exported histogram says it shows: the lot, its band, its figures.
    QString histogramCaption();
    void reportProblem(const QString &what, const QString &message);
    // Says that a lot field did not take `typed`.
    void keyRefused(const QString &typed);

    std::unique_ptr<Ui::LotForm> m_ui;
    LotModel *m_model;
    GroupView *m_groupView = nullptr;
    RunChart *m_runChart = nullptr;
    QProgressBar *m_progress;
    QPushButton *m_cancelButton;
    QLabel *m_loadingLabel;
    QPointer<LotLoader> m_loader;
    QPointer<LotExport> m_export;
    bool m_exportCancelled = false;
    bool m_closeAfterExport = false;
    // The histogram's bins width in tenths, empty for bins from the data.
    std::optional<double> binWidth() const;

    lot::Bins m_bins;
    // The summary for the band it was worked out for.
    std::optional<std::pair<Band, lot::LotSummary>> m_summary;
    bool m_bandValid = true;
    EncodingMenu *m_encodingMenu;
    SeparatorMenu *m_separatorMenu;
    LotWatcher *m_watcher;
    LotFileBar *m_fileBar;
    // Why most values of the lot shown are no numbers, and the separators
    // that would read them.
    NoticeBar *m_hintBar;
    Separators m_otherSeparators;
    // The file as it was when its reading began.
    FileStamp m_readingStamp;
    bool m_settingBand = false;
    QString m_loadError;
    std::vector<NamedBand> m_namedBands; // as the band list shows them
};

} // namespace varlo::lotview
