#pragma once

namespace pb::screen {

// Qt's own dialogs (colour, save file, their buttons) in the windows' language, Simplified Chinese, from
// Qt's translations (Debian's qt6-translations-l10n); installed once on the running application. Without
// them installed Qt's dialogs stay English.
void install_qt_translations();

}  // namespace pb::screen
