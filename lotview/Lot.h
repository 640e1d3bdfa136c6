#pragma once

// moc cannot parse the standard library headers these bring.
#ifndef Q_MOC_RUN
#include "lotview/HistogramView.h"
#include "lotview/LotLoader.h"
#include "lotview/LotModel.h"
#endif

#include <QMainWindow>
#include <QPointer>

#include <memory>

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

    // Starts reading `path`; what the window shows is replaced once it is read.
    void openFile(const QString &path);
    // Likewise for a file or pasted text.
    void openSource(const LotSource &source);
    bool isLoading() const { return m_loader != nullptr; }
    bool hasLot() const { return m_model->lot() != nullptr; }
    LotModel *model() const { return m_model; }
    // The summary as the command writes it, in the user's separators.
    QString summaryText();

    void openActionTrigger();
    void exportCsvActionTrigger();
    void exportReportActionTrigger();
    void exportHistogramActionTrigger();
    void printActionTrigger();
    void copyActionTrigger();
    // Reads the clipboard's text as a lot, here or beside as Open does.
    void pasteLotActionTrigger();

    // The file operations without their dialogs; each returns an error
    // message, empty when it succeeded.
    QString exportCsv(const QString &path);
    QString exportReport(const QString &path);
    QString exportHistogram(const QString &path);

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
    void binsChanged();
    void binChosen(std::optional<std::size_t> bin);
    void showAllRows();
    // The second step of showing a read lot, with what its thread worked out.
    void showLot(const Band &band, const lot::LotSummary &lotSummary,
                 const std::optional<double> &width, const lot::Bins &bins);
    void updateSummary();
    void updateHistogram();
    void updateFilterLabel();
    void updateActions();
    void readSettings();
    void writeSettings() const;
    // For a header without the columns a density needs: reads the lot again
    // with the names remembered for its header, or asks for them. False when
    // there is nothing to ask.
    bool askForColumns(const LotSource &source);
    // Asks whether `source` replaces this window's lot or opens beside it.
    void openReplacingOrBeside(const LotSource &source);
    // Fills `content` for the lot shown; returns an error message, or empty.
    QString reportContent(ReportContent &content);
    void reportProblem(const QString &what, const QString &message);

    std::unique_ptr<Ui::LotForm> m_ui;
    LotModel *m_model;
    QProgressBar *m_progress;
    QPushButton *m_cancelButton;
    QLabel *m_loadingLabel;
    QPointer<LotLoader> m_loader;
    // The histogram's bins width in tenths, empty for bins from the data.
    std::optional<double> binWidth() const;
    const lot::LotSummary &summary();

    lot::Bins m_bins;
    // The summary for the band it was worked out for.
    std::optional<std::pair<Band, lot::LotSummary>> m_summary;
    bool m_bandValid = true;
    EncodingMenu *m_encodingMenu;
    SeparatorMenu *m_separatorMenu;
};

} // namespace varlo::lotview
