/*
 * Turns a seed into script text and keeps a matching model of the scene, changing the model in the
 * same call that writes the text. The constructor starts the model in the state Prelude's script
 * leaves behind, so that script has to run before the first step. NextStep draws a kind of step,
 * hands it to one of the step methods and starts over when that returns empty text. Undoable edits
 * push a whole copy of the scene onto the history, undo and redo move an index through it, and
 * reloads and reopening cut it down to one scene. Expected prints the model as sorted lines, and
 * Script joins the prelude and the steps kept so far.
 */
#include "plugin/soak/UserSession.h"

#include <algorithm>
#include <sstream>

namespace {

// Red sits in the low byte and blue in the third: Colour(200, 50, 0) is 200 + 50 * 256 = 13000.
int Colour(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Takes the bytes apart in the order Colour packed them. A group head's wire of -1 must not come
// here, as it would read as 255 255 255.
std::string ColourText(int c) {
  return "color " + std::to_string(c & 0xFF) + " " + std::to_string((c >> 8) & 0xFF) + " " +
         std::to_string((c >> 16) & 0xFF);
}

// Gives a script expression, not a path: the variable folder is set by the prelude, and the
// brackets let the text stand as one argument.
std::string File(char r) { return std::string("(folder + \"/kv_soak_") + r + ".max\")"; }
std::string VersionFile(char r, int v) {
  return std::string("(folder + \"/kv_soak_") + r + "_v" + std::to_string(v) + ".max\")";
}
const char* kSceneFile = "(folder + \"/kv_soak_scene.max\")";

// Post's wire colour in each source version: the one change of an existing
// node that the source makes.
int PostColour(int version) { return Colour(200, 50 * version, 0); }

} // namespace

// Ids are handed out in order: A's five nodes get 0 to 4, B's get 5 to 9 and Lamp gets 10. Lamp
// keeps owner 0, which shuts it out of the random edits. The first history entry is this starting
// scene, so at_ = 0 is valid from the outset.
UserSession::UserSession(unsigned seed) : random_(seed) {
  for (char r : {'A', 'B'}) {
    refs_.push_back(Reference{r});
    AddSourceNodes(scene_, r, 0);
  }
  Node lamp;
  lamp.name = "Lamp";
  lamp.wire = Colour(1, 2, 3);
  lamp.y = -50;
  scene_.nodes[nextId_++] = lamp;
  history_.push_back(scene_);
}

// A parent must stand before its children in the list: AddSourceNodes and SourceScript both go
// through it once and refer back to entries already handled.
std::vector<UserSession::Node> UserSession::SourceNodes(char r, int version) const {
  const std::string p(1, r);
  const int x0 = r == 'A' ? 0 : 100;
  auto node = [&](const char* name, int y, const char* mtl, int parent) {
    Node n;
    n.name = n.sourceName = p + name;
    n.owner = r;
    n.x = x0;
    n.y = y;
    n.mtl = mtl[0] ? p + mtl : "";
    n.parent = parent;
    n.wire = Colour(10 + y, 100, r == 'A' ? 50 : 150);
    return n;
  };
  // Parents as indexes into the list; the caller makes them ids.
  std::vector<Node> nodes{node("Base", 0, "Brick", -1), node("Kid", 10, "Brick", 0), node("Top", 20, "Tiles", -1),
                          node("Leaf", 30, "", 2), node("Post", 40, "", -1)};
  nodes[0].mods.push_back({"Bend", true});
  nodes[4].wire = PostColour(version);
  // Version 2, for example, adds Step1 at y 50 and Step2 at y 60. A version holds all the Step
  // nodes of the earlier ones, so a reload may skip versions.
  for (int k = 1; k <= version; ++k) nodes.push_back(node(("Step" + std::to_string(k)).c_str(), 40 + 10 * k, "", -1));
  return nodes;
}

// Base and Kid are given the same material object, not two of the same name. The material rename
// in Edit relies on this sharing.
std::string UserSession::SourceScript(char r, int version, const std::string& file) const {
  std::ostringstream s;
  s << "resetMaxFile #noPrompt\n";
  const std::string p(1, r);
  s << "brick = standardMaterial name:\"" << p << "Brick\"\n";
  s << "tiles = standardMaterial name:\"" << p << "Tiles\"\n";
  const std::vector<Node> nodes = SourceNodes(r, version);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    s << "n" << i << " = box name:" << Quote(n.name) << " pos:[" << n.x << "," << n.y << "," << n.z << "]\n";
    s << "n" << i << ".wirecolor = " << ColourText(n.wire) << "\n";
    if (!n.mtl.empty()) s << "n" << i << ".material = " << (n.mtl == p + "Brick" ? "brick" : "tiles") << "\n";
    if (n.parent >= 0) s << "n" << i << ".parent = n" << n.parent << "\n";
    if (!n.mods.empty()) s << "addModifier n" << i << " (bend())\n";
  }
  s << "saveMaxFile " << file << " quiet:true\n";
  return s.str();
}

