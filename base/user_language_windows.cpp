/*
 * Asks Windows only when no locale variable chose; comparing the primary language alone leaves
 * regional variants out of account.
 */
#include <windows.h>

#include "base/user_language.h"

namespace orindel {

Language UserLanguage() {
  if (const std::optional<Language> chosen = LanguageOfVariables()) {
    return *chosen;
  }
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                      : Language::kEnglish;
}

}  // namespace orindel
