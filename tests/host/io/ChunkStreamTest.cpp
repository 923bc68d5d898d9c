// Chunk streams: the byte layout, round trips of nested chunks and typed
// values, and the reader's answers to broken input.
#include "host/objects/ChunkRoundTrip.h"
#include "io/ChunkReader.h"
#include "io/ChunkWriter.h"
#include "io/ISave.h"
#include "io/LentChunks.h"
#include "io/NameChunk.h"
#include "io/SceneLoad.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

std::string Narrow(const std::wstring& w) { return WStr(w).ToUTF8(); }

// Reads every chunk of the stream recursively, every leaf to its end; answers
// the first non-OK result.
IOResult WalkAll(ChunkReader& r) {
  for (;;) {
    IOResult res = r.OpenChunk();
    if (res == IO_END) return IO_OK;
    if (res != IO_OK) return res;
    if (r.CurChunkHoldsChunks()) {
      if ((res = WalkAll(r)) != IO_OK) return res;
    } else {
      std::vector<BYTE> buf(r.Remaining());
      std::size_t nb = 0;
      if ((res = r.Read(buf.data(), buf.size(), &nb)) != IO_OK) return res;
    }
    if ((res = r.CloseChunk()) != IO_OK) return res;
  }
}

void WriteSample(ChunkWriter& w) {
  w.BeginChunk(0x10);
  w.BeginChunk(0x11);
  w.PutI32(-5);
  w.PutFloat(1.5f);
  w.PutU8(0xAB);
  w.PutU16(0xBEEF);
  w.EndChunk();
  w.BeginChunk(0x12);
  w.PutWString(L"n\u00e9\U0001F600");
  w.EndChunk();
  w.BeginChunk(0x13);
  w.BeginChunk(0x14);
  w.PutCString("abc");
  w.EndChunk();
  w.EndChunk();
  w.EndChunk();
  w.BeginChunk(0x20);
  w.EndChunk();
}

std::vector<BYTE> SampleStream() {
  ChunkWriter w;
  WriteSample(w);
  EXPECT_FALSE(w.Failed()) << Narrow(w.Error());
  return w.Bytes();
}

// A sink that keeps the stream in memory and counts the headers patched in it.
struct MemorySink : ChunkSink {
  void Append(std::span<const BYTE> bytes) override { stream.insert(stream.end(), bytes.begin(), bytes.end()); }
  void Patch(std::size_t offset, std::span<const BYTE> bytes) override {
    ASSERT_LE(offset + bytes.size(), stream.size()) << "a patch of bytes not appended yet";
    std::copy(bytes.begin(), bytes.end(), stream.begin() + static_cast<std::ptrdiff_t>(offset));
    ++patches;
  }
  std::vector<BYTE> stream;
  int patches = 0;
};

} // namespace

TEST(ChunkStream, LayoutIsIdThenLengthWordWithContainerBit) {
  ChunkWriter w;
  w.BeginChunk(0x1234);
  w.BeginChunk(0x0002);
  w.PutU16(0xBEEF);
  w.EndChunk();
  w.EndChunk();
  const std::vector<BYTE> expected = {0x34, 0x12, 0x08, 0x00, 0x00, 0x80,  // container, 8 bytes
                                      0x02, 0x00, 0x02, 0x00, 0x00, 0x00,  // leaf, 2 bytes
                                      0xEF, 0xBE};
  EXPECT_EQ(w.Bytes(), expected);
}

TEST(ChunkStream, NestedChunksAndTypedValuesRoundTrip) {
  const std::vector<BYTE> bytes = SampleStream();
  ChunkReader r(bytes);
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkID(), 0x10);
  EXPECT_TRUE(r.CurChunkHoldsChunks());

  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkID(), 0x11);
  EXPECT_EQ(r.CurChunkLength(), 11u);
  LONG i = 0;
  float f = 0;
  BYTE b = 0;
  USHORT u = 0;
  EXPECT_EQ(r.GetI32(i), IO_OK);
  EXPECT_EQ(r.GetFloat(f), IO_OK);
  EXPECT_EQ(r.GetU8(b), IO_OK);
  EXPECT_EQ(r.GetU16(u), IO_OK);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(u, 0xBEEF);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_EQ(r.OpenChunk(), IO_END) << "a data chunk has no sub-chunks";
  EXPECT_EQ(r.CloseChunk(), IO_OK);

  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkLength(), 16u) << "UTF-32 units and a null";
  wchar_t* ws = nullptr;
  ASSERT_EQ(r.ReadWStringChunk(&ws), IO_OK);
  EXPECT_STREQ(ws, L"n\u00e9\U0001F600");
  EXPECT_EQ(r.CloseChunk(), IO_OK);

  // 0x13 is closed without being read: its sub-chunk is skipped.
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkID(), 0x13);
  EXPECT_EQ(r.CloseChunk(), IO_OK);
  EXPECT_EQ(r.OpenChunk(), IO_END);
  EXPECT_EQ(r.CloseChunk(), IO_OK);

  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.CurChunkID(), 0x20);
  EXPECT_EQ(r.CurChunkLength(), 0u);
  EXPECT_FALSE(r.CurChunkHoldsChunks());
  EXPECT_EQ(r.CloseChunk(), IO_OK);
  EXPECT_EQ(r.OpenChunk(), IO_END);
  EXPECT_FALSE(r.Failed());
  // The string handed out stays valid after its chunk is closed.
  EXPECT_STREQ(ws, L"n\u00e9\U0001F600");
}