// Merges the file's nodes into the scene without touching those already there, which is how local
// edits outlive a reload in the model. If A goes from version 0 to 1, its five nodes are found
// again and only Step1 gets a new id.
void UserSession::AddSourceNodes(Scene& scene, char r, int version) {
  std::vector<Node> nodes = SourceNodes(r, version);
  std::vector<int> ids;
  for (Node& n : nodes) {
    // Already in the scene (by its name in the file): kept as it is.
    int id = -1;
    // Matched by sourceName because a rename changes name; matching by name would add a renamed
    // node a second time.
    for (const auto& [other, existing] : scene.nodes)
      if (existing.owner == r && existing.sourceName == n.sourceName) id = other;
    if (id < 0) {
      id = nextId_++;
      if (n.parent >= 0) n.parent = ids[n.parent];
      scene.nodes[id] = n;
    }
    // Recorded for found nodes too, so that ids[i] stays the id of list entry i and a new child
    // can hang under a node that was already there.
    ids.push_back(id);
  }
}

// The version files come first because each source script resets the scene. Only then are the
// working copies made from version 0, and the layers, the light and the references added to a
// fresh scene.
std::string UserSession::Prelude() const {
  std::ostringstream s;
  s << "-- A user session on two references, as the session soak drew it.\n";
  s << "folder = getDir #temp\n";
  for (char r : {'A', 'B'})
    for (int v = 0; v < kVersions; ++v) s << SourceScript(r, v, VersionFile(r, v));
  s << "resetMaxFile #noPrompt\n";
  for (char r : {'A', 'B'}) s << "deleteFile " << File(r) << "\ncopyFile " << VersionFile(r, 0) << " " << File(r) << "\n";
  s << "LayerManager.newLayerFromName \"L1\"\nLayerManager.newLayerFromName \"L2\"\n";
  s << "lamp = omniLight name:\"Lamp\" pos:[0,-50,0]\nlamp.wirecolor = color 1 2 3\n";
  for (char r : {'A', 'B'}) s << "Kelvarons.AddKelvaron " << File(r) << "\n";
  return s.str();
}

std::string UserSession::Helper(char r) const { return std::string("(getNodeByName \"kv_soak_") + r + "\")"; }

int UserSession::NodeByName(const std::string& name) const {
  for (const auto& [id, n] : scene_.nodes)
    if (n.name == name) return id;
  return -1;
}

// A node without an owner matches no reference and so counts as present.
bool UserSession::Present(const Node& node) const {
  for (const Reference& ref : refs_)
    if (ref.letter == node.owner) return ref.loaded;
  return true;
}

// Leaves out Lamp and group heads, which have owner 0, and Post, whose wire colour must follow the
// file. Post is recognised by its source name.
bool UserSession::Editable(int id) const {
  const Node& n = scene_.nodes.at(id);
  return n.owner != 0 && Present(n) && n.sourceName.find("Post") == std::string::npos;
}

// A node counts as within itself. The walk ends at parent -1, and it does end because Edit never
// hangs a node under its own subtree.
bool UserSession::IsWithin(int id, int top) const {
  for (int n = id; n >= 0; n = scene_.nodes.at(n).parent)
    if (n == top) return true;
  return false;
}

