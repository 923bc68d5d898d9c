// Whole-file reads and writes of the exchange files other plug-ins write and
// read for the records (the biped's animation and mixer files in the host's
// work folder): raw bytes, shared access.
#pragma once

#include "core/HostTypes.h"
#include "core/WStr.h"

#include <memory>

// How a whole-file read ended.
enum class ExchangeRead {
  Ok,
  CannotOpen, // the file is missing or cannot be opened
  NoMemory,   // the buffer for the file's length could not be had
  ShortRead,  // fewer bytes came than the file's length
};

// The bytes read: data null and size 0 unless the read ended Ok (an empty
// file gives no buffer and size 0).
struct ExchangeBytes {
  std::unique_ptr<BYTE[]> data;
  int size = 0;
};

// The exchange file named by string-table entry id in the host's work folder.
WStr ExchangeFilePath(int id);

// Reads the whole file. On NoMemory and ShortRead no bytes are kept.
ExchangeRead ReadExchangeFile(const WStr& path, ExchangeBytes& bytes);
// Writes size bytes as the file's whole content; false when the file cannot
// be opened for writing (nothing written) or the write falls short.
bool WriteExchangeFile(const WStr& path, const BYTE* data, int size);
