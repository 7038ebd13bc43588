#include "engine/trailing_hasher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/file_system.h"
#include "base/path_text.h"
#include "engine/copier.h"
#include "engine/errors.h"
#include "test_support/test_support.h"

namespace orindel {
namespace {

namespace fs = std::filesystem;
using testing::OpenNew;
using testing::PatternBytes;
using testing::ReadFile;
using testing::TempDir;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

Sha256Digest DigestOf(std::string_view bytes) {
  return testing::Sha256Of(bytes);
}

// A file of `length` bytes that holds nothing but holes, open for reading and writing.
FileHandle SparseFile(const fs::path& path, std::int64_t length) {
  FileHandle file = OpenNew(path);
  EXPECT_TRUE(AllowHoles(file.get()).ok());
  EXPECT_TRUE(SetLength(file.get(), length).ok());
  return file;
}

// The bytes of a copy, written chunk by chunk on a thread of their own while the hasher follows:
// stretches of these lengths, each in a file of its own as a split writes its pieces, or one
// after the other in one file as a join writes them.
TEST(TrailingHasherTest, DigestsEveryStretchAndTheWholeAsTheCopyWritesThem) {
  // Empty stretches (a split of a short file), one of a byte, and one longer than the hasher's
  // buffer, whose reads then end in the middle of a chunk.
  const std::vector<std::int64_t> lengths = {0, 1, 5000, 2 * kMiB + 3, 0, 4096};
  struct Case {
    std::string label;
    bool one_file;
    std::size_t chunk;
    bool tells_each_chunk;  // or only that the stretch is whole, by beginning the next
  };
  const std::vector<Case> cases = {
      {"a file per stretch, small chunks", false, 1000, true},
      {"a file per stretch, large chunks", false, (std::size_t{1} << 20) + 7, true},
      {"one file, small chunks", true, 4096, true},
      {"one file, nothing told until the stretch is whole", true, 3000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::vector<std::string> stretches;
    std::string whole;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      stretches.push_back(
          PatternBytes(static_cast<std::size_t>(lengths[i]), static_cast<std::uint32_t>(i + 1)));
      whole += stretches.back();
    }
    std::vector<FileHandle> files;
    TrailingHasher hasher;
    std::thread writer([&] {
      std::int64_t position = 0;
      for (std::size_t i = 0; i < stretches.size(); ++i) {
        if (files.empty() || !c.one_file) {
          files.push_back(OpenNew(dir / ("piece" + std::to_string(i))));
          position = 0;
        }
        const NativeHandle file = files.back().get();
        const std::string& bytes = stretches[i];
        hasher.Begin(file, position, static_cast<std::int64_t>(bytes.size()));
        for (std::size_t done = 0; done < bytes.size();) {
          const std::size_t step = std::min(c.chunk, bytes.size() - done);
          ASSERT_TRUE(WriteAllAt(file, std::string_view(bytes).substr(done, step),
                                 position + static_cast<std::int64_t>(done))
                          .ok());
          done += step;
          if (c.tells_each_chunk) {
            hasher.Written(static_cast<std::int64_t>(done));
          }
        }
        position += static_cast<std::int64_t>(bytes.size());
      }
    });
    writer.join();
    const auto digests = hasher.Finish();
    ASSERT_TRUE(digests.ok()) << digests.error().message();
    ASSERT_EQ(digests->stretches.size(), stretches.size());
    for (std::size_t i = 0; i < stretches.size(); ++i) {
      EXPECT_EQ(DigestText(digests->stretches[i]), DigestText(DigestOf(stretches[i]))) << i;
    }
    EXPECT_EQ(DigestText(digests->whole), DigestText(DigestOf(whole)));
    EXPECT_EQ(hasher.Mismatch(), std::nullopt);
  }
}

// The copy tells a hole as written before the file reaches past it, and gives a piece that ends
// in one its length only at its very end: the hasher waits for the bytes and reads the holes as
// the zeros they are. Each source is copied in two halves, into files of their own (a split) and
// one after the other into one file (a join).
TEST(TrailingHasherTest, FollowsACopyOfASparseSource) {
  constexpr std::int64_t kLength = 4 * kMiB;
  struct Write {
    std::int64_t offset;
    std::size_t length;
  };
  struct Case {
    std::string label;
    std::vector<Write> data;
  };
  const std::vector<Case> cases = {
      {"a hole first", {{3 * kMiB + 5, static_cast<std::size_t>(kMiB - 5)}}},
      {"a hole in the middle", {{0, 100000}, {3 * kMiB, static_cast<std::size_t>(kMiB)}}},
      {"a hole last", {{0, static_cast<std::size_t>(kMiB) + 11}}},
      {"holes across both halves", {{kMiB, 4096}, {3 * kMiB - 7, 14}}},
      {"nothing but holes", {}},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : {std::size_t{65536}, kDefaultChunkSize}) {
      for (const bool one_file : {false, true}) {
        SCOPED_TRACE(c.label + (one_file ? ", into one file" : ", into two") + ", chunk " +
                     std::to_string(chunk));
        TempDir dir;
        {
          const FileHandle source = SparseFile(dir / "source", kLength);
          for (const Write& write : c.data) {
            ASSERT_TRUE(WriteAllAt(source.get(), PatternBytes(write.length), write.offset).ok());
          }
        }
        const std::string bytes = ReadFile(dir / "source");
        ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), kLength);
        auto opened = OpenForReading(dir / "source");
        ASSERT_TRUE(opened.ok());
        const FileHandle in = std::move(opened.value());
        std::vector<FileHandle> outs;
        outs.push_back(OpenNew(dir / "first"));
        if (!one_file) {
          outs.push_back(OpenNew(dir / "second"));
        }
        const std::int64_t half = kLength / 2;
        TrailingHasher hasher;
        RangeCopier copier({chunk});
        for (int i = 0; i < 2; ++i) {
          const NativeHandle out = outs[one_file ? 0 : static_cast<std::size_t>(i)].get();
          const std::int64_t at = one_file ? i * half : 0;
          hasher.Begin(out, at, half);
          ASSERT_TRUE(copier
                          .CopyTo(in.get(), i * half, half, out, at,
                                  [&](std::int64_t done) {
                                    hasher.Written(done);
                                    return true;
                                  })
                          .ok());
          hasher.Written(half);
        }
        const auto digests = hasher.Finish();
        ASSERT_TRUE(digests.ok()) << digests.error().message();
        ASSERT_EQ(digests->stretches.size(), 2u);
        const std::string_view view(bytes);
        EXPECT_EQ(DigestText(digests->stretches[0]), DigestText(DigestOf(view.substr(0, half))));
        EXPECT_EQ(DigestText(digests->stretches[1]), DigestText(DigestOf(view.substr(half))));
        EXPECT_EQ(DigestText(digests->whole), DigestText(DigestOf(bytes)));
      }
    }
  }
}

