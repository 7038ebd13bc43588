#include "ui/choosers.h"

#include "words/window_words.h"

namespace orindel::ui {

std::optional<std::string> ChooseSourceFile(toolkit::FileDialogs& dialogs,
                                            const std::string& initial_folder) {
  return dialogs.OpenFile({std::string(words::kOpenFileTitle), std::string(words::kOpenFileFilter),
                           std::string(kOpenFilePattern), initial_folder});
}

std::string BrowseForFolder(toolkit::FileDialogs& dialogs, const std::string& initial_folder) {
  return dialogs.ChooseFolder(words::kChooseFolderTitle, initial_folder).value_or("");
}

}  // namespace orindel::ui
