#pragma once

// Acceptance bands kept by name, as a dye house keeps its norms per yarn type
// ("Cotton soft", 360 to 400 g/dm3): in the settings, written only when the
// user saves or deletes one, never while a band is being typed.

#ifndef Q_MOC_RUN
#include "lotview/LotReading.h"
#endif

#include <QString>

#include <optional>
#include <vector>

namespace varlo::lotview
{

struct NamedBand {
    QString name;
    Band band;
};

// Whether a band can be kept: at least one limit, the lower not above the
// upper, no limit below or at 0.
bool IsKeepable(const Band &band);

// The bands kept, by name in the order of the user's language; entries that
// do not make a keepable band are left out.
std::vector<NamedBand> ReadNamedBands();
// Keeps `band` under its name, in place of one of the same name. Returns an
// error message, or empty on success; a band that is not keepable, or a
// name that is empty, leaves what is kept as it was.
QString KeepNamedBand(const NamedBand &band);
// Forgets the band of that name; returns an error message, or empty.
QString ForgetNamedBand(const QString &name);
// The band of that name, if one is kept.
std::optional<Band> NamedBandOf(const QString &name);

} // namespace varlo::lotview
