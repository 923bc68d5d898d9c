// UserSession: a seeded generator of whole user sessions on two references
// (A and B) of real scene files, written as the script a user would run,
// with a model of what the scene must show after every step. The session
// soak runs the steps one by one and compares the scene with the model;
// a failing seed prints Script(), which kvhost runs as it stands.
//
// Each source holds Base (material Brick, a Bend), its child Kid (Brick),
// Top, its child Leaf, Post, and one Step node per source version; the
// session switches a source to its next version on disk, which changes
// only what no local edit touches (Post's wire colour, new Step nodes).
// Local edits never touch Post nor link across references.
#pragma once

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

class UserSession {
public:
  explicit UserSession(unsigned seed);

  // The script that builds the source files (every version), adds both
  // references and makes the local layers and light.
  std::string Prelude() const;
  // Draws the next step: its script text (one or more lines); the model
  // then shows the scene after it.
  std::string NextStep();
  // What the scene must show now, one sorted line per node, set and list.
  std::vector<std::string> Expected() const;
  // Everything run so far, as one script.
  std::string Script() const;
  // The number of steps of each kind drawn so far.
  const std::map<std::string, int>& Counts() const { return counts_; }

  static constexpr int kVersions = 4;

private:
  struct Node {
    std::string name;
    int parent = -1;
    std::string layer = "0";
    std::string mtl;
    int wire = 0;
    bool hidden = false;
    bool frozen = false;
    std::string user;
    std::vector<std::pair<std::string, bool>> mods; // top of the stack first
    bool head = false;
    bool member = false;
    char owner = 0; // 'A', 'B', or 0 for a local node
    int x = 0, y = 0, z = 0;
    std::string sourceName; // the name in the source file
  };
  struct Reference {
    char letter;
    bool loaded = true;
    int fileVersion = 0;   // the version on disk
    int loadedVersion = 0; // the version the scene shows
    bool persist = false;
    int reloadType = 0;
  };
  // The scene as the model sees it; copied whole into the undo history.
  struct Scene {
    std::map<int, Node> nodes;
    std::map<std::string, std::set<int>> sets;
    std::set<int> excluded; // the local light's exclusion list
  };

  // Source nodes of reference r at version v, in file order.
  std::vector<Node> SourceNodes(char r, int version) const;
  std::string SourceScript(char r, int version, const std::string& file) const;
  void AddSourceNodes(Scene& scene, char r, int version);
  // The scene after reference r loads its file anew: every node it merged
  // shows the file, but for local edits kept.
  void Reload(Reference& ref);

  // One local edit of node id: script text, or "" when it would change
  // nothing or is not drawn for this node.
  std::string Edit(int id);
  std::string UndoableEdit();
  std::string ReferenceStep();
  std::string SelectionSetStep();
  std::string SaveAndReopen();
  std::string SourceChange();

  int NodeByName(const std::string& name) const;
  bool Present(const Node& node) const;
  bool Editable(int id) const;
  static std::string Quote(const std::string& s) { return "\"" + s + "\""; }
  std::string Ref(int id) const { return "(getNodeByName " + Quote(scene_.nodes.at(id).name) + ")"; }
  std::string Helper(char r) const;
  void Pushed();
  void ClearHistory();
  bool IsWithin(int id, int top) const;
  void MoveBy(int id, int dx, int dy, int dz);

  std::mt19937 random_;
  Scene scene_;
  std::vector<Reference> refs_;
  std::vector<Scene> history_;
  std::size_t at_ = 0;
  int nextId_ = 0;
  int step_ = 0;
  std::vector<std::string> steps_;
  std::map<std::string, int> counts_;
  std::string lastKind_;
};
