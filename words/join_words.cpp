/*
 * Builds the lines that tell of a failed join or a failed check of the pieces, each as a Phrase
 * with its English and Japanese side by side. JoinFailureLine chooses by the kind of failure and
 * leaves the kinds with several causes to helpers, which look at the error code as well. Where it
 * applies, a closing clause about the output is added with Then. For a check, PieceCheckLine tells
 * of a single piece and VerifyFailureLine sums up the whole result.
 */
#include "words/join_words.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "base/file_errors.h"
#include "base/os_error.h"
#include "base/path_text.h"
#include "engine/checksum_file.h"
#include "engine/errors.h"
#include "words/line_words.h"
#include "words/terminal_text.h"

namespace orindel::words {

namespace {

// What a join says of its output after a failure; a check of the pieces writes nothing anyway.
Phrase NothingWritten(PiecesCommand command) {
  // A check gets an empty phrase, not a different clause. Callers hand it to Then without testing
  // it, so they rely on Then taking an empty second part.
  return command == PiecesCommand::kJoin ? Say("nothing was written", "何も書き込んでいません")
                                         : Phrase();
}

// A script that cannot be read, in the words of what stands at its name.
Phrase ScriptUnreadable(const JoinError& error, const std::string& path) {
  // Comparing with std::errc compares conditions, so this matches whatever system code its
  // category maps to is_a_directory, not one number alone. The two cases named here already say
  // what is wrong, so they get no reason; other errors do.
  if (error.error == std::errc::is_a_directory) {
    return Say(path + " is a folder, not a join script",
               path + " はフォルダで、結合用のバッチファイルではありません");
  }
  if (error.error == EngineErrc::kNotARegularFile) {
    return Say(path + " is not a regular file, so it is no join script",
               path + " は通常のファイルではないため、結合用のバッチファイルではありません");
  }
  return WithReason(Say("cannot read the join script " + path,
                        "結合用のバッチファイル " + path + " を読み込めません"),
                    error.error);
}

Phrase PieceMissing(const JoinError& error, const std::string& path, const Phrase& nothing) {
  if (error.error == FileErrc::kIsALink) {
    return Say("the piece " + path +
                   " is a link; the join reads only files that are in the script's folder "
                   "themselves, and nothing was written",
               "分割ファイル " + path +
                   " はリンクです。結合ではバッチファイルのフォルダにあるファイルそのものだけを"
                   "読みます。" +
                   nothing.japanese);
  }
  // A folder and other things that are no regular file share one sentence here, while
  // ScriptUnreadable tells them apart. The sentence is the whole explanation, so no reason follows
  // it.
  if (error.error == std::errc::is_a_directory || error.error == EngineErrc::kNotARegularFile) {
    return Then(Say("the piece " + path + " is not a regular file",
                    "分割ファイル " + path + " は通常のファイルではありません"),
                nothing);
  }
  return Then(
      WithReason(Say("cannot open the piece " + path, "分割ファイル " + path + " を開けません"),
                 error.error),
      nothing);
}

// What is wrong with a piece that was there when the join began.
Phrase PieceFault(const JoinError& error, const std::string& path) {
  // JoinFailureLine sends four kinds of failure here and adds the clause about the output itself,
  // so these sentences must not mention it.
  switch (error.failure) {
    case JoinFailure::kPiecesDoNotFit:
      // Both sizes are shown so that the user can see the conflict: with size 700 and first_size
      // 500 the line reads "is 700 bytes and the first one 500".
      return Say("the piece " + path + " is " + std::to_string(error.size) +
                     " bytes and the first one " + std::to_string(error.first_size) +
                     ", which no single split gives",
                 "分割ファイル " + path + " は " + std::to_string(error.size) +
                     " バイトで、最初の分割ファイルは " + std::to_string(error.first_size) +
                     " バイトです。一度の分割ではこうなりません");
    case JoinFailure::kPieceShrunk:
      return Say("the piece " + path + " became shorter during the join",
                 "分割ファイル " + path + " が結合中に短くなりました");
    case JoinFailure::kPieceDamaged:
      return Say("the piece " + path +
                     " does not match its checksum: it was damaged on its way since the split",
                 "分割ファイル " + path +
                     " はチェックサムと一致しません。分割のあと、コピーや転送の途中で壊れて"
                     "います");
    // Of the kinds that JoinFailureLine sends here, kReadFailed is the one that ends in this case.
    // A kind added to its list without a case above would also be told as a piece that cannot be
    // read.
    default:
      return WithReason(
          Say("cannot read the piece " + path, "分割ファイル " + path + " を読み込めません"),
          error.error);
  }
}

// Checksums beside the script that the join cannot go by.
Phrase ChecksumsUnusable(const JoinError& error, const std::string& path) {
  // Tested before IsChecksumFault, so this code gets its own sentence whatever that function says
  // of it. Here the file belongs to other pieces, while the next branch is about how the file is
  // written.
  if (error.error == EngineErrc::kNotItsChecksums) {
    return Say(path + " holds no checksums of the pieces that the script lists",
               path + " には、バッチファイルが挙げる分割ファイルのチェックサムがありません");
  }
  if (IsChecksumFault(error.error)) {
    return Say(path + " is not the pieces' checksums as a split wrote them",
               path + " は、分割で書かれたままの分割ファイルのチェックサムではありません") +
           ": " + Reason(error.error) + AtLine(error.line);
  }
  if (error.error == FileErrc::kIsALink) {
    return Say("the checksums " + path + " are a link, which the join does not follow",
               "チェックサムのファイル " + path + " はリンクです。結合ではたどりません");
  }
  return WithReason(Say("cannot read the checksums " + path,
                        "チェックサムのファイル " + path + " を読み込めません"),
                    error.error);
}

}  // namespace

Phrase StoppedJoinLine(std::string_view stopped_by, PiecesCommand command) {
  return Then(StoppedBy(stopped_by), NothingWritten(command));
}

Phrase JoinFailureLine(const JoinError& error, PiecesCommand command) {
  // Quoted once for all the cases below, which put it into their sentences as it is.
  const std::string path = QuotedPath(error.path);
  const Phrase nothing = NothingWritten(command);
  switch (error.failure) {
    case JoinFailure::kScriptUnreadable:
      return ScriptUnreadable(error, path);
    case JoinFailure::kNotAJoinScript:
      return Say(path + " is not a join script that Orindel wrote",
                 path + " はこのプログラムが書いた結合用のバッチファイルではありません");
    case JoinFailure::kFolderUnusable:
      // Takes error.path rather than `path`, because FolderProblem does its own quoting and would
      // otherwise quote the name twice.
      return Then(FolderProblem(error.path, error.error), nothing);
    case JoinFailure::kTargetExists:
      return Say(path + " already exists; the join does not replace it",
                 path + " はすでにあります。結合ではこのファイルを置き換えません");
    case JoinFailure::kPieceMissing:
      // `nothing` is passed in rather than added here, since the sentence about a link places that
      // clause itself.
      return PieceMissing(error, path, nothing);
    // These share the closing clause, and PieceFault switches on the failure again to find the
    // words for each.
    case JoinFailure::kPiecesDoNotFit:
    case JoinFailure::kPieceShrunk:
    case JoinFailure::kPieceDamaged:
    case JoinFailure::kReadFailed:
      return Then(PieceFault(error, path), nothing);
    case JoinFailure::kWriteFailed:
      return Then(WithReason(Say("cannot write " + path, path + " に書き込めません"), error.error),
                  nothing);
    case JoinFailure::kChecksumsUnusable:
      return Then(ChecksumsUnusable(error, path), nothing);
    case JoinFailure::kNoChecksums:
      return Say("there are no checksums " + path +
                     " beside the script, so the pieces cannot be checked (split with "
                     "--checksums to write them)",
                 "バッチファイルの横にチェックサムのファイル " + path +
                     " がないため、分割ファイルを確かめられません (--checksums を付けて分割すると"
                     "書かれます)");
    case JoinFailure::kRebuiltDamaged:
      return Then(Say("the rebuilt file " + path +
                          " does not match the whole file's checksum, though each piece matches "
                          "its own: the checksums were changed since the split",
                      "元に戻したファイル " + path +
                          " は全体のチェックサムと一致しません。分割ファイルはそれぞれ一致している"
                          "ため、チェックサムのファイルが分割のあとで書き換えられています"),
                  nothing);
    // JoinError is not asked who stopped the join, so this line names no one. StoppedJoinLine is
    // the one that names the stop request.
    case JoinFailure::kCancelled:
      return Then(Say("stopped", "中止しました"), nothing);
  }
  // Reached by a value that has no case above. Leaving out a default lets a compiler that warns of
  // unhandled enumerators point to a new JoinFailure.
  return WithReason(Say("the join of " + path + " failed", path + " の結合に失敗しました"),
                    error.error);
}

Phrase PieceCheckLine(const PieceCheck& check) {
  // The file's name without its folder, the same in both languages; the states below append their
  // words to it.
  Phrase name = Same(TerminalText(Utf8FileName(check.path)));
  switch (check.state) {
    case PieceState::kGood:
      return name + Say(": good", ": 正常");
    case PieceState::kDamaged:
      // Damaged covers two causes: bytes that were read but do not match, and bytes that could not
      // be read. The second needs the reason from the system, the first explains itself.
      if (check.error == EngineErrc::kChecksumMismatch) {
        return name + Say(": damaged (does not match its checksum)",
                          ": 破損 (チェックサムと一致しません)");
      }
      return WithReason(name + Say(": damaged (cannot be read)", ": 破損 (読み込めません)"),
                        check.error);
    case PieceState::kMissing:
      // Missing also covers a piece that may be there but cannot be opened, for lack of access for
      // example. Only a file that is not found gets the bare word; the others carry their reason.
      if (CommonCondition(check.error) == std::errc::no_such_file_or_directory) {
        return name + Say(": missing", ": 見つかりません");
      }
      return WithReason(name + Say(": missing (cannot be opened)", ": 見つかりません (開けません)"),
                        check.error);
    case PieceState::kChanged:
      return name + Say(": changed while it was checked", ": 確認中に変更されました");
  }
  return name;
}

// Counts the states and picks the sentence from two totals. Of 12 pieces with 2 damaged, 1 missing
// and 1 changed, the English says "3/12 pieces are damaged or missing" and then "1/12 pieces
// changed while they were checked".
Phrase VerifyFailureLine(const VerifyResult& result) {
  const auto count = [&](auto which) {
    return std::count_if(result.pieces.begin(), result.pieces.end(),
                         [&](const PieceCheck& piece) { return which(piece.state); });
  };
  const auto bad = count([](PieceState state) {
    return state == PieceState::kDamaged || state == PieceState::kMissing;
  });
  // Kept apart from `bad` because the advice differs: a changed piece calls for another check,
  // while a damaged or missing one stops a join.
  const auto changed = count([](PieceState state) { return state == PieceState::kChanged; });
  const std::string checksums = QuotedPath(result.checksums);
  const std::string of = "/" + std::to_string(result.pieces.size());
  // Japanese counts the part within the whole, not as a fraction.
  const std::string of_pieces = std::to_string(result.pieces.size()) + " 個の分割ファイルのうち ";
  Phrase changed_text = changed == 0
                            ? Phrase()
                            : Say(std::to_string(changed) + of +
                                      " pieces changed while they were checked; check them again",
                                  of_pieces + std::to_string(changed) +
                                      " 個が確認中に変更されました。もう一度確かめてください");
  // With no piece at fault, the whole file's checksum is the remaining cause. That is inferred,
  // not tested, so the function must be called only for a check that failed.
  if (bad == 0 && changed == 0) {
    return Say(
        "every piece matches its checksum, but together they do not match the whole "
        "file's checksum in " +
            checksums + ": the checksums were changed since the split",
        "分割ファイルはそれぞれチェックサムと一致していますが、つなげたものは " + checksums +
            " の全体のチェックサムと一致しません。チェックサムのファイルが分割のあとで書き換え"
            "られています");
  }
  // `changed` cannot be zero here, as the branch above has returned in that case, so this text is
  // not empty.
  if (bad == 0) {
    return changed_text;
  }
  return Then(
      Say(std::to_string(bad) + of + " pieces are damaged or missing; a join would refuse them",
          of_pieces + std::to_string(bad) + " 個が壊れているか、見つかりません。結合はできません"),
      changed_text);
}

}  // namespace orindel::words
