// Qt's own texts (the standard buttons, the file and folder dialogs, the
// context menus of text boxes) in Japanese, like every text of the
// program, whatever the system's language.
#pragma once

#include <QString>

namespace ros {

// The folder Qt's translation catalogues are read from.
QString QtTranslationsFolder();

// Loads Qt's Japanese catalogue from the folder (the one above when
// empty) and installs it into the running application; a second call
// does nothing. False when the catalogue cannot be read (the translations
// package is missing): Qt's texts then stay English. It runs before the
// logs are the program's own, so it writes none.
bool InstallQtTranslations(const QString& folder = QString());
// Takes the catalogue out again (tests).
void RemoveQtTranslations();

}  // namespace ros
