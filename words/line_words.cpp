/*
 * Builds small phrases that several messages share: a folder that cannot be used, a line number
 * and a stop request.
 */
#include "words/line_words.h"

#include <string>

#include "base/os_error.h"
#include "words/command_line_words.h"
#include "words/terminal_text.h"

namespace orindel::words {

Phrase FolderProblem(const std::filesystem::path& folder, const std::error_code& error) {
  const std::string path = QuotedPath(folder);
  // Neither says again in the reason what the message says.
  if (CommonCondition(error) == std::errc::not_a_directory) {
    return Say(path + " is not a folder", path + " はフォルダではありません");
  }
  if (CommonCondition(error) == std::errc::no_such_file_or_directory) {
    return Say("the folder " + path + " does not exist", "フォルダ " + path + " がありません");
  }
  return WithReason(Say("cannot open the folder " + path, "フォルダ " + path + " を開けません"),
                    error);
}

Phrase AtLine(std::size_t line) {
  // Lines count from 1, so 0 stands for no known line and gives an empty phrase that can be
  // appended untested.
  if (line == 0) {
    return {};
  }
  return Say(" (line " + std::to_string(line) + ")", " (" + std::to_string(line) + " 行目)");
}

Phrase StoppedBy(std::string_view stopped_by) {
  // English puts the name last and Japanese first, where StopRequestBefore settles the space after
  // it.
  return Say("stopped by " + std::string(stopped_by),
             StopRequestBefore(stopped_by, "で中止しました"));
}

}  // namespace orindel::words