// Positions are kept in world space, so a node's whole subtree has to shift by the same amount.
void UserSession::MoveBy(int id, int dx, int dy, int dz) {
  for (auto& [other, n] : scene_.nodes) {
    if (!IsWithin(other, id)) continue;
    n.x += dx;
    n.y += dy;
    n.z += dz;
  }
}

// Cuts off the scenes that could still be redone before adding the new one: with four scenes and
// at_ = 1, two are kept, the new one becomes the third and at_ is 2.
void UserSession::Pushed() {
  history_.resize(at_ + 1);
  history_.push_back(scene_);
  ++at_;
}

// Leaves nothing to undo or redo: NextStep passes over both while the history holds a single
// scene.
void UserSession::ClearHistory() {
  history_.assign(1, scene_);
  at_ = 0;
}

// Takes whatever version is on disk now, which may be several ahead of the loaded one. Callers
// clear the history afterwards, since older scenes would lack the new nodes.
void UserSession::Reload(Reference& ref) {
  ref.loaded = true;
  ref.loadedVersion = ref.fileVersion;
  AddSourceNodes(scene_, ref.letter, ref.loadedVersion);
  for (auto& [id, n] : scene_.nodes)
    if (n.owner == ref.letter && n.sourceName == std::string(1, ref.letter) + "Post") n.wire = PostColour(ref.loadedVersion);
}