// Where the copy skips a hole it tells those bytes as written before the file reaches past them,
// and a piece that ends in a hole gets its length only at its end: the hasher, reaching the end
// of the file before the bytes told, waits for them. Each case pauses with the file short until
// both of the hasher's threads have read up to its end.
TEST(TrailingHasherTest, WaitsWhereTheFileEndsBeforeTheBytesToldAsWritten) {
  struct Case {
    std::string label;
    std::int64_t data_at;  // 1000 bytes of data, zeros elsewhere in 3000
    bool next_stretch;     // the stretch is told whole by the next one, or by Finish
  };
  const std::vector<Case> cases = {
      {"a hole before the data", 2000, false},
      {"a hole after the data", 0, false},
      {"a hole after the data, then the next stretch", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const FileHandle file = OpenNew(dir / "piece");
    std::string bytes(3000, '\0');
    const std::string data = PatternBytes(1000);
    bytes.replace(static_cast<std::size_t>(c.data_at), data.size(), data);
    TrailingHasher hasher;
    hasher.Begin(file.get(), 0, 3000);
    if (c.data_at > 0) {
      hasher.Written(c.data_at);  // the hole skipped, the file still empty
      hasher.WaitUntilStalled();
      ASSERT_TRUE(WriteAllAt(file.get(), data, c.data_at).ok());
      hasher.Written(3000);
    } else {
      ASSERT_TRUE(WriteAllAt(file.get(), data, 0).ok());
      hasher.Written(3000);  // the hole after it told, the file not yet that long
      hasher.WaitUntilStalled();
      ASSERT_TRUE(SetLength(file.get(), 3000).ok());
    }
    if (c.next_stretch) {
      ASSERT_TRUE(WriteAllAt(file.get(), "next", 3000).ok());
      hasher.Begin(file.get(), 3000, 4);
    }
    const auto digests = hasher.Finish();
    ASSERT_TRUE(digests.ok()) << digests.error().message();
    EXPECT_EQ(DigestText(digests->stretches.front()), DigestText(DigestOf(bytes)));
  }
}

// A join checks each piece as it writes it: the first stretch that is not what it should be is
// told by its place, and the whole hashing fails.
TEST(TrailingHasherTest, TellsTheFirstStretchThatDoesNotMatch) {
  const std::vector<std::string> stretches = {PatternBytes(3000, 1), PatternBytes(70000, 2),
                                              PatternBytes(1, 3)};
  struct Case {
    std::vector<std::size_t> wrong;  // the stretches given another digest than their own
    std::optional<std::size_t> mismatch;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt}, {{0}, 0}, {{1}, 1}, {{2}, 2}, {{1, 2}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mismatch ? "stretch " + std::to_string(*c.mismatch) : "none wrong");
    TempDir dir;
    const FileHandle file = OpenNew(dir / "joined");
    TrailingHasher hasher;
    std::int64_t position = 0;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
      const bool wrong = std::find(c.wrong.begin(), c.wrong.end(), i) != c.wrong.end();
      const std::string& bytes = stretches[i];
      hasher.Begin(file.get(), position, static_cast<std::int64_t>(bytes.size()),
                   DigestOf(wrong ? bytes + "x" : bytes));
      ASSERT_TRUE(WriteAllAt(file.get(), bytes, position).ok());
      hasher.Written(static_cast<std::int64_t>(bytes.size()));
      position += static_cast<std::int64_t>(bytes.size());
    }
    const auto digests = hasher.Finish();
    EXPECT_EQ(hasher.Mismatch(), c.mismatch);
    if (c.mismatch) {
      ASSERT_FALSE(digests.ok());
      EXPECT_EQ(digests.error(), EngineErrc::kChecksumMismatch);
    } else {
      ASSERT_TRUE(digests.ok()) << digests.error().message();
    }
  }
}