// Short raw copies take fixed-size paths in the writer and the reader that
// overlap two copies: every length comes back byte for byte, and a read
// writes nothing past what it was asked for.
TEST(ChunkStream, RawBytesOfEveryShortLengthRoundTrip) {
  constexpr std::size_t kLongest = 40;
  std::vector<BYTE> data(kLongest);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(37 * i + 1);
  ChunkWriter w;
  w.BeginChunk(0x10);
  for (std::size_t n = 0; n <= kLongest; ++n) {
    w.BeginChunk(static_cast<USHORT>(n));
    ASSERT_EQ(w.Write(data.data(), n), IO_OK);
    w.EndChunk();
  }
  w.EndChunk();
  ASSERT_FALSE(w.Failed()) << Narrow(w.Error());
  const std::vector<BYTE> bytes = w.Bytes();

  ChunkReader r(bytes);
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  for (std::size_t n = 0; n <= kLongest; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    ASSERT_EQ(r.CurChunkLength(), n);
    std::vector<BYTE> got(n + 8, 0xEE);
    std::size_t nb = 0;
    ASSERT_EQ(r.Read(got.data(), n, &nb), IO_OK);
    EXPECT_EQ(nb, n);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n), got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(n), got.end(), [](BYTE b) { return b == 0xEE; }));
    EXPECT_EQ(r.Remaining(), 0u);
    ASSERT_EQ(r.CloseChunk(), IO_OK);
  }
  EXPECT_FALSE(r.Failed());
}

TEST(ChunkStream, KeptStringsStayValidWhileTheReaderLives) {
  // Many kept strings, wide and narrow, of many lengths and a few long ones:
  // none moves when more are read.
  constexpr int kStrings = 200;
  auto wideText = [](int i) { return std::to_wstring(i) + std::wstring(i % 70 == 69 ? 3000 : i % 40, L'w'); };
  auto narrowText = [](int i) { return std::to_string(i) + std::string(i % 70 == 69 ? 3000 : i % 40, 'n'); };
  ChunkWriter w;
  for (int i = 0; i < kStrings; ++i) {
    w.BeginChunk(0x30);
    w.PutWString(wideText(i));
    w.EndChunk();
    w.BeginChunk(0x31);
    w.PutCString(narrowText(i));
    w.EndChunk();
  }
  ChunkReader r(w.Bytes());
  std::vector<wchar_t*> wide(kStrings);
  std::vector<char*> narrow(kStrings);
  for (int i = 0; i < kStrings; ++i) {
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    ASSERT_EQ(r.ReadWStringChunk(&wide[static_cast<std::size_t>(i)]), IO_OK);
    ASSERT_EQ(r.CloseChunk(), IO_OK);
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    ASSERT_EQ(r.ReadCStringChunk(&narrow[static_cast<std::size_t>(i)]), IO_OK);
    ASSERT_EQ(r.CloseChunk(), IO_OK);
  }
  for (int i = 0; i < kStrings; ++i) {
    EXPECT_EQ(std::wstring(wide[static_cast<std::size_t>(i)]), wideText(i));
    EXPECT_EQ(std::string(narrow[static_cast<std::size_t>(i)]), narrowText(i));
  }
}