// Changes scene_ directly and returns the script line that does the same in the host. Empty text
// tells UndoableEdit to drop the draw.
std::string UserSession::Edit(int id) {
  Node& n = scene_.nodes.at(id);
  // Taken before any change, because the script must find the node by the name it has before a
  // rename.
  const std::string node = Ref(id);
  // The step number only grows, even across undo, so names built from it do not collide and
  // getNodeByName finds the intended node.
  const std::string stepName = std::to_string(step_);
  switch (random_() % 16) {
  case 0:
    lastKind_ = "rename";
    n.name = "N" + stepName;
    return node + ".name = " + Quote(n.name);
  case 1: {
    lastKind_ = "move";
    // Both coordinates run from -100 to 90 in steps of ten; z is put back to 0.
    const int x = static_cast<int>(random_() % 20) * 10 - 100, y = static_cast<int>(random_() % 20) * 10 - 100;
    // A move onto where the node stands changes nothing, and the host
    // records no undo entry for it.
    if (x == n.x && y == n.y && n.z == 0) return "";
    MoveBy(id, x - n.x, y - n.y, 0 - n.z);
    return node + ".pos = [" + std::to_string(x) + "," + std::to_string(y) + ",0]";
  }
  case 2: {
    lastKind_ = "parent";
    if (n.head || n.member) return "";
    std::vector<int> parents{-1};
    // Candidates belong to the same reference, stand outside the node's subtree, which prevents a
    // cycle, and take no part in a group.
    for (const auto& [other, p] : scene_.nodes)
      if (p.owner == n.owner && Present(p) && !IsWithin(other, id) && !p.head && !p.member) parents.push_back(other);
    // Something is left to choose: if the node was at the top, the reference's Post remains, as it
    // is never edited or grouped; otherwise -1 remains.
    std::erase(parents, n.parent);
    const int parent = parents[random_() % parents.size()];
    n.parent = parent;
    return node + ".parent = " + (parent < 0 ? std::string("undefined") : Ref(parent));
  }
  case 3: {
    lastKind_ = "layer";
    const std::string layer = (n.layer == "L1") ? "L2" : "L1";
    n.layer = layer;
    return "(LayerManager.getLayerFromName " + Quote(layer) + ").addNode " + node;
  }
  case 4:
    lastKind_ = "material";
    if (!n.mtl.empty() && random_() % 3 == 0) {
      n.mtl.clear();
      return node + ".material = undefined";
    }
    n.mtl = "M" + stepName;
    return node + ".material = standardMaterial name:" + Quote(n.mtl);
  case 5: {
    lastKind_ = "material rename";
    if (n.mtl.empty()) return "";
    const std::string old = n.mtl;
    // The material may be shared, so every node showing the old name must show the new one.
    // Renaming it through Base also changes Kid while both still carry it.
    for (auto& [other, m] : scene_.nodes)
      if (m.mtl == old) m.mtl = "R" + stepName;
    return node + ".material.name = " + Quote("R" + stepName);
  }
  case 6: {
    lastKind_ = "wire colour";
    const int wire =
        Colour(static_cast<int>(random_() % 256), static_cast<int>(random_() % 256), static_cast<int>(random_() % 256));
    if (wire == n.wire) return "";
    n.wire = wire;
    return node + ".wirecolor = " + ColourText(n.wire);
  }
  case 7:
    lastKind_ = "hide";
    n.hidden = !n.hidden;
    return node + ".isHidden = " + (n.hidden ? "true" : "false");
  case 8:
    lastKind_ = "freeze";
    n.frozen = !n.frozen;
    return node + ".isFrozen = " + (n.frozen ? "true" : "false");
  case 9:
    lastKind_ = "user properties";
    n.user = "note = " + stepName;
    return "setUserPropBuffer " + node + " " + Quote(n.user);
  case 10: {
    lastKind_ = "group";
    if (n.head || n.member) return "";
    std::vector<int> members{id};
    // Picks at most two more nodes, none of them above or below the drawn one. The random draw
    // comes after the other tests, so how many numbers are used up depends on the scene.
    for (const auto& [other, m] : scene_.nodes)
      if (other != id && m.owner == n.owner && Editable(other) && !m.head && !m.member && !IsWithin(other, id) &&
          !IsWithin(id, other) && random_() % 4 == 0 && members.size() < 3)
        members.push_back(other);
    Node head;
    head.name = "G" + stepName;
    int parent = n.parent;
    int x = 0, y = 0;
    for (int m : members) {
      // The head goes under the members' common parent, or to the top as soon as two of them
      // differ.
      if (scene_.nodes.at(m).parent != parent) parent = -1;
      x += scene_.nodes.at(m).x;
      y += scene_.nodes.at(m).y;
    }
    head.parent = parent;
    head.x = x / static_cast<int>(members.size());
    head.y = y / static_cast<int>(members.size());
    head.head = true;
    head.wire = -1; // the host's own colour for a new node
    // The head stands at the members' average, and the model holds whole numbers only. Three
    // members at x 0, 0 and 10 give 10 % 3 = 1, so that group is dropped, before an id is used or
    // a member changed.
    if ((x % static_cast<int>(members.size())) != 0 || (y % static_cast<int>(members.size())) != 0) return "";
    std::string list;
    const int headId = nextId_++;
    for (int m : members) {
      list += (list.empty() ? "" : ", ") + Ref(m);
      scene_.nodes.at(m).parent = headId;
      scene_.nodes.at(m).member = true;
    }
    scene_.nodes[headId] = head;
    return "group #(" + list + ") name:" + Quote(head.name);
  }
  case 11:
    lastKind_ = "light exclusion";
    // Toggles the node, then writes out the complete list, since the script assigns the property
    // as a whole. Ids are stored, so a later rename does not lose an entry.
    if (scene_.excluded.count(id)) scene_.excluded.erase(id);
    else scene_.excluded.insert(id);
    {
      std::string list;
      for (int e : scene_.excluded)
        if (Present(scene_.nodes.at(e))) list += (list.empty() ? "" : ", ") + Ref(e);
      return "(getNodeByName \"Lamp\").excludeList = #(" + list + ")";
    }
  default: {
    const int count = static_cast<int>(n.mods.size());
    // A node without modifiers can only gain one; otherwise adding, deleting, renaming and
    // switching are equally likely.
    switch (count == 0 ? 0 : random_() % 4) {
    case 0:
      lastKind_ = "modifier added";
      // Goes to the front because the list runs from the top of the stack down. Script indexes
      // count from 1, so entry i here is modifiers[i + 1] there.
      n.mods.insert(n.mods.begin(), {"T" + stepName, true});
      return "addModifier " + node + " (taper name:" + Quote("T" + stepName) + ")";
    case 1:
      lastKind_ = "modifier deleted";
      n.mods.erase(n.mods.begin());
      return "deleteModifier " + node + " 1";
    case 2: {
      lastKind_ = "modifier renamed";
      const int i = static_cast<int>(random_() % count);
      n.mods[i].first = "R" + stepName;
      return node + ".modifiers[" + std::to_string(i + 1) + "].name = " + Quote("R" + stepName);
    }
    default: {
      lastKind_ = "modifier switched";
      const int i = static_cast<int>(random_() % count);
      n.mods[i].second = !n.mods[i].second;
      return node + ".modifiers[" + std::to_string(i + 1) + "].enabled = " + (n.mods[i].second ? "true" : "false");
    }
    }
  }
  }
}

