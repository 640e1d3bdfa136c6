#pragma once

// Where a lot's bytes come from: a file, or text pasted from the clipboard,
// which the window reads, exports and reports on alike.

#include "calc/field_values.h"
#include "lot/lot.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace varlo::lotview
{

struct LotSource {
    QString path;      // the file; empty for pasted text
    QByteArray pasted; // the pasted text in UTF-8
    QDateTime pastedAt;
    // The decimal separator chosen in the window; empty for the file's own.
    std::optional<Separators> separators;
    // The file's names for the columns a density needs, as the user gave them.
    std::vector<lot::ColumnName> columnNames;

    static LotSource file(const QString &path);
    // The clipboard's text, as a spreadsheet puts it there: cells apart by
    // tabs, rows by line ends.
    static LotSource pastedText(const QString &text,
                                const QDateTime &at = QDateTime::currentDateTime());

    bool isPasted() const { return path.isEmpty(); }
    // The file's name, or "pasted at" and the time, as a title shows it.
    QString name() const;
    // Pasted text is tab-delimited, whatever it holds most of; a file's
    // header decides.
    std::optional<char> delimiter() const;
    // The bytes, opened for reading; empty with `error` saying why.
    std::unique_ptr<QIODevice> open(QString &error) const;
};

} // namespace varlo::lotview
