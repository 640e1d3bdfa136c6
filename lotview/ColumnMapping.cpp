/*
 * Lets the user say which of a file's columns holds each value a density needs, and keeps the
 * answer for the next file with that header. ReadPreview turns the start of a lot into a header
 * and a few rows; the dialog offers that header once per needed value and gives the choices back
 * as ColumnName pairs. RememberColumnNames and RememberedColumnNames write and read such pairs in
 * QSettings. Both derive the settings key from the header, so they have to be given the same one.
 */
#include "lotview/ColumnMapping.h"

#include "lot/csv_reader.h"
#include "lot/package_values.h"
#include "lotview/LotReading.h"
#include "lotview/LotText.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace varlo::lotview
{

namespace
{

// Limits what a preview reads, and serves as the test for whether the lot ended within it.
constexpr qint64 PreviewBytes = 64 * 1024;

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// One key per header, whatever its length.
QString SettingsKey(const QStringList &header)
{
    // The separator keeps the cell borders in the digest, so "a", "bc" and "ab", "c" get different
    // keys. Lower case lets headers that differ only in case share one answer. Any change here,
    // the cut to 32 hex digits included, loses the answers already stored.
    const QByteArray digest = QCryptographicHash::hash(
        header.join(QChar(0x1F)).trimmed().toLower().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("lot/columns/") + QString::fromLatin1(digest.toHex().left(32));
}

} // namespace

// A source that does not open gives an empty preview, and its error text is dropped. `rows` limits
// the data rows kept, not the rows parsed.
LotPreview ReadPreview(const LotSource &source, const QByteArray &encoding, int rows)
{
    LotPreview preview;
    QString error;
    const std::unique_ptr<QIODevice> device = source.open(error);
    if (!device)
        return preview;
    const QByteArray bytes = device->read(PreviewBytes);
    LotText text(encoding);
    lot::CsvReader reader(
        [&preview, rows](const std::vector<std::string_view> &cells) {
            // Rows of empty cells are skipped, so blank lines above the header are not taken for
            // the header.
            if (std::ranges::all_of(cells, [](std::string_view cell) { return cell.empty(); }))
                return;
            QStringList texts;
            for (const std::string_view cell : cells)
                texts << Text(cell).trimmed();
            if (preview.header.isEmpty())
                preview.header = texts;
            else if (int(preview.rows.size()) < rows)
                preview.rows.push_back(texts);
        },
        ReadingOptions(source, {}).delimiter);
    try {
        reader.feed(text.decode(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
        // Fewer bytes than asked for are taken as the whole lot, so the decoder and the reader are
        // flushed. After a full 64 KiB the text may stop in the middle of a row or a character,
        // and that tail is left out.
        if (bytes.size() < PreviewBytes) {
            reader.feed(text.finish());
            reader.finish();
        }
    } catch (const lot::CsvInputError &) {
        // What was read before is preview enough.
    }
    return preview;
}

std::vector<lot::ColumnName> RememberedColumnNames(const QStringList &header)
{
    std::vector<lot::ColumnName> names;
    // A header without a stored answer gives an empty list here, and an entry that ColumnNameFrom
    // cannot parse is passed over.
    for (const QString &text : QSettings().value(SettingsKey(header)).toStringList()) {
        if (const std::optional<lot::ColumnName> name = lot::ColumnNameFrom(text.toStdString()))
            names.push_back(*name);
    }
    return names;
}

void RememberColumnNames(const QStringList &header, const std::vector<lot::ColumnName> &names)
{
    QStringList texts;
    // Each pair is stored as "column=header", the form RememberedColumnNames hands to
    // ColumnNameFrom.
    for (const lot::ColumnName &name : names)
        texts << QString::fromStdString(name.column + "=" + name.header);
    QSettings().setValue(SettingsKey(header), texts);
}

// The button box has to exist before showShape is called, because that ends in updateButtons,
// which switches the Ok button.
ColumnMappingDialog::ColumnMappingDialog(const LotPreview &preview, const QString &sourceName,
                                         QWidget *parent)
    : QDialog(parent), m_preview(preview)
{
    setWindowTitle(QStringLiteral("Which columns hold the values?"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("%1 does not name the columns a density needs the way "
                                            "the program does. Choose the column that holds "
                                            "each value; the choice is remembered for files "
                                            "with the same header.")
                                 .arg(sourceName),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *form = new QFormLayout;
    m_shape = new QComboBox(this);
    // The order counts: showShape takes item 0 for cylindrical and any other for conical.
    m_shape->addItems({QStringLiteral("cylindrical"), QStringLiteral("conical")});
    m_shape->setAccessibleName(QStringLiteral("Package shape"));
    form->addRow(QStringLiteral("Package &shape"), m_shape);
    layout->addLayout(form);
    m_columns = new QFormLayout;
    layout->addLayout(m_columns);

    auto *table = new QTableWidget(int(preview.rows.size()), int(preview.header.size()), this);
    table->setAccessibleName(QStringLiteral("The file's first rows"));
    table->setHorizontalHeaderLabels(preview.header);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < int(preview.rows.size()); ++row) {
        const QStringList &cells = preview.rows[std::size_t(row)];
        // A row may be shorter or longer than the header: missing cells stay blank and surplus
        // ones are not shown.
        for (int column = 0; column < std::min(int(cells.size()), table->columnCount()); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(new QLabel(QStringLiteral("The file's first rows:"), this));
    layout->addWidget(table);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Read the lot"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);

    connect(m_shape, &QComboBox::currentIndexChanged, this, &ColumnMappingDialog::showShape);
    showShape();
}

void ColumnMappingDialog::showShape()
{
    // removeRow deletes the row's label and combo box, so the pointers in m_choices are stale
    // until it is cleared just below.
    while (m_columns->rowCount() > 0)
        m_columns->removeRow(0);
    m_choices.clear();
    const lot::Shape shape =
        m_shape->currentIndex() == 0 ? lot::Shape::Cylindrical : lot::Shape::Conical;
    for (const std::string_view needed : lot::ValueNames(shape)) {
        auto *choice = new QComboBox(this);
        choice->addItem(QString());
        choice->addItems(m_preview.header);
        const QString name = Text(needed);
        choice->setAccessibleName(name);
        // A column already under the program's name is taken as it is.
        const qsizetype same = m_preview.header.indexOf(name, 0);
        // The blank item at 0 shifts the header by one: a name found at header position 2 is combo
        // item 3. This is set before the signal is connected, so updateButtons does not run for
        // each preset.
        if (same >= 0)
            choice->setCurrentIndex(int(same) + 1);
        connect(choice, &QComboBox::currentIndexChanged, this, &ColumnMappingDialog::updateButtons);
        m_columns->addRow(name, choice);
        m_choices.emplace_back(std::string(needed), choice);
    }
    updateButtons();
}

void ColumnMappingDialog::updateButtons()
{
    // Item 0 is the blank one, so an index above 0 means that a column was chosen.
    const bool complete = std::ranges::all_of(
        m_choices, [](const auto &choice) { return choice.second->currentIndex() > 0; });
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(complete);
}

// Pairs each needed name with the header text chosen for it. Values still blank are left out,
// which cannot happen once Ok was enabled.
std::vector<lot::ColumnName> ColumnMappingDialog::columnNames() const
{
    std::vector<lot::ColumnName> names;
    for (const auto &[needed, choice] : m_choices) {
        if (choice->currentIndex() > 0)
            names.push_back({needed, choice->currentText().toStdString()});
    }
    return names;
}

} // namespace varlo::lotview