// The script wraps the edit in one undo block to match the single scene pushed here. A dropped
// draw restores the scene and the id counter but not the random generator, so the next try
// differs.
std::string UserSession::UndoableEdit() {
  std::vector<int> ids;
  for (const auto& [id, n] : scene_.nodes)
    if (Editable(id)) ids.push_back(id);
  if (ids.empty()) return "";
  const Scene before = scene_;
  const int before_next = nextId_;
  const std::string text = Edit(ids[random_() % ids.size()]);
  if (text.empty()) {
    scene_ = before;
    nextId_ = before_next;
    return "";
  }
  Pushed();
  return "undo on (" + text + ")";
}

// Works on three names, S0 to S2. An existing set is deleted one time in three and otherwise
// defined anew.
std::string UserSession::SelectionSetStep() {
  lastKind_ = "selection set";
  const std::string name = "S" + std::to_string(random_() % 3);
  if (scene_.sets.count(name) && random_() % 3 == 0) {
    for (Scene& s : history_) s.sets.erase(name);
    scene_.sets.erase(name);
    return "deleteItem selectionSets " + Quote(name);
  }
  std::set<int> members;
  std::string list;
  for (const auto& [id, n] : scene_.nodes) {
    // Nodes without an owner must stay out: a group head is missing from the scenes before its
    // group was made, and Expected would throw on its id after an undo. Source nodes are in every
    // scene of the history.
    if (!Present(n) || n.owner == 0 || random_() % 3 != 0) continue;
    members.insert(id);
    list += (list.empty() ? "" : ", ") + Ref(id);
  }
  if (members.empty()) return "";
  // Not undoable: every scene of the history has the set as it is now.
  for (Scene& s : history_) s.sets[name] = members;
  scene_.sets[name] = members;
  return "selectionSets[" + Quote(name) + "] = #(" + list + ")";
}

// Unloading first, reloading plainly and reloading inside an undone block each come up about a
// third of the time. All three leave the model in the same state.
std::string UserSession::ReferenceStep() {
  Reference& ref = refs_[random_() % refs_.size()];
  std::string text;
  if (random_() % 3 == 0) {
    lastKind_ = "unload and reload";
    text = Helper(ref.letter) + ".Unload()\n" + Helper(ref.letter) + ".Reload()";
  } else {
    lastKind_ = "reload";
    text = Helper(ref.letter) + ".Reload()";
    if (random_() % 2 == 0) {
      // Taken back at once: a reference operation is all or nothing, and
      // one that cannot be undone leaves the scene as it made it.
      lastKind_ = "reload in an undo block, undone";
      text = "undo on (" + text + ")\nmax undo";
    }
  }
  Reload(ref);
  ClearHistory();
  return text;
}

std::string UserSession::SaveAndReopen() {
  lastKind_ = "save and reopen";
  std::string text;
  for (Reference& ref : refs_) {
    ref.persist = random_() % 2 == 0;
    ref.reloadType = static_cast<int>(random_() % 3);
    text += Helper(ref.letter) + ".PersistRef = " + (ref.persist ? "true" : "false") + "\n";
    text += Helper(ref.letter) + ".PersistReloadType = " + std::to_string(ref.reloadType) + "\n";
  }
  text += std::string("saveMaxFile ") + kSceneFile + " quiet:true\nresetMaxFile #noPrompt\nloadMaxFile " + kSceneFile +
          " quiet:true";
  // A reference with persist on and reload type 2 keeps the version it last showed: with version 2
  // on disk and 1 loaded, Step2 stays absent until a later reload.
  for (Reference& ref : refs_)
    if (!(ref.persist && ref.reloadType == 2)) Reload(ref);
  ClearHistory();
  return text;
}

