// Builds a chunked byte stream in memory: nested chunks with 16-bit ids and
// typed little-endian values. The scene writer uses it for the file's own
// chunks and, behind ISave, for each object's Save.
//
// A chunk holds either raw bytes or sub-chunks, never both. Misuse (data in a
// chunk that already holds sub-chunks, a sub-chunk in one that holds data,
// closing a chunk that is not open, a chunk over 2 GB) puts the writer in a
// failed state: every later write answers IO_ERROR and Error() says what went
// wrong first, so the caller can refuse to write the stream out.
#pragma once

#include "ChunkFormat.h"
#include "refs/ReferenceMaker.h"

#include <cstddef>
#include <string_view>
#include <vector>

class ChunkWriter {
public:
  void BeginChunk(USHORT id);
  void EndChunk();

  IOResult Write(const void* buf, std::size_t nbytes);
  IOResult PutU8(BYTE v);
  IOResult PutU16(USHORT v);
  IOResult PutU32(ULONG v);
  IOResult PutI32(LONG v) { return PutU32(static_cast<ULONG>(v)); }
  IOResult PutFloat(float v);
  // A wide string as UTF-32LE code units with a terminating null unit.
  IOResult PutWString(std::wstring_view s);
  // A narrow string with its terminating null byte.
  IOResult PutCString(std::string_view s);

  // Number of chunks open right now.
  int Depth() const { return static_cast<int>(open_.size()); }
  bool Failed() const { return !error_.empty(); }
  const std::wstring& Error() const { return error_; }

  // The stream written so far; complete only when Depth() is 0.
  const std::vector<BYTE>& Bytes() const { return bytes_; }

private:
  struct Open {
    USHORT id;
    std::size_t headerAt;
    bool hasData = false;
    bool hasChunks = false;
  };
  void Fail(std::wstring what);

  std::vector<BYTE> bytes_;
  std::vector<Open> open_;
  std::wstring error_;
};
