#include "cli/usage.h"

#include "base/utf8.h"
#include "cli/commands.h"

namespace orindel::cli {

namespace {

// The program and the commands that the parse reached, in that order.
std::vector<const CLI::App*> ParsedApps(const CLI::App& app) {
  std::vector<const CLI::App*> apps = {&app};
  for (const CLI::App* command : app.get_subcommands()) {
    apps.push_back(command);
  }
  return apps;
}

bool IsFlag(const CLI::Option& option) {
  return option.get_expected_max() == 0 && !option.get_positional();
}

// A value given twice or more to an option that takes one; flags may be repeated.
UsageProblem RepeatedOrWithoutValue(const std::vector<const CLI::App*>& apps,
                                    const std::vector<std::string>& arguments) {
  for (const CLI::App* app : apps) {
    for (const CLI::Option* option : app->get_options()) {
      if (!IsFlag(*option) && option->count() > 1) {
        return {UsageFault::kRepeated, {option->get_name()}};
      }
    }
  }
  // The parse stops for a missing value only when the words run out: the option is the last.
  const std::string& last = arguments.back();
  const std::string typed = last.substr(0, last.find('='));
  for (const CLI::App* app : apps) {
    for (const CLI::Option* option : app->get_options()) {
      if (!option->get_positional() && option->check_name(typed)) {
        return {UsageFault::kNoValue, {option->get_name()}};
      }
    }
  }
  return {UsageFault::kNoValue, {typed}};
}

// The flag given a value that is no yes or no ("--checksums=maybe").
UsageProblem FlagWithValue(const std::vector<const CLI::App*>& apps) {
  for (const CLI::App* app : apps) {
    for (const CLI::Option* option : app->get_options()) {
      if (!IsFlag(*option) || option->count() == 0) {
        continue;
      }
      try {
        (void)option->as<bool>();
      } catch (const CLI::ConversionError&) {
        return {UsageFault::kFlagValue, {option->get_name(), option->results().back()}};
      }
    }
  }
  return {};
}

UsageProblem Missing(const std::vector<const CLI::App*>& apps) {
  if (apps.size() == 1) {
    return {UsageFault::kNoCommand, {}};
  }
  for (const CLI::Option* option : apps.back()->get_options()) {
    if (option->get_required() && option->count() == 0) {
      return {UsageFault::kRequired, {option->get_name()}};
    }
  }
  return {};
}

UsageProblem Excluded(const std::vector<const CLI::App*>& apps) {
  for (const CLI::App* app : apps) {
    for (const CLI::Option* option : app->get_options()) {
      if (option->count() == 0) {
        continue;
      }
      for (const CLI::Option* other : option->get_excludes()) {
        if (other->count() != 0) {
          return {UsageFault::kExcluded, {option->get_name(), other->get_name()}};
        }
      }
    }
  }
  return {};
}

// East Asian Wide and Fullwidth characters, as far as the program's texts and the names that
// users give files reach: Hangul Jamo, the CJK blocks with kana and kanji, Hangul syllables, the
// compatibility ideographs, the full-width forms and the supplementary ideographs.
bool IsWide(char32_t code) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
  };
  for (const Range& range : kWide) {
    if (code >= range.first && code <= range.last) {
      return true;
    }
  }
  return false;
}

// CLI11's help formatter, but padding to the column by display width: its own pads by bytes,
// which puts every Japanese row out of line.
class HelpWords : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* option, bool is_positional) const override {
    return Row(make_option_name(option, is_positional) + make_option_opts(option),
               make_option_desc(option));
  }

  std::string make_subcommand(const CLI::App* command) const override {
    return Row(command->get_display_name(true), command->get_description());
  }

 private:
  std::string Row(const std::string& name, const std::string& description) const {
    const std::size_t column = get_column_width();
    const std::string padding(column, ' ');
    std::string row = "  " + name;
    const std::size_t width = DisplayWidth(row);
    if (!description.empty()) {
      row += width >= column ? "\n" + padding : std::string(column - width, ' ');
      for (const char c : description) {
        row += c;
        if (c == '\n') {
          row += padding;
        }
      }
    }
    return row + "\n";
  }
};

}  // namespace

UsageProblem FindUsageProblem(const CLI::App& app, const CLI::ParseError& error,
                              const std::vector<std::string>& arguments,
                              const UsageProblem& rejected) {
  const std::vector<const CLI::App*> apps = ParsedApps(app);
  std::vector<std::string> unexpected;
  for (const CLI::App* each : apps) {
    for (const std::string& word : each->remaining()) {
      unexpected.push_back(word);
    }
  }
  if (!unexpected.empty()) {
    return {UsageFault::kUnexpected, unexpected};
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    return Missing(apps);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    return RepeatedOrWithoutValue(apps, arguments);
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
    return FlagWithValue(apps);
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
    return Excluded(apps);
  }
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
    return rejected;
  }
  return {};
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  while (!utf8.empty()) {
    const std::size_t length = Utf8CharacterLength(utf8);
    const std::size_t taken = length == 0 ? 1 : length;
    width += length != 0 && IsWide(Utf8CodePoint(utf8.substr(0, length))) ? 2 : 1;
    utf8.remove_prefix(taken);
  }
  return width;
}

std::shared_ptr<CLI::Formatter> HelpFormatter() {
  auto formatter = std::make_shared<HelpWords>();
  if (MessageLanguage() == Language::kJapanese) {
    for (const auto& [label, japanese] : words::JapaneseHelpLabels()) {
      formatter->label(std::string(label), std::string(japanese));
    }
  }
  return formatter;
}

}  // namespace orindel::cli
