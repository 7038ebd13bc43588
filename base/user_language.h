#pragma once

#include <optional>
#include <string_view>

// The language the user reads the program's own texts in.
namespace orindel {

enum class Language { kEnglish, kJapanese };

// The user's language for messages: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, in that order (LanguageOfVariables); where none is, English on Linux and the user's
// interface language (GetUserDefaultUILanguage) on Windows. Windows itself sets none of the
// three; a user who does, in a shell of a POSIX layer say, is taken at their word, as gettext's
// programs take them on Windows.
Language UserLanguage();

// The language the locale variables choose, in POSIX's order; nothing when none is set.
std::optional<Language> LanguageOfVariables();

// The language a POSIX locale name gives ("ja_JP.UTF-8", "ja", "C"): Japanese for "ja" and "ja_*"
// with any code set or modifier, English otherwise.
Language LanguageOfLocale(std::string_view locale);

// Picks the text in `language` from the two.
inline std::string_view InLanguage(Language language, std::string_view english,
                                   std::string_view japanese) {
  return language == Language::kJapanese ? japanese : english;
}

}  // namespace orindel