TEST(ChunkStream, ShortReadIsAnErrorNamingChunkAndOffset) {
  ChunkWriter w;
  w.BeginChunk(0x2A);
  w.PutU16(7);
  w.EndChunk();
  ChunkReader r(w.Bytes());
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  BYTE buf[52] = {};
  std::size_t nb = 99;
  EXPECT_EQ(r.Read(buf, sizeof buf, &nb), IO_ERROR);
  EXPECT_EQ(nb, 2u);
  EXPECT_EQ(buf[0], 7);
  EXPECT_THAT(Narrow(r.Error()), HasSubstr("short read: 52 bytes wanted, 2 left"));
  EXPECT_THAT(Narrow(r.Error()), HasSubstr("chunk 0x002A"));
  EXPECT_THAT(Narrow(r.Error()), HasSubstr("at offset 6"));
}

TEST(ChunkStream, ChunkLongerThanItsParentIsAnError) {
  ChunkWriter w;
  w.BeginChunk(0x1);
  w.BeginChunk(0x2);
  w.PutU32(1);
  w.EndChunk();
  w.EndChunk();
  std::vector<BYTE> bytes = w.Bytes();
  bytes[8] = 0x40;  // the inner length now runs past the outer chunk's end
  ChunkReader r(bytes);
  ASSERT_EQ(r.OpenChunk(), IO_OK);
  EXPECT_EQ(r.OpenChunk(), IO_ERROR);
  EXPECT_THAT(Narrow(r.Error()), HasSubstr("chunk 0x0002 says it holds 64 bytes, but its parent chunk has only 4"));
  EXPECT_THAT(Narrow(r.Error()), HasSubstr("in chunk 0x0001"));
}

TEST(ChunkStream, BadStringsAreErrors) {
  struct Case {
    std::vector<BYTE> content;
    const char* what;
  };
  const Case cases[] = {
      {{0x00, 0xD8, 0x00, 0x00, 0, 0, 0, 0}, "invalid character 0x0000D800"},
      {{0x41, 0x00, 0x00, 0x00, 0xFF, 0xDF, 0x00, 0x00, 0, 0, 0, 0}, "invalid character 0x0000DFFF"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, "invalid character 0xFFFFFFFF"},
      {{0x00, 0x00, 0x11, 0x00, 0, 0, 0, 0}, "invalid character 0x00110000"},
      {{0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, "partial character (2 stray bytes)"},
  };
  for (const Case& c : cases) {
    ChunkWriter w;
    w.BeginChunk(0x5);
    w.Write(c.content.data(), c.content.size());
    w.EndChunk();
    ChunkReader r(w.Bytes());
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    wchar_t* s = nullptr;
    EXPECT_EQ(r.ReadWStringChunk(&s), IO_ERROR) << c.what;
    EXPECT_THAT(Narrow(r.Error()), HasSubstr(c.what));
  }
}

// A name taken from lent chunks is the text the stream's read gives; where
// that read fails, nothing is taken, and the read that follows reports it.
TEST(ChunkStream, ALentNameIsTheStringTheStreamReads) {
  const std::vector<BYTE> cases[] = {
      {},
      {0, 0, 0, 0},
      {0x41, 0, 0, 0, 0, 0, 0, 0},
      {0x41, 0, 0, 0, 0x42, 0, 0, 0},                   // no null character: the chunk's end ends it
      {0x41, 0, 0, 0, 0, 0, 0, 0, 0x43, 0, 0, 0, 0x44}, // what follows the null is not read
      {0x41, 0, 0, 0, 0x00, 0xE0, 0, 0, 0xFF, 0xFF, 0x10, 0, 0, 0, 0, 0},
      {0x41, 0x00, 0x00, 0x00, 0x42, 0x00},
      {0x00, 0xD8, 0x00, 0x00, 0, 0, 0, 0},
      {0x41, 0x00, 0x00, 0x00, 0xFF, 0xDF, 0x00, 0x00, 0, 0, 0, 0},
      {0x00, 0x00, 0x11, 0x00, 0, 0, 0, 0},
  };
  std::vector<BYTE> longName;
  for (int k = 0; k < 40; ++k) longName.insert(longName.end(), {static_cast<BYTE>(0x61 + k % 26), 0x01, 0, 0});
  std::vector<std::vector<BYTE>> all(std::begin(cases), std::end(cases));
  all.push_back(longName);
  for (const std::vector<BYTE>& content : all) {
    ChunkWriter w;
    w.BeginChunk(0x5);
    w.Write(content.data(), content.size());
    w.EndChunk();
    const std::vector<BYTE> bytes = w.Bytes();
    ChunkReader r(bytes);
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    wchar_t* read = nullptr;
    const bool readable = r.ReadWStringChunk(&read) == IO_OK;

    std::vector<std::function<void()>> postLoad;
    SceneLoad load(bytes, 0, L"test.kvs", postLoad);
    MSTR name(L"before");
    bool taken = false;
    {
      LentChunks chunks(&load);
      EXPECT_FALSE(TakeLentName(chunks, 0x6, name)) << "another chunk's id";
      taken = TakeLentName(chunks, 0x5, name);
    }
    EXPECT_EQ(taken, readable) << content.size() << " bytes";
    if (taken) {
      EXPECT_EQ(std::wstring(name.data()), std::wstring(read));
      EXPECT_EQ(load.OpenChunk(), IO_END) << "the chunk was read past";
    } else {
      EXPECT_EQ(std::wstring(name.data()), L"before");
      ASSERT_EQ(load.OpenChunk(), IO_OK) << "the chunk is left to the open";
      EXPECT_EQ(load.ReadWStringChunk(&read), IO_ERROR);
    }
  }
}

TEST(ChunkStream, ASpilledStreamIsTheStreamKeptInMemory) {
  // Whatever the window, the sink ends up with the same bytes, the headers
  // of chunks spilled while open patched in place.
  const std::vector<BYTE> whole = SampleStream();
  for (std::size_t window : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{6}, std::size_t{13},
                             whole.size() - 1, whole.size() + 1}) {
    MemorySink sink;
    ChunkWriter w(sink, window);
    WriteSample(w);
    w.Flush();
    EXPECT_FALSE(w.Failed()) << Narrow(w.Error());
    EXPECT_TRUE(w.Bytes().empty()) << "window " << window;
    EXPECT_EQ(sink.stream, whole) << "window " << window;
    if (window < 6) {
      EXPECT_GT(sink.patches, 0) << "window " << window;
    }
  }
}

