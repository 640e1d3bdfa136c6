/*
 * Keeps the named bands as one array in the settings, read anew on each call, with no copy held in
 * between. Every change rewrites the whole array: KeepNamedBand and ForgetNamedBand take the list
 * from ReadNamedBands, drop the name, and hand the rest to WriteAll. Stored entries that
 * ReadNamedBands passes over therefore go at the next write. IsKeepable is the one rule for both
 * reading and keeping.
 */
#include "lotview/NamedBands.h"

#include <QCollator>
#include <QSettings>

#include <algorithm>

namespace varlo::lotview
{

namespace
{

const QString BandsGroup = QStringLiteral("lot/bands");
const QString NameKey = QStringLiteral("name");
const QString LowKey = QStringLiteral("low");
const QString HighKey = QStringLiteral("high");

// A stored limit; absent, 0 or unreadable is none.
std::optional<double> StoredLimit(const QSettings &settings, const QString &key)
{
    bool read = false;
    const double value = settings.value(key).toDouble(&read);
    // Written as a negated "greater than" so that NaN is refused as well; it would pass a test for
    // "at or below 0".
    if (!read || !(value > 0.0))
        return std::nullopt;
    return value;
}

// Returns an error message, or empty.
QString WriteAll(const std::vector<NamedBand> &bands)
{
    QSettings settings;
    // Writing a shorter array does not delete the entries past its end: going from 5 bands to 3
    // would leave the last two in the store.
    settings.remove(BandsGroup);
    settings.beginWriteArray(BandsGroup, int(bands.size()));
    for (int i = 0; i < int(bands.size()); ++i) {
        const NamedBand &band = bands[std::size_t(i)];
        settings.setArrayIndex(i);
        settings.setValue(NameKey, band.name);
        // An open side is left out rather than written as a number.
        if (band.band.low)
            settings.setValue(LowKey, *band.band.low);
        else
            settings.remove(LowKey);
        if (band.band.high)
            settings.setValue(HighKey, *band.band.high);
        else
            settings.remove(HighKey);
    }
    settings.endArray();
    // Written out now, so that the status read next covers this save and the caller can report a
    // failure at once.
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return QStringLiteral("the settings file %1 cannot be written").arg(settings.fileName());
    case QSettings::FormatError:
        break;
    }
    return QStringLiteral("the settings file %1 is damaged").arg(settings.fileName());
}

} // namespace

bool IsKeepable(const Band &band)
{
    if (!band.low && !band.high)
        return false;
    if ((band.low && !(*band.low > 0.0)) || (band.high && !(*band.high > 0.0)))
        return false;
    // Equal limits pass: 380 to 380 is a band of one value.
    return !(band.low && band.high && *band.low > *band.high);
}

std::vector<NamedBand> ReadNamedBands()
{
    QSettings settings;
    std::vector<NamedBand> bands;
    const int size = settings.beginReadArray(BandsGroup);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        NamedBand band{settings.value(NameKey).toString().trimmed(),
                       {StoredLimit(settings, LowKey), StoredLimit(settings, HighKey)}};
        if (!band.name.isEmpty() && IsKeepable(band.band))
            bands.push_back(std::move(band));
    }
    settings.endArray();
    QCollator collator;
    // Digits compare as numbers, so "Yarn 6" comes before "Yarn 30". Names that compare equal keep
    // their stored order.
    collator.setNumericMode(true);
    std::ranges::stable_sort(bands, [&collator](const NamedBand &a, const NamedBand &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return bands;
}

QString KeepNamedBand(const NamedBand &band)
{
    const QString name = band.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("a band needs a name to be kept");
    if (!IsKeepable(band.band))
        return QStringLiteral("the band needs at least one limit, the lower not above the upper");
    std::vector<NamedBand> bands = ReadNamedBands();
    // The name must match exactly, case included. It was trimmed as ReadNamedBands trims, so "
    // Cotton " replaces "Cotton" instead of standing beside it.
    std::erase_if(bands, [&name](const NamedBand &kept) { return kept.name == name; });
    bands.push_back({name, band.band});
    return WriteAll(bands);
}

QString ForgetNamedBand(const QString &name)
{
    std::vector<NamedBand> bands = ReadNamedBands();
    // A name that is not kept is no error: the list is written back without a removal.
    std::erase_if(bands, [&name](const NamedBand &kept) { return kept.name == name; });
    return WriteAll(bands);
}

std::optional<Band> NamedBandOf(const QString &name)
{
    for (const NamedBand &kept : ReadNamedBands()) {
        if (kept.name == name)
            return kept.band;
    }
    return std::nullopt;
}

} // namespace varlo::lotview