// Only the file on disk moves on, up to version 3. The scene and its history stay as they are
// until a reload or reopening picks the new version up.
std::string UserSession::SourceChange() {
  Reference& ref = refs_[random_() % refs_.size()];
  if (ref.fileVersion + 1 >= kVersions) return "";
  lastKind_ = "source changed";
  ++ref.fileVersion;
  return "deleteFile " + File(ref.letter) + "\ncopyFile " + VersionFile(ref.letter, ref.fileVersion) + " " +
         File(ref.letter);
}

// Out of 100 draws, 55 go to edits, 13 to undo, 6 to redo, 5 to selection sets, 9 to reference
// operations, 6 to reopening and 6 to source changes.
std::string UserSession::NextStep() {
  for (;;) {
    // Counts dropped draws as well, so the step numbers in the script can have gaps.
    ++step_;
    lastKind_.clear();
    std::string text;
    const unsigned draw = random_() % 100;
    if (draw < 55) {
      text = UndoableEdit();
    } else if (draw < 68) {
      if (at_ == 0) continue;
      lastKind_ = "undo";
      // The index moves first: at_ names the scene shown now, and the one before it is the scene
      // to return to.
      scene_ = history_[--at_];
      text = "max undo";
    } else if (draw < 74) {
      if (at_ + 1 >= history_.size()) continue;
      lastKind_ = "redo";
      scene_ = history_[++at_];
      text = "max redo";
    } else if (draw < 79) {
      text = SelectionSetStep();
    } else if (draw < 88) {
      text = ReferenceStep();
    } else if (draw < 94) {
      text = SaveAndReopen();
    } else {
      text = SourceChange();
    }
    // A dropped draw is neither counted nor written to the script.
    if (text.empty()) continue;
    ++counts_[lastKind_];
    steps_.push_back("-- step " + std::to_string(step_) + ": " + lastKind_ + "\n" + text + "\n");
    return text;
  }
}

// Writes names instead of ids and sorts at every level, so the result does not depend on the order
// in which nodes were made.
std::vector<std::string> UserSession::Expected() const {
  std::vector<std::string> lines;
  auto name = [&](int id) { return id < 0 ? std::string() : scene_.nodes.at(id).name; };
  for (const auto& [id, n] : scene_.nodes) {
    if (!Present(n)) continue;
    std::ostringstream line;
    line << n.name << " parent=" << name(n.parent) << " layer=" << n.layer << " mtl=" << n.mtl << " wire=";
    if (n.wire >= 0) line << ColourText(n.wire);
    else line << "any";
    // The two group flags print side by side: 10 for a head, 01 for a member, 00 for neither.
    line << " hidden=" << n.hidden << " frozen=" << n.frozen << " user=" << n.user << " group=" << n.head << n.member
         << " pos=[" << n.x << "," << n.y << "," << n.z << "] owner=" << (n.owner ? std::string(1, n.owner) : "")
         << " mods=";
    for (const auto& [modName, on] : n.mods) line << modName << (on ? "+" : "-") << ",";
    lines.push_back(line.str());
  }
  for (const auto& [set, members] : scene_.sets) {
    std::vector<std::string> names;
    for (int id : members)
      if (Present(scene_.nodes.at(id))) names.push_back(scene_.nodes.at(id).name);
    std::sort(names.begin(), names.end());
    std::string line = "set " + set + ":";
    for (const std::string& n : names) line += " " + n;
    lines.push_back(line);
  }
  std::vector<std::string> excluded;
  for (int id : scene_.excluded)
    if (Present(scene_.nodes.at(id))) excluded.push_back(scene_.nodes.at(id).name);
  std::sort(excluded.begin(), excluded.end());
  // This line is there even when nothing is excluded.
  std::string line = "Lamp excludes:";
  for (const std::string& n : excluded) line += " " + n;
  lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Prelude reads nothing that steps change, so building it at the end gives the same text as before
// the first step.
std::string UserSession::Script() const {
  std::string text = Prelude();
  for (const std::string& step : steps_) text += step;
  return text;
}
