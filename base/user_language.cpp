#include "base/user_language.h"

#include <cstdlib>

namespace orindel {

Language LanguageOfLocale(std::string_view locale) {
  if (!locale.starts_with("ja")) {
    return Language::kEnglish;
  }
  const std::string_view rest = locale.substr(2);
  return rest.empty() || rest[0] == '_' || rest[0] == '.' || rest[0] == '@' ? Language::kJapanese
                                                                            : Language::kEnglish;
}

std::optional<Language> LanguageOfVariables() {
  // POSIX's order for the category of messages: LC_ALL overrides LC_MESSAGES, which overrides
  // LANG; an empty variable counts as unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return LanguageOfLocale(value);
    }
  }
  return std::nullopt;
}

}  // namespace orindel