// A file that ends before the bytes told as written to it (cut by someone else) is no stretch
// whose digest can be given.
TEST(TrailingHasherTest, AFileShorterThanWhatWasWrittenFailsTheHashing) {
  for (const bool followed : {false, true}) {
    SCOPED_TRACE(followed ? "another stretch follows" : "the last stretch");
    TempDir dir;
    const FileHandle file = OpenNew(dir / "piece");
    TrailingHasher hasher;
    hasher.Begin(file.get(), 0, 10000);
    ASSERT_TRUE(WriteAllAt(file.get(), PatternBytes(6000), 0).ok());
    hasher.Written(10000);
    if (followed) {
      hasher.Begin(file.get(), 10000, 0);
    }
    const auto digests = hasher.Finish();
    ASSERT_FALSE(digests.ok());
    EXPECT_EQ(digests.error(), EngineErrc::kFileCutShort) << digests.error().message();
    EXPECT_EQ(hasher.Failed(), std::optional<std::size_t>(0));  // the short one is to blame
  }
}

// Stop ends the hashing wherever it is, waiting for bytes that will never come included, and
// the hashing is then cancelled. Reading the large stretch whole would take seconds.
TEST(TrailingHasherTest, StopEndsTheHashingWhereverItIs) {
  struct Case {
    std::string label;
    std::int64_t file_length;  // all holes
    std::int64_t stretch;      // 0: none begun
    std::int64_t written;
  };
  const std::vector<Case> cases = {
      {"nothing begun", 0, 0, 0},
      {"waiting for the copy's first bytes", 0, 1000, 0},
      {"waiting for a file to reach past a hole", 0, 1000, 500},
      {"in the middle of a large stretch", 1024 * kMiB, 1024 * kMiB, 1024 * kMiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const FileHandle file = SparseFile(dir / "piece", c.file_length);
    TrailingHasher hasher;
    if (c.stretch > 0) {
      hasher.Begin(file.get(), 0, c.stretch);
      hasher.Written(c.written);
    }
    hasher.Stop();
    const auto digests = hasher.Finish();
    ASSERT_FALSE(digests.ok());
    EXPECT_EQ(digests.error(), EngineErrc::kCancelled) << digests.error().message();
  }
}

// Finish asks now and then whether to go on while it waits, and stops the hashing when told not
// to: reading the stretch whole would take seconds.
TEST(TrailingHasherTest, FinishStopsWhenToldNotToGoOn) {
  TempDir dir;
  constexpr std::int64_t kLength = 1024 * kMiB;
  const FileHandle file = SparseFile(dir / "piece", kLength);
  TrailingHasher hasher;
  hasher.Begin(file.get(), 0, kLength);
  hasher.Written(kLength);
  int asked = 0;
  const auto digests = hasher.Finish([&] {
    ++asked;
    return false;
  });
  ASSERT_FALSE(digests.ok());
  EXPECT_EQ(digests.error(), EngineErrc::kCancelled) << digests.error().message();
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace orindel