// A chunk written in one step is the chunk opened, written and closed, at
// every length around the writer's short-value limit, nested deeper than its
// first list of open chunks, spilled through any window, and with the
// in-memory stream read half-way (which trims the writer's buffer).
TEST(ChunkStream, AOneStepChunkIsTheChunkOpenedWrittenAndClosed) {
  constexpr std::size_t kLongest = 40;
  constexpr int kDepth = 20;
  std::vector<BYTE> data(kLongest);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(11 * i + 3);
  const auto write = [&](ChunkWriter& w, bool oneStep, bool readHalfWay) {
    for (int d = 0; d < kDepth; ++d) w.BeginChunk(static_cast<USHORT>(0x100 + d));
    for (std::size_t n = 0; n <= kLongest; ++n) {
      if (readHalfWay && n == kLongest / 2) {
        EXPECT_FALSE(w.Bytes().empty());
      }
      const auto id = static_cast<USHORT>(n);
      if (oneStep) {
        EXPECT_EQ(w.PutChunk(id, data.data(), n), IO_OK);
      } else {
        w.BeginChunk(id);
        EXPECT_EQ(w.Write(data.data(), n), IO_OK);
        w.EndChunk();
      }
      w.BeginChunk(0x200);
      EXPECT_EQ(w.PutU32(static_cast<ULONG>(n)), IO_OK);
      w.EndChunk();
    }
    for (int d = 0; d < kDepth; ++d) w.EndChunk();
    EXPECT_FALSE(w.Failed()) << Narrow(w.Error());
  };
  ChunkWriter opened;
  write(opened, false, false);
  const std::vector<BYTE> expected = opened.Bytes();

  ChunkWriter oneStep;
  write(oneStep, true, true);
  EXPECT_EQ(oneStep.Bytes(), expected);
  for (std::size_t window : {std::size_t{1}, std::size_t{7}, std::size_t{40}, std::size_t{64}, std::size_t{1000}}) {
    MemorySink sink;
    ChunkWriter w(sink, window);
    write(w, true, false);
    w.Flush();
    EXPECT_EQ(sink.stream, expected) << "window " << window;
  }
}

// write(w, oneStep) gives the same bytes with the one-step calls as with
// the steps one by one: in memory and through windows of any size.
template <class Write>
void ExpectOneStepWritesTheSteps(const Write& write) {
  ChunkWriter stepByStep;
  write(stepByStep, false);
  const std::vector<BYTE> expected = stepByStep.Bytes();
  ChunkWriter oneStep;
  write(oneStep, true);
  EXPECT_EQ(oneStep.Bytes(), expected);
  for (std::size_t window : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
    MemorySink sink;
    ChunkWriter w(sink, window);
    write(w, true);
    w.Flush();
    EXPECT_EQ(sink.stream, expected) << "window " << window;
  }
}

