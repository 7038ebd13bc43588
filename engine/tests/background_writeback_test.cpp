#include "engine/background_writeback.h"

#include <gtest/gtest.h>

#include "base/file_system.h"
#include "test_support/test_support.h"

namespace orindel {
namespace {

using testing::OpenNew;
using testing::TempDir;

// A split reports the piece whose writeback could not be started, by its place, however many
// starts were asked for around it; the files around it are started or dropped, never blamed.
TEST(BackgroundWritebackTest, TellsThePieceWhoseStartFailedAndNoneThatDidNot) {
  TempDir dir;
  const FileHandle piece = OpenNew(dir / "piece");
  ASSERT_TRUE(WriteAllAt(piece.get(), "bytes", 0).ok());
  {
    BackgroundWriteback writeback;
    for (std::size_t i = 0; i < 3; ++i) {
      writeback.Start(piece.get(), i);
      writeback.Start(piece.get(), i);  // asked again before its turn: started once
    }
    EXPECT_FALSE(writeback.Wait());
    EXPECT_FALSE(writeback.Failed());
  }
#ifndef _WIN32
  // Windows' "none" is also the process's own handle, which no flush takes for a file's.
  BackgroundWriteback writeback;
  writeback.Start(piece.get(), 0);
  writeback.Start(kNoHandle, 1);
  writeback.Start(piece.get(), 2);
  const auto failed = writeback.Wait();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->index, 1u);
  EXPECT_TRUE(failed->error);
#endif
}

}  // namespace
}  // namespace orindel
