// Feeds arbitrary bytes to the join-script reader, which reads files that anybody may have edited,
// and to the checks that tell a script of this program's from a user's, and the same bytes to the
// checksum-file readers. None may crash or hang; a script read back is exactly what the writer
// writes for its name and count; whatever the writer writes reads back as its name and pieces; a
// checksum file read back writes as one that reads as the same checksums; a file that a re-split
// keeps as no split's checksums is one that a join of its pieces passes over.
//
// The input is a name, a NUL, and the bytes of a file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/checksum_file.h"
#include "engine/join_script.h"
#include "engine/part_plan.h"

namespace {

std::vector<std::string> PieceNames(std::string_view name, int count) {
  std::vector<std::string> names;
  for (int index = 1; index <= count; ++index) {
    names.push_back(orindel::PartFileName(name, index));
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orindel;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view name = input.substr(0, split);
  const std::string_view bytes = split == std::string_view::npos ? input : input.substr(split + 1);

  // What the reader accepts is a script the writer would write, to the byte.
  if (const auto contents = ParseJoinScript(bytes)) {
    const int count = static_cast<int>(contents->pieces.size());
    const auto written = JoinScriptBytes(contents->name, count);
    if (!written.ok() || written.value() != bytes || !IsJoinScriptOf(bytes, contents->name)) {
      std::abort();
    }
    for (int index = 1; index <= count; ++index) {
      if (contents->pieces[static_cast<std::size_t>(index - 1)] !=
          PartFileName(contents->name, index)) {
        std::abort();
      }
    }
  }

  // A script of this program's is always also the start of one.
  if (IsJoinScriptOf(bytes, name) && !IsJoinScriptDraftOf(bytes, name)) {
    std::abort();
  }

  // Whatever name the writer takes reads back as itself.
  const int count = kMinPartCount + static_cast<int>(size % (kMaxPartCount - kMinPartCount + 1));
  if (const auto script = JoinScriptBytes(name, count); script.ok()) {
    const auto contents = ParseJoinScript(script.value());
    if (!contents || contents->name != name ||
        contents->pieces.size() != static_cast<std::size_t>(count) ||
        !IsJoinScriptOf(script.value(), name)) {
      std::abort();
    }
  }

  // The checksums read from a file are those of the file the writer writes for them, which is as
  // long as the room check counts when they are a split's.
  if (const auto list = ParseChecksumFile(bytes)) {
    const std::string written = ChecksumFileBytes(*list);
    if (ParseChecksumFile(written) != list) {
      std::abort();
    }
    std::vector<std::string> pieces;
    for (const auto& piece : list->pieces) {
      pieces.push_back(piece.name);
    }
    const auto read = ChecksumsOfPieces(bytes, list->name, pieces);
    if (!read.ok() || read.value() != *list) {
      std::abort();
    }
    const int listed = static_cast<int>(pieces.size());
    if (IsValidPartCount(listed) && pieces == PieceNames(list->name, listed) &&
        ChecksumFileLength(list->name, listed) != written.size()) {
      std::abort();
    }
  }

  // Whatever a re-split leaves beside its pieces as no split's checksums, their join passes over;
  // and a fault is at a line the file has.
  const auto found = JudgeFoundChecksums(bytes, name);
  const auto of_pieces = ChecksumsOfPieces(bytes, name, PieceNames(name, count));
  if (found.ok() && found.value() == FoundChecksums::kNoSplits &&
      (of_pieces.ok() || of_pieces.error().problem != EngineErrc::kNotItsChecksums)) {
    std::abort();
  }
  const std::size_t lines =
      static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  if ((!found.ok() && found.error().line > lines) ||
      (!of_pieces.ok() && of_pieces.error().line > lines)) {
    std::abort();
  }
  return 0;
}
