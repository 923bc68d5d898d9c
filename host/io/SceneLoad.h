// The ILoad handed to each object's Load by the scene reader: it reads the
// object's own chunks, which lie in the file's bytes at a known offset, so
// that errors name file offsets. Post-load callbacks go to the reader, which
// runs them once every object is loaded and every reference restored.
#pragma once

#include "ChunkReader.h"
#include "ILoad.h"
#include "fault/FaultInjection.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class SceneLoad : public ILoad {
public:
  using Resolve = std::pair<ULONG, std::function<void(ReferenceTarget*)>>;

  // data: the object's chunks, starting at file offset offset, in a file of
  // fileLength bytes (0: the file ends where data ends). The bytes, the file
  // name and the lists must outlive this. Without a list of resolves (chunks
  // read outside a file's object table) they are kept here and never run.
  SceneLoad(std::span<const BYTE> data, std::size_t offset, const std::wstring& fileName,
            std::vector<std::function<void()>>& postLoad, std::vector<Resolve>* resolves = nullptr,
            std::size_t fileLength = 0);

  // Points the load at another object's chunks, at file offset offset, as a
  // new load would be; the strings handed out so far stay valid.
  void Restart(std::span<const BYTE> data, std::size_t offset) { reader_.Restart(data, offset); }

  IOResult OpenChunk() override {
    // A plug-in object's open is the rarer one, and makes the fault
    // injection's call: out of line, so that the usual open makes none.
    if (pluginObject_) [[unlikely]] return OpenPluginChunk();
    return reader_.OpenChunk();
  }
  USHORT CurChunkID() override { return reader_.CurChunkID(); }
  ULONG CurChunkLength() override { return reader_.CurChunkLength(); }
  IOResult CloseChunk() override { return reader_.CloseChunk(); }
  IOResult Read(void* buf, ULONG nbytes, ULONG* nb) override;
  IOResult ReadChunk(void* buf, ULONG capacity, ULONG* length) override;
  IOResult ReadWStringChunk(wchar_t** buf) override {
    Reading();
    return reader_.ReadWStringChunk(buf);
  }
  IOResult ReadCStringChunk(char** buf) override {
    Reading();
    return reader_.ReadCStringChunk(buf);
  }
  // A plug-in object's reads each call the fault injection: it is lent no
  // bytes.
  std::span<const BYTE> ChunksAhead() override {
    if (pluginObject_) return {};
    return reader_.ChunksAhead();
  }
  void SkipChunks(ULONG nbytes) override { reader_.SkipChunks(nbytes); }
  void RegisterPostLoadCallback(std::function<void()> proc) override { postLoad_.push_back(std::move(proc)); }
  void ResolveRefID(ULONG refId, std::function<void(ReferenceTarget*)> take) override {
    resolves_->emplace_back(refId, std::move(take));
  }
  const MCHAR* FileName() override { return fileName_.c_str(); }
  std::size_t FileLength() override { return fileLength_; }

  // What went wrong first while the object read, with where; empty if nothing.
  const std::wstring& Error() const { return reader_.Error(); }

  // The object that reads is of a plug-in's class: its reads are calls of the
  // fault-injection site RecordLoad.
  void SetPluginObject(bool pluginObject) { pluginObject_ = pluginObject; }

private:
  IOResult OpenPluginChunk();
  [[gnu::noinline]] IOResult ReadPlugin(void* buf, ULONG nbytes, ULONG* nb);
  IOResult ReadOwn(void* buf, ULONG nbytes, ULONG* nb) {
    if (!reader_.CanRead(nbytes)) [[unlikely]] return ReadShort(buf, nbytes, nb);
    if (nb) *nb = nbytes;
    reader_.Take(buf, nbytes);
    return IO_OK;
  }
  [[gnu::noinline]] IOResult ReadShort(void* buf, ULONG nbytes, ULONG* nb);
  [[gnu::noinline]] IOResult ReadPluginChunk(void* buf, ULONG n);
  IOResult ReadOwnChunk(void* buf, ULONG n) {
    // No chunk open, one of sub-chunks or one read in part: the reader says why.
    if (!reader_.CanRead(n)) [[unlikely]] return ReadShort(buf, n, nullptr);
    reader_.Take(buf, n);
    return reader_.CloseChunk();
  }
  void Reading() const {
    if (pluginObject_) FaultInjection::Hit(FaultInjection::Site::RecordLoad);
  }

  ChunkReader reader_;
  const std::wstring& fileName_;
  std::vector<std::function<void()>>& postLoad_;
  std::vector<Resolve> unresolved_;
  std::vector<Resolve>* resolves_;
  std::size_t fileLength_;
  bool pluginObject_ = false;
};