// A chunk opened with a whole chunk ahead of one left open inside it is the
// three steps taken one by one: at every depth around the first list of
// open chunks, at several lengths, through any window, and misused inside
// a chunk that holds data.
TEST(ChunkStream, AChunkOpenedWithAWholeChunkIsTheThreeStepsOneByOne) {
  constexpr int kDepth = 20;
  constexpr std::size_t kLongest = 300;
  const auto write = [&](ChunkWriter& w, bool oneStep) {
    for (int d = 0; d < kDepth; ++d) {
      w.BeginChunk(static_cast<USHORT>(0x100 + d));
      for (std::size_t n : {std::size_t{0}, std::size_t{4}, std::size_t{13}, std::size_t{40}, kLongest}) {
        const auto fill = [&](BYTE* at) {
          for (std::size_t i = 0; i < n; ++i) at[i] = static_cast<BYTE>(7 * i + d);
        };
        if (oneStep) {
          w.BeginChunkWith(0x10, 0x11, n, fill, 0x12);
        } else {
          w.BeginChunk(0x10);
          w.PutChunkFilled(0x11, n, fill);
          w.BeginChunk(0x12);
        }
        EXPECT_EQ(w.PutU32(static_cast<ULONG>(n)), IO_OK);
        w.EndChunk();
        w.EndChunk();
      }
    }
    for (int d = 0; d < kDepth; ++d) w.EndChunk();
    EXPECT_FALSE(w.Failed()) << Narrow(w.Error());
  };
  ExpectOneStepWritesTheSteps(write);

  ChunkWriter misused;
  misused.BeginChunk(0x1);
  EXPECT_EQ(misused.PutU32(1), IO_OK);
  misused.BeginChunkWith(0x10, 0x11, 4, [](BYTE* at) { std::fill_n(at, 4, BYTE{0}); }, 0x12);
  EXPECT_TRUE(misused.Failed());
  EXPECT_NE(misused.Error().find(L"0x0010"), std::wstring::npos) << Narrow(misused.Error());
}

// A chunk closed with a whole chunk after it is the two steps taken one by
// one: whatever the closed chunk holds, at several lengths, through any
// window (its header spilled while open), and with nothing open to close.
TEST(ChunkStream, AChunkClosedWithAWholeChunkAfterItIsTheTwoStepsOneByOne) {
  const auto write = [&](ChunkWriter& w, bool oneStep) {
    w.BeginChunk(0x1);
    for (std::size_t n : {std::size_t{0}, std::size_t{4}, std::size_t{13}, std::size_t{40}, std::size_t{300}}) {
      const auto fill = [&](BYTE* at) {
        for (std::size_t i = 0; i < n; ++i) at[i] = static_cast<BYTE>(5 * i + 1);
      };
      w.BeginChunk(0x10);
      if (n % 2) {
        w.BeginChunk(0x11);
        w.EndChunk();
      } else {
        EXPECT_EQ(w.PutU32(static_cast<ULONG>(n)), IO_OK);
      }
      if (oneStep) {
        w.EndChunkWith(0x12, n, fill);
      } else {
        w.EndChunk();
        w.PutChunkFilled(0x12, n, fill);
      }
    }
    w.EndChunk();
    EXPECT_FALSE(w.Failed()) << Narrow(w.Error());
  };
  ExpectOneStepWritesTheSteps(write);

  ChunkWriter nothingOpen;
  nothingOpen.EndChunkWith(0x12, 4, [](BYTE* at) { std::fill_n(at, 4, BYTE{0}); });
  EXPECT_TRUE(nothingOpen.Failed());
}

