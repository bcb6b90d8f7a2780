/*
 * Splits the filter at its commas and turns each pair of parts into one Qt name filter.
 */
#include "runtime/screen/file_filter.h"

namespace pb::screen {

QStringList name_filters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(u',');
  QStringList out;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : description;
    // Qt separates patterns by spaces: "*.xls; *.xlsx" becomes "*.xls *.xlsx".
    patterns.replace(u';', u' ');
    patterns = patterns.simplified();
    // A description whose pattern is blank, as in "Text,,", gets no entry.
    if (patterns.isEmpty()) continue;
    out << (description.isEmpty() ? patterns : description) + QStringLiteral(" (") + patterns + u')';
  }
  if (out.isEmpty()) out << QStringLiteral("* (*)");
  return out;
}

}  // namespace pb::screen
