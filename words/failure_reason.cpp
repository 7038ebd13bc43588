/*
 * Turns an error code into a short reason in the user's language. FailureReason tries three
 * lookups in turn: a table for the engine's codes, a switch for the file errors and a switch for
 * the system's conditions. A lookup answers nullopt for a code it has no words for, which passes
 * the code on to the next one, and what none of them knows is left to ErrorText. The lookups carry
 * both languages together, and the choice between them is made once, at the end.
 */
#include "words/failure_reason.h"

#include <optional>
#include <string_view>

#include "base/file_errors.h"
#include "base/os_error.h"
#include "engine/errors.h"

namespace orindel::words {
namespace {

// Both members are views, so an entry has to point at text that lives as long as the program. The
// literals in this code do, which is why a Words can be copied and returned freely.
struct Words {
  std::string_view english;
  std::string_view japanese;
};

struct EngineEntry {
  EngineErrc code;
  Words words;
};

// Searched from the top, so the order matters only if a code stood twice, when the first entry
// would win. Nothing checks at compile time that a new EngineErrc gets an entry; without one its
// reason comes from the later steps of FailureReason.
constexpr EngineEntry kEngineWords[] = {
    {EngineErrc::kSourceShrunk,
     {"the source ended before all of its bytes were read",
      "読み込み中にファイルが短くなりました。"}},
    {EngineErrc::kCancelled, {"stopped on request", "中止しました。"}},
    {EngineErrc::kNotAJoinScript,
     {"not a join script that Orindel wrote",
      "このプログラムが書いた結合用のバッチファイルではありません。"}},
    {EngineErrc::kNotARegularFile, {"not a regular file", "通常のファイルではありません。"}},
    {EngineErrc::kSizeUnknown,
     {"its size is not known (a file of /proc or /sys, say)",
      "ファイルのサイズがわかりません (/proc や /sys のファイルなど)。"}},
    {EngineErrc::kSplitUnderWay,
     {"another split of the same name into the same folder is under way",
      "同じ名前のファイルの分割が、同じフォルダで実行中です。"}},
    {EngineErrc::kNotOurs,
     {"not a file that Orindel wrote", "このプログラムが作ったファイルではありません。"}},
    {EngineErrc::kPiecesDoNotFit,
     {"the pieces' sizes do not fit one split",
      "分割ファイルの大きさが、一度の分割で作られたものと合いません。"}},
    {EngineErrc::kOtherOwner, {"it belongs to another user", "ほかのユーザーのファイルです。"}},
    {EngineErrc::kOtherNames,
     {"it has other names (hard links) elsewhere",
      "ほかの名前 (ハードリンク) も持つファイルです。"}},
    {EngineErrc::kSourceChanged,
     {"the source changed while it was split", "分割中にファイルが変更されました。"}},
    {EngineErrc::kFileCutShort,
     {"the file ended before the bytes written to it",
      "書き込んだところまでにファイルが終わっています。"}},
    {EngineErrc::kChecksumMismatch,
     {"its bytes do not match their checksum", "内容がチェックサムと一致しません。"}},
    {EngineErrc::kNotItsChecksums,
     {"not the checksums of the pieces the script lists",
      "バッチファイルが挙げる分割ファイルのチェックサムではありません。"}},
    {EngineErrc::kTakenMeanwhile,
     {"another run removed the file before it was locked",
      "ロックする前に、ほかの実行がファイルを削除しました。"}},
    {EngineErrc::kReplacedMeanwhile,
     {"another file took its name meanwhile", "その間にほかのファイルが同じ名前になりました。"}},
    // The words of errc::file_too_large, which a reader's limit was told as.
    {EngineErrc::kTooLargeToRead, {"the file is too large", "ファイルが大きすぎます。"}},
    {EngineErrc::kChecksumsMarked,
     {"it begins with a byte order mark, which a split does not write",
      "先頭に、分割では書かないバイト順マーク (BOM) があります。"}},
    {EngineErrc::kChecksumsCutShort, {"it is cut short", "途中で切れています。"}},
    {EngineErrc::kChecksumsUnended,
     {"its last line has no line end", "最後の行に改行がありません。"}},
    {EngineErrc::kChecksumsEmptyLine, {"a line is empty", "空の行があります。"}},
    {EngineErrc::kChecksumsOtherLine,
     {"a line is no checksum (a comment or other text)",
      "チェックサムではない行 (コメントなど) があります。"}},
    {EngineErrc::kChecksumsOtherFile,
     {"a line is the checksum of a file that is neither the split's nor one of its pieces",
      "分割したファイルでも分割ファイルでもないファイルのチェックサムの行があります。"}},
    {EngineErrc::kChecksumsLineTwice,
     {"a file is named on two lines", "同じファイルの行が二つあります。"}},
    {EngineErrc::kChecksumsOutOfOrder,
     {"a line is out of the pieces' order", "行が分割ファイルの順に並んでいません。"}},
    {EngineErrc::kChecksumsNoWholeLine,
     {"the whole file's line (# DIGEST  NAME) is missing",
      "ファイル全体のチェックサムの行 (# DIGEST  NAME) がありません。"}},
    {EngineErrc::kChecksumsPieceMissing,
     {"the line of a piece that the script lists is missing",
      "バッチファイルが挙げる分割ファイルの行が欠けています。"}},
};

std::optional<Words> EngineWords(const std::error_code& error) {
  // Numbers are unique only within a category. Without this test a system code such as ENOENT, 2
  // on Linux, would take the words of whichever engine code has the value 2.
  if (error.category() != EngineCategory()) {
    return std::nullopt;
  }
  for (const EngineEntry& entry : kEngineWords) {
    if (static_cast<int>(entry.code) == error.value()) {
      return entry.words;
    }
  }
  return std::nullopt;
}

std::optional<Words> FileWords(const std::error_code& error) {
  if (error.category() != FileCategory()) {
    return std::nullopt;
  }
  // There is no default case, so a compiler that warns of unhandled enumerators can point out a
  // new FileErrc. A value outside the cases leaves the switch and gets nullopt.
  switch (static_cast<FileErrc>(error.value())) {
    case FileErrc::kIsALink:
      return std::nullopt;  // FailureReason gives the system's words for it
    case FileErrc::kHeldElsewhere:
      return Words{"another program is using it", "ほかのプログラムが使用中です。"};
    case FileErrc::kNotALink:
      return Words{"not a link", "リンクではありません。"};
    case FileErrc::kLockHeld:
      return Words{"another run holds it", "ほかの実行が使用中です。"};
    case FileErrc::kNotPrivate:
      return Words{"it is another user's, or open to other users",
                   "ほかのユーザーのものか、ほかのユーザーも使えるものです。"};
  }
  return std::nullopt;
}

std::optional<Words> SystemWords(const std::error_code& error) {
  // Asked of the error itself, before it is reduced to a condition, because std::errc has no value
  // for a used-up quota that the switch below could name.
  if (IsDiskQuotaExceeded(error)) {
    return Words{"the disk quota is used up", "ディスクの使用量が上限に達しました。"};
  }
  const std::error_condition condition = CommonCondition(error);
  // A condition of another category has a number that is no std::errc, and the cast below would
  // read an unrelated meaning into it.
  if (condition.category() != std::generic_category()) {
    return std::nullopt;
  }
  switch (static_cast<std::errc>(condition.value())) {
    case std::errc::no_such_file_or_directory:
      return Words{"no such file or folder", "ファイルまたはフォルダが見つかりません。"};
    // EACCES and EPERM are told alike: the two differ for the system, but the user is refused in
    // both cases.
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted:
      return Words{"access is denied", "アクセスが拒否されました。"};
    case std::errc::not_a_directory:
      return Words{"not a folder", "フォルダではありません。"};
    case std::errc::too_many_symbolic_link_levels:
      return Words{"a loop of links, or too many links in a row",
                   "リンクが循環しているか、リンクをたどる回数が多すぎます。"};
    case std::errc::filename_too_long:
      return Words{"the name is too long", "ファイル名が長すぎます。"};
    case std::errc::no_space_on_device:
      return Words{"the disk is full", "ディスクの空き容量が不足しています。"};
    case std::errc::read_only_file_system:
      return Words{"the drive is read-only", "読み取り専用のドライブです。"};
    case std::errc::io_error:
      // The headline already says that reading or writing failed; this says where.
      return Words{
          "the drive reported an I/O error (a damaged disk, a drive taken away)",
          "ドライブが入出力エラーを返しました (ディスクの傷み、取り外されたドライブなど)。"};
    case std::errc::is_a_directory:
      return Words{"a folder, not a file", "ファイルではなくフォルダです。"};
    case std::errc::file_exists:
      return Words{"a file of that name exists", "同じ名前のファイルがあります。"};
    case std::errc::device_or_resource_busy:
      return Words{"another program is using it", "ほかのプログラムが使用中です。"};
    case std::errc::file_too_large:
      return Words{"the file is too large", "ファイルが大きすぎます。"};
    case std::errc::too_many_files_open:
    case std::errc::too_many_files_open_in_system:
      return Words{"too many files are open", "開いているファイルが多すぎます。"};
    // The many other conditions get no words here, so FailureReason shows ErrorText for them.
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::string FailureReason(const std::error_code& error, Language language) {
  if (!error) {
    return {};
  }
  // A refused link reads in the system's words for EMLINK ("too many links"), the words that the
  // messages which show it are held to.
  if (error == FileErrc::kIsALink) {
    return ErrorText(std::make_error_code(std::errc::too_many_links));
  }
  // The two lookups tied to a category come before SystemWords, which goes by the condition
  // instead. An engine or file error with words of its own thus keeps them, whatever condition
  // CommonCondition finds for it. On Linux, ENOENT passes the first two with nullopt and becomes
  // "no such file or folder" in the third.
  std::optional<Words> words = EngineWords(error);
  if (!words) {
    words = FileWords(error);
  }
  if (!words) {
    words = SystemWords(error);
  }
  if (!words) {
    // `language` plays no part here, as ErrorText is given the error alone.
    return ErrorText(error);
  }
  return std::string(InLanguage(language, words->english, words->japanese));
}

}  // namespace orindel::words