// The chunks of one value each a node hands over laid out in one buffer,
// and the containers of a few a parameter block does, go in as they would
// one by one: into the writer in memory, through any window, and through
// an ISave that writes them one by one itself.
TEST(ChunkStream, ChunksLaidOutAheadAreTheChunksWrittenOneByOne) {
  constexpr std::size_t kLongest = 40;
  // A container of two chunks, as laid out.
  std::vector<BYTE> laidOut = {0x00, 0x02, 15, 0, 0, 0x80, 0x01, 0x02, 3, 0, 0, 0, 7, 8, 9, 0x02, 0x02, 0, 0, 0, 0};
  ChunkWriter oneByOne;
  oneByOne.BeginChunk(0x100);
  oneByOne.BeginChunk(0x200);
  oneByOne.PutChunk(0x201, "\x07\x08\x09", 3);
  oneByOne.PutChunk(0x202, "", 0);
  oneByOne.EndChunk();
  for (std::size_t n = 0; n <= kLongest; ++n) {
    std::vector<BYTE> data(n);
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<BYTE>(7 * n + i);
    const auto id = static_cast<USHORT>(0x300 + n);
    ASSERT_EQ(oneByOne.PutChunk(id, data.data(), n), IO_OK);
    const BYTE header[6] = {static_cast<BYTE>(id), static_cast<BYTE>(id >> 8), static_cast<BYTE>(n), 0, 0, 0};
    laidOut.insert(laidOut.end(), std::begin(header), std::end(header));
    laidOut.insert(laidOut.end(), data.begin(), data.end());
  }
  oneByOne.EndChunk();
  const std::vector<BYTE> expected = oneByOne.Bytes();

  const auto write = [&](ChunkWriter& w) {
    w.BeginChunk(0x100);
    EXPECT_EQ(w.PutChunks(laidOut.data(), 0), IO_OK);
    EXPECT_EQ(w.PutChunks(laidOut.data(), laidOut.size()), IO_OK);
    w.EndChunk();
    EXPECT_FALSE(w.Failed()) << Narrow(w.Error());
  };
  ChunkWriter inMemory;
  write(inMemory);
  EXPECT_EQ(inMemory.Bytes(), expected);
  for (std::size_t window : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
    MemorySink sink;
    ChunkWriter w(sink, window);
    write(w);
    w.Flush();
    EXPECT_EQ(sink.stream, expected) << "window " << window;
  }

  // An ISave of the three plain calls: WriteChunks comes to them.
  struct PlainSave : ISave {
    explicit PlainSave(ChunkWriter& writer) : w(writer) {}
    void BeginChunk(USHORT id) override { w.BeginChunk(id); }
    void EndChunk() override { w.EndChunk(); }
    IOResult Write(const void* buf, ULONG nbytes, ULONG* nb) override {
      *nb = nbytes;
      return w.Write(buf, nbytes);
    }
    IOResult WriteWString(const wchar_t* str) override { return w.PutWString(str); }
    IOResult WriteCString(const char* str) override { return w.PutCString(str); }
    ULONG GetRefID(void*) override { return static_cast<ULONG>(-1); }
    const MCHAR* FileName() override { return L""; }
    ChunkWriter& w;
  };
  ChunkWriter plain;
  PlainSave isave(plain);
  isave.BeginChunk(0x100);
  EXPECT_EQ(isave.WriteChunks(laidOut.data(), static_cast<ULONG>(laidOut.size())), IO_OK);
  isave.EndChunk();
  EXPECT_EQ(plain.Bytes(), expected);
  // A last chunk cut short is refused, the whole ones before it written.
  ChunkWriter cut;
  PlainSave cutSave(cut);
  cutSave.BeginChunk(0x100);
  EXPECT_EQ(cutSave.WriteChunks(laidOut.data(), static_cast<ULONG>(laidOut.size() - 1)), IO_ERROR);
  cutSave.EndChunk();
  EXPECT_EQ(cut.Bytes().size(), expected.size() - (6 + kLongest));
}

TEST(ChunkStream, WriterRefusesMixedChunksAndUnbalancedEnds) {
  const std::function<void(ChunkWriter&)> misuses[] = {
      [](ChunkWriter& w) { w.BeginChunk(1); w.PutU8(1); w.BeginChunk(2); },
      [](ChunkWriter& w) { w.BeginChunk(1); w.PutU8(1); w.PutChunk(2, "x", 1); },
      [](ChunkWriter& w) { w.BeginChunk(1); w.BeginChunk(2); w.EndChunk(); w.PutU8(1); },
      [](ChunkWriter& w) { w.EndChunk(); },
      [](ChunkWriter& w) { w.PutU8(1); },
  };
  for (const auto& misuse : misuses) {
    ChunkWriter w;
    misuse(w);
    EXPECT_TRUE(w.Failed());
    EXPECT_EQ(w.PutU8(0), IO_ERROR) << "a failed writer writes nothing more";
  }
}

