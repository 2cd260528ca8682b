// Qt's own texts (standard buttons, context menus, file and print dialogs) in Brazilian
// Portuguese, from the translations Qt ships, and Brazilian number and date forms for Qt's views.
#pragma once

namespace objv::shell::qt {

// Installs the translations into the running application; false when Qt's Portuguese
// translation files are not installed (the texts then stay in English).
bool install_translations();

} // namespace objv::shell::qt
