// NodeEventLog: the nodes one kind of node event named, in the order they
// were named, shared by every registered callback. Each callback reads it
// from its own position on, so an event costs the same however many
// callbacks there are (every reference helper registers one, and a merge
// names each of its nodes). What a callback gets names each node once, in
// the order first named since its last delivery. Internal to host/scene.
#pragma once

#include "ISceneEventManager.h"
#include "core/FlatTable.h"

#include <cstdint>
#include <vector>

class NodeEventLog {
public:
  // A place in the log, counted from its start: it stays valid when the
  // entries before it are dropped.
  using Position = std::uint64_t;

  Position End() const { return base_ + keys_.size(); }

  // Appends key, unless every reader already has it ahead of it.
  void Add(NodeEventNamespace::NodeKey key) {
    if (recent_.Insert(key, true)) keys_.push_back(key);
  }

  // Room for count more keys: a batch that names many nodes (a deletion of
  // thousands) grows the log and its set once rather than step by step.
  void Reserve(std::size_t count) {
    keys_.reserve(keys_.size() + count);
    recent_.Reserve(recent_.Size() + count);
  }

  // A reader starts reading at the end: later keys may not be skipped on its
  // account for having been named before it came.
  Position Join() {
    Restart();
    return End();
  }

  // The keys named from `from` on (each once, in the order first named); the
  // reader's position moves to the end. Readers that read the same span get
  // the same keys without their being sorted out again.
  NodeEventNamespace::NodeKeyTab Take(Position& from);

  // Drops the entries before `from`, which no reader needs any more.
  void DropBefore(Position from);

private:
  // Keys named from here on are skipped when already in recent_.
  void Restart() {
    if (recentFrom_ == End()) return;
    recentFrom_ = End();
    // A fresh set: clearing one that held a whole merge would cost its
    // buckets at every later restart.
    recent_ = {};
  }

  std::vector<NodeEventNamespace::NodeKey> keys_;
  // The position of keys_[0].
  Position base_ = 0;
  // Every reader reads from recentFrom_ or before, so a key named since
  // recentFrom_ is ahead of all of them: naming it again adds nothing.
  Position recentFrom_ = 0;
  // A set of node handles (never 0), in one array: a merge names each of
  // its nodes, and a node-based set would make a heap block for each.
  using KeySet = FlatTable<NodeEventNamespace::NodeKey, bool>;
  KeySet recent_;
  // The last span taken and its keys, for the readers that follow.
  Position takenFrom_ = 0;
  Position takenTo_ = 0;
  std::vector<NodeEventNamespace::NodeKey> taken_;
};
