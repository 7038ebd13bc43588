#pragma once

#include <system_error>

namespace orindel {

// Failures of the engine's own that the operating system has no code for.
enum class EngineErrc {
  kSourceShrunk = 1,   // the source ended before all of its planned bytes were read
  kCancelled,          // the caller asked the run to stop
  kNotAJoinScript,     // a script that Orindel did not write, or that was edited
  kNotARegularFile,    // a folder, a device or a pipe where a file's bytes are needed
  kSizeUnknown,        // a file whose length the kernel does not know (those of /proc and /sys)
  kSplitUnderWay,      // another run is splitting a file of the same name into the same folder
  kNotOurs,            // a file in the way that this program did not write, left alone
  kPiecesDoNotFit,     // pieces whose sizes no split could have given
  kOtherOwner,         // a file in the way that belongs to another user, left alone
  kOtherNames,         // a file in the way that has other names (hard links), left alone
  kSourceChanged,      // the source's size, time of change or identity changed during the run
  kFileCutShort,       // a file ended before the bytes that were written to it
  kChecksumMismatch,   // bytes that do not match the checksum kept for them
  kNotItsChecksums,    // a checksum file that is not the checksums of a script's pieces
  kTakenMeanwhile,     // a file just made that another run removed before it was locked: make it
                       // again
  kReplacedMeanwhile,  // another file took the name between the look at it and the open
  kTooLargeToRead,     // a file larger than its reader takes
  // What keeps a checksum file from being a split's as it wrote them (ChecksumFault):
  kChecksumsMarked,      // a byte order mark before the first line
  kChecksumsCutShort,    // it ends inside a line, or after a line's end where pieces' lines are due
  kChecksumsUnended,     // every line there, and the last without its end
  kChecksumsEmptyLine,   // an empty line
  kChecksumsOtherLine,   // a line that is no checksum: a comment, other text
  kChecksumsOtherFile,   // the checksum of a file that is neither the split's nor one of its pieces
  kChecksumsLineTwice,   // a second line of the same file
  kChecksumsOutOfOrder,  // a line out of the pieces' order, or the whole file's after them
  kChecksumsNoWholeLine,   // no line of the whole file's checksum
  kChecksumsPieceMissing,  // no line of a piece the script lists
};

const std::error_category& EngineCategory();
std::error_code make_error_code(EngineErrc e);

}  // namespace orindel

template <>
struct std::is_error_code_enum<orindel::EngineErrc> : std::true_type {};
