#pragma once

// "Export view": the rows as the table shows them (narrowed and sorted), with
// their row numbers, density and status, as CSV in the user's number format;
// unlike "Export CSV", which writes the whole lot exactly as varlo-density
// does.

#include <QString>

namespace varlo::lotview
{

class LotModel;

// Writes the rows `model` shows to `path`, replacing it only once all is
// written; returns an error message, empty when it succeeded.
QString WriteViewCsv(const LotModel &model, const QString &path);

} // namespace varlo::lotview
