// Fuzz target: the INI reader, on any file content. The input is written as
// the file, every section and key read back, and one value set and read
// again: a write keeps the file readable and holds what was written.
#include "FuzzHost.h"

#include "win/IniFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzHost::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring file = FuzzHost::WriteFile("input.ini", data, size);
  for (const std::wstring& section : IniFile::GetSections(file)) {
    for (const std::wstring& key : IniFile::GetKeys(file, section)) IniFile::GetValue(file, section, key);
  }
  if (IniFile::SetValue(file, L"Fuzz Section", L"Key", L"value = kept")) {
    if (IniFile::GetValue(file, L"Fuzz Section", L"Key") != L"value = kept")
      FuzzHost::Fault(L"a value written to an INI file did not read back");
  }
  return 0;
}
