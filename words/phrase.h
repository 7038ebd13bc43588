#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/user_language.h"

// A text in both of the user's languages, built side by side: each sentence is written once, with
// its translation beside it, and the reader picks the language at the end (In).
namespace orindel::words {

struct Phrase {
  std::string english;
  std::string japanese;

  std::string In(Language language) const {
    return language == Language::kJapanese ? japanese : english;
  }
};

inline Phrase Say(std::string english, std::string japanese) {
  return {std::move(english), std::move(japanese)};
}

// Words that read the same in both: a path, a number.
inline Phrase Same(std::string_view text) {
  return {std::string(text), std::string(text)};
}

Phrase operator+(Phrase phrase, const Phrase& more);
Phrase operator+(Phrase phrase, std::string_view more);

// Two sentences of one message: after "; " in English, after "。" in Japanese. An empty second
// one leaves the first alone, in each language by itself.
Phrase Then(Phrase first, const Phrase& next);

// The reason after a colon: our own words where we have them (FailureReason), without a final
// full stop.
Phrase Reason(const std::error_code& error);

// `text` and its reason after a colon; `text` alone for no error.
Phrase WithReason(Phrase text, const std::error_code& error);

}  // namespace orindel::words