TEST(ChunkStream, NoInputCrashesTheReader) {
  const std::vector<BYTE> good = SampleStream();
  {
    ChunkReader r(good);
    EXPECT_EQ(WalkAll(r), IO_OK);
  }
  // Every truncation: the walk either ends cleanly at a chunk boundary or
  // answers an error; it never reads outside the buffer (ASan watches).
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<BYTE> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    ChunkReader r(cut);
    EXPECT_TRUE(WalkAll(r) == IO_OK || r.Failed()) << n;
  }
  std::mt19937 rng(12345);
  for (int round = 0; round < 2000; ++round) {
    std::vector<BYTE> bad = good;
    for (int k = 0; k < 3; ++k) bad[rng() % bad.size()] = static_cast<BYTE>(rng());
    ChunkReader r(bad);
    EXPECT_TRUE(WalkAll(r) == IO_OK || r.Failed());
  }
}

TEST(ChunkStream, OpenChunksStayRightAcrossTheListsGrowthAndARestart) {
  constexpr int kDepth = 40;
  ChunkWriter w;
  for (int d = 0; d < kDepth; ++d) w.BeginChunk(static_cast<USHORT>(0x300 + d));
  w.PutU32(0xC0FFEE);
  for (int d = 0; d < kDepth; ++d) w.EndChunk();
  w.BeginChunk(0x77);
  w.EndChunk();
  const std::vector<BYTE> bytes = w.Bytes();
  ChunkReader r(bytes);
  for (int pass = 0; pass < 2; ++pass) {
    for (int d = 0; d < kDepth; ++d) {
      ASSERT_EQ(r.OpenChunk(), IO_OK) << pass << " " << d;
      EXPECT_EQ(r.CurChunkID(), 0x300 + d);
      EXPECT_EQ(r.Depth(), d + 1);
    }
    ULONG v = 0;
    ASSERT_EQ(r.GetU32(v), IO_OK);
    EXPECT_EQ(v, 0xC0FFEEu);
    for (int d = kDepth - 1; d >= 0; --d) {
      EXPECT_EQ(r.CurChunkID(), 0x300 + d) << pass;
      ASSERT_EQ(r.CloseChunk(), IO_OK);
    }
    ASSERT_EQ(r.OpenChunk(), IO_OK);
    EXPECT_EQ(r.CurChunkID(), 0x77);
    // Read again from the start: the list's room is kept.
    r.Restart(bytes, 0);
  }
}

TEST(ChunkStream, AOneStepReadIsTheChunkReadAndClosed) {
  // A raw chunk of 12 bytes, one of sub-chunks, then a sibling to tell where
  // the read left the stream.
  ChunkWriter w;
  w.BeginChunk(0x41);
  for (ULONG v : {1u, 2u, 3u}) w.PutU32(v);
  w.EndChunk();
  w.BeginChunk(0x42);
  w.BeginChunk(0x43);
  w.PutU32(4);
  w.EndChunk();
  w.EndChunk();
  w.BeginChunk(0x44);
  w.EndChunk();
  const std::vector<BYTE> bytes = w.Bytes();

  struct Case {
    const char* what;
    int opens;           // chunks opened first (the second one is the chunk of sub-chunks)
    ULONG readFirst;     // bytes read by Read before the one-step read
    ULONG capacity;
  };
  const Case cases[] = {
      {"a chunk that fits", 1, 0, 16},
      {"a chunk that fits exactly", 1, 0, 12},
      {"a chunk longer than the room", 1, 0, 11},
      {"a chunk read in part", 1, 4, 16},
      {"a chunk of sub-chunks", 2, 0, 16},
      {"no chunk open", 0, 0, 16},
  };
  struct Outcome {
    IOResult res;
    ULONG length;
    std::vector<BYTE> read;
    std::wstring error;
    USHORT openAfter;  // the chunk open after the read
    IOResult next;     // what opening the next chunk answers then
    USHORT nextId;
  };
  const auto run = [&](const Case& c, bool oneStep) {
    std::vector<std::function<void()>> postLoad;
    SceneLoad load(bytes, 0, L"test.kvs", postLoad);
    BasicLoad basic(load);
    ILoad& in = oneStep ? static_cast<ILoad&>(load) : basic;
    for (int k = 0; k < c.opens; ++k) {
      if (k) {
        EXPECT_EQ(in.CloseChunk(), IO_OK);
      }
      EXPECT_EQ(in.OpenChunk(), IO_OK);
    }
    std::vector<BYTE> skipped(c.readFirst);
    ULONG nb = 0;
    if (c.readFirst) {
      EXPECT_EQ(in.Read(skipped.data(), c.readFirst, &nb), IO_OK);
    }
    Outcome out;
    out.read.assign(16, 0xEE);
    out.length = 0;
    out.res = in.ReadChunk(out.read.data(), c.capacity, &out.length);
    out.error = load.Error();
    out.openAfter = in.CurChunkID();
    out.next = in.OpenChunk();
    out.nextId = in.CurChunkID();
    return out;
  };
  for (const Case& c : cases) {
    const Outcome made = run(c, false);
    const Outcome oneStep = run(c, true);
    EXPECT_EQ(oneStep.res, made.res) << c.what;
    EXPECT_EQ(oneStep.length, made.length) << c.what;
    EXPECT_EQ(oneStep.read, made.read) << c.what;
    EXPECT_EQ(oneStep.error, made.error) << c.what;
    EXPECT_EQ(oneStep.openAfter, made.openAfter) << c.what;
    EXPECT_EQ(oneStep.next, made.next) << c.what;
    EXPECT_EQ(oneStep.nextId, made.nextId) << c.what;
  }
  // What the cases show: a chunk that fits is read and closed, a longer one
  // stays open and unread, a chunk of sub-chunks is refused saying why.
  const Outcome fits = run(cases[0], true);
  EXPECT_EQ(fits.res, IO_OK);
  EXPECT_EQ(fits.length, 12u);
  EXPECT_EQ(fits.read[4], 2);
  EXPECT_EQ(fits.openAfter, 0);
  EXPECT_EQ(fits.nextId, 0x42);
  const Outcome longer = run(cases[2], true);
  EXPECT_EQ(longer.res, IO_OK);
  EXPECT_EQ(longer.length, 12u);
  EXPECT_EQ(longer.openAfter, 0x41);
  EXPECT_EQ(longer.read[0], 0xEE);
  const Outcome chunks = run(cases[4], true);
  EXPECT_EQ(chunks.res, IO_ERROR);
  EXPECT_THAT(Narrow(chunks.error), HasSubstr("raw read from a chunk that holds sub-chunks"));
}

