/*
 * Gives a fuzz process one temporary folder and the calls that work in it. Start must run first,
 * since WriteFile and Folder use the path it stores. Between inputs Tidy clears the host's
 * accumulated state, while Fault prints to stderr and aborts the process.
 */
#include "FuzzHost.h"

#include "io/HostLog.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "script/ExecuteMAXScript.h"
#include "script/Listener.h"
#include "undo/Hold.h"
#include "win/HostPaths.h"
#include "win/UIService.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace FuzzHost {
namespace {

fs::path folder;

} // namespace

void Start() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvfuzz.XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name from here on.
  if (!mkdtemp(pattern.data())) {
    std::perror("kvfuzz: cannot make a private folder");
    std::abort();
  }
  folder = pattern;
  setenv("TMPDIR", pattern.c_str(), 1);
  SetMaxIniFilePath(FromNativePath(folder / "kvhost.ini"));
  // The folder goes when the fuzzer ends normally; a crash leaves it for a look.
  std::atexit([] {
    // The error_code overload keeps a failed removal from throwing during exit.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  });
}

const fs::path& Folder() { return folder; }

void Tidy() {
  GetCOREInterface()->ResetScene();
  theHold.ClearUndoBuffer();
  GetHostLog().Clear();
  the_listener->ClearText();
  UIService::Get().ClearRecords();
  ClearScriptRuns();
  ClearScriptErrorLog();
}

std::wstring WriteFile(const char* name, const std::uint8_t* data, std::size_t size) {
  const fs::path path = folder / name;
  // Truncation keeps the tail of a longer earlier input out of a shorter one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Fault(L"cannot write the input file " + FromNativePath(path));
  return FromNativePath(path);
}

std::vector<std::wstring> Snapshot() {
  std::vector<std::wstring> lines;
  // The pointers are compared by identity, so an object swapped for an equal copy also shows as a
  // change.
  GetCOREInterface()->EnumerateNodes([&](INode* node) {
    lines.push_back(FormatWide(L"%s<%s #%u %p %p %p", node->GetName(), node->GetParentNode()->GetName(),
                               node->GetHandle(), node->GetReference(0), node->GetReference(1),
                               node->GetReference(2)));
    return true;
  });
  return lines;
}

void Fault(const std::wstring& what) {
  std::fprintf(stderr, "kvfuzz: %s\n", WStr(what).ToUTF8().c_str());
  std::abort();
}

} // namespace FuzzHost
