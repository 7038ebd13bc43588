/*
 * Takes the locale variables' choice, and English where they make none.
 */
#include "base/user_language.h"

namespace orindel {

Language UserLanguage() {
  return LanguageOfVariables().value_or(Language::kEnglish);
}

}  // namespace orindel
