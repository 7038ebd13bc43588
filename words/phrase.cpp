/*
 * Builds messages in English and Japanese side by side: joining works on both halves alike, and an
 * error's reason is looked up once per language.
 */
#include "words/phrase.h"

#include "base/os_error.h"
#include "words/failure_reason.h"

namespace orindel::words {

Phrase operator+(Phrase phrase, const Phrase& more) {
  phrase.english += more.english;
  phrase.japanese += more.japanese;
  return phrase;
}

Phrase operator+(Phrase phrase, std::string_view more) {
  phrase.english += more;
  phrase.japanese += more;
  return phrase;
}

Phrase Then(Phrase first, const Phrase& next) {
  if (!next.english.empty()) {
    first.english += "; " + next.english;
  }
  if (!next.japanese.empty()) {
    first.japanese += "。" + next.japanese;
  }
  return first;
}

Phrase Reason(const std::error_code& error) {
  return {TrimmedErrorText(FailureReason(error, Language::kEnglish)),
          TrimmedErrorText(FailureReason(error, Language::kJapanese))};
}

Phrase WithReason(Phrase text, const std::error_code& error) {
  if (!error) {
    return text;
  }
  // The plain ": " goes into both halves, so Japanese lines carry the same ASCII colon and blank
  // as English ones.
  return std::move(text) + ": " + Reason(error);
}

}  // namespace orindel::words
