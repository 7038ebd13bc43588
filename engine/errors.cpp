/*
 * Makes EngineErrc usable as a std::error_code. make_error_code pairs an enumerator's number with
 * the one category object that EngineCategory hands out, and std::error_code::message() passes
 * that number back to the category for its text. The category holds no state, so the number alone
 * ties a failure to its wording.
 */
#include "engine/errors.h"

#include <string>

namespace orindel {

namespace {

class EngineCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "orindel"; }
  // Takes any int, since an error_code can be built from a number that no enumerator has. With no
  // default in the switch, a compiler that warns of unhandled enumerators can point to a new one
  // without a text.
  std::string message(int value) const override {
    switch (static_cast<EngineErrc>(value)) {
      case EngineErrc::kSourceShrunk:
        return "the source ended before all of its bytes were read";
      case EngineErrc::kCancelled:
        return "stopped on request";
      case EngineErrc::kNotAJoinScript:
        return "not a join script that Orindel wrote";
      case EngineErrc::kNotARegularFile:
        return "not a regular file";
      case EngineErrc::kSizeUnknown:
        return "its size is not known (a file of /proc or /sys, say)";
      case EngineErrc::kSplitUnderWay:
        return "another split of the same name into the same folder is under way";
      case EngineErrc::kNotOurs:
        return "not a file that Orindel wrote";
      case EngineErrc::kPiecesDoNotFit:
        return "the pieces' sizes do not fit one split";
      case EngineErrc::kOtherOwner:
        return "it belongs to another user";
      case EngineErrc::kOtherNames:
        return "it has other names (hard links) elsewhere";
      case EngineErrc::kSourceChanged:
        return "the source changed while it was split";
      case EngineErrc::kFileCutShort:
        return "the file ended before the bytes written to it";
      case EngineErrc::kChecksumMismatch:
        return "its bytes do not match their checksum";
      case EngineErrc::kNotItsChecksums:
        return "not the checksums of the pieces the script lists";
      case EngineErrc::kTakenMeanwhile:
        return "another run removed the file before it was locked";
      case EngineErrc::kReplacedMeanwhile:
        return "another file took its name meanwhile";
      case EngineErrc::kTooLargeToRead:
        return "the file is too large";
      case EngineErrc::kChecksumsMarked:
        return "it begins with a byte order mark, which a split does not write";
      case EngineErrc::kChecksumsCutShort:
        return "it is cut short";
      case EngineErrc::kChecksumsUnended:
        return "its last line has no line end";
      case EngineErrc::kChecksumsEmptyLine:
        return "a line is empty";
      case EngineErrc::kChecksumsOtherLine:
        return "a line is no checksum (a comment or other text)";
      case EngineErrc::kChecksumsOtherFile:
        return "a line is the checksum of a file that is neither the split's nor one of its pieces";
      case EngineErrc::kChecksumsLineTwice:
        return "a file is named on two lines";
      case EngineErrc::kChecksumsOutOfOrder:
        return "a line is out of the pieces' order";
      case EngineErrc::kChecksumsNoWholeLine:
        return "the whole file's line (# DIGEST  NAME) is missing";
      case EngineErrc::kChecksumsPieceMissing:
        return "the line of a piece that the script lists is missing";
    }
    // Reached for numbers outside the enum, such as 0: the enumerators count from 1.
    return "unknown error";
  }
};

}  // namespace

const std::error_category& EngineCategory() {
  // Built once, on the first call, even if threads race to it. Categories compare by address, so a
  // second instance would make codes of the same number unequal.
  static const EngineCategoryImpl category;
  return category;
}

std::error_code make_error_code(EngineErrc e) {
  // kCancelled, for one, becomes the value 2 in this category. A value of 0 would test as success,
  // so no enumerator may have it.
  return {static_cast<int>(e), EngineCategory()};
}

}  // namespace orindel
