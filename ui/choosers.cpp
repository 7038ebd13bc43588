#include "ui/choosers.h"

namespace orindel::ui {

std::optional<std::string> ChooseSourceFile(toolkit::FileDialogs& dialogs,
                                            const std::string& initial_folder) {
  return dialogs.OpenFile({std::string(kOpenFileTitle), std::string(kOpenFileFilter),
                           std::string(kOpenFilePattern), initial_folder});
}

std::string BrowseForFolder(toolkit::FileDialogs& dialogs, const std::string& initial_folder) {
  return dialogs.ChooseFolder(kChooseFolderTitle, initial_folder).value_or("");
}

}  // namespace orindel::ui