TEST(ChunkStream, TheLentBytesAreTheChunksLeftAtTheCurrentLevel) {
  // 0x41 raw, 0x42 holding 0x43 and 0x44, then 0x45.
  ChunkWriter w;
  w.BeginChunk(0x41);
  w.PutU32(1);
  w.EndChunk();
  w.BeginChunk(0x42);
  for (USHORT id : {0x43, 0x44}) {
    w.BeginChunk(id);
    w.PutU32(id);
    w.EndChunk();
  }
  w.EndChunk();
  w.BeginChunk(0x45);
  w.EndChunk();
  const std::vector<BYTE> bytes = w.Bytes();
  constexpr std::size_t kRaw = 6 + 4; // a raw chunk of one number

  std::vector<std::function<void()>> postLoad;
  SceneLoad load(bytes, 0, L"test.kvs", postLoad);
  EXPECT_EQ(load.ChunksAhead().data(), bytes.data());
  EXPECT_EQ(load.ChunksAhead().size(), bytes.size());
  load.SkipChunks(kRaw);
  ASSERT_EQ(load.OpenChunk(), IO_OK);
  EXPECT_EQ(load.CurChunkID(), 0x42) << "a skip reads past the chunks as opening and closing them would";
  EXPECT_EQ(load.ChunksAhead().data(), bytes.data() + kRaw + 6);
  EXPECT_EQ(load.ChunksAhead().size(), 2 * kRaw) << "inside a chunk, up to its end";
  load.SkipChunks(kRaw);
  ASSERT_EQ(load.OpenChunk(), IO_OK);
  EXPECT_EQ(load.CurChunkID(), 0x44);
  EXPECT_TRUE(load.ChunksAhead().empty()) << "a raw chunk lends nothing";
  ASSERT_EQ(load.CloseChunk(), IO_OK);
  EXPECT_TRUE(load.ChunksAhead().empty());
  EXPECT_EQ(load.OpenChunk(), IO_END);
  ASSERT_EQ(load.CloseChunk(), IO_OK);
  EXPECT_EQ(load.ChunksAhead().size(), 6u);

  // A plug-in object's reads each tell the fault injection: it is lent
  // nothing, and a stream that cannot lend lends nothing either.
  load.SetPluginObject(true);
  EXPECT_TRUE(load.ChunksAhead().empty());
  load.SetPluginObject(false);
  BasicLoad basic(load);
  EXPECT_TRUE(basic.ChunksAhead().empty());
  EXPECT_EQ(load.ChunksAhead().size(), 6u);
}
