#include "settings/folders.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "base/file_system.h"

namespace orindel::settings {

std::string WithTrailingSeparator(std::string path) {
  while (!path.empty() && path.back() == ' ') {
    path.pop_back();
  }
  if (path.empty() || path.back() != kSeparator) {
    path += kSeparator;
  }
  return path;
}

bool FolderExists(std::string path) {
  // Listing it is the test: a folder that exists but may not be listed is no use as a start
  // folder for the choosers. What the listing finds is shared with the thread that lists, which
  // may outlive this call.
  struct Answer {
    std::mutex mutex;
    std::condition_variable given;
    std::optional<bool> listed;
  };
  const auto answer = std::make_shared<Answer>();
  try {
    std::thread([answer, folder = PathFromUtf8(WithTrailingSeparator(std::move(path)))] {
      const bool listed = CanListFolder(folder);
      {
        const std::lock_guard lock(answer->mutex);
        answer->listed = listed;
      }
      answer->given.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;  // no thread to ask with: the folder counts as one that has not answered
  }
  std::unique_lock lock(answer->mutex);
  answer->given.wait_for(lock, kFolderAnswerTime, [&] { return answer->listed.has_value(); });
  return answer->listed.value_or(false);
}

std::string FolderOfPath(std::string path) {
  const auto last = path.rfind(kSeparator);
  if (last == std::string::npos) {
    return {};
  }
  path.resize(last + 1);
  if (path.size() > PathRootLength(path)) {
    path.pop_back();
  }
  return path;
}

}  // namespace orindel::settings
