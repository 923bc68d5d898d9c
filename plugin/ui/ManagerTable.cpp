// The manager's reference table and properties panel: rebuilding the rows
// from the scene, filling the panel from the selected helpers, and writing
// the table's selection back into the helpers.
#include "entry/Resources.h"
#include "helper/KelvaronsHelper.h"
#include "params/IParamBlock2.h"
#include "scene/INode.h"
#include "scene/Interface.h"
#include "ui/DisplayTristateCheckBox.h"
#include "ui/KelvaronsQtManager.h"
#include "undo/Hold.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <optional>

namespace {

// A BOOL parameter; fallback when it cannot be read.
bool ReadBool(IParamBlock2* block, ParamID id, bool fallback) {
  // Starting from the fallback means a read that leaves value untouched returns the fallback,
  // since the result of GetValue is not checked.
  int value = fallback ? TRUE : FALSE;
  Interval valid = FOREVER;
  block->GetValue(id, 0, value, valid);
  return value != 0;
}

int ReadInt(IParamBlock2* block, ParamID id) {
  int value = 0;
  Interval valid = FOREVER;
  block->GetValue(id, 0, value, valid);
  return value;
}

// The text is copied into a QString, so callers do not hold on to the block's pointer. Null
// becomes an empty string.
QString ReadText(IParamBlock2* block, ParamID id) {
  const MCHAR* text = nullptr;
  Interval valid = FOREVER;
  block->GetValue(id, 0, text, valid);
  return text ? QString::fromWCharArray(text) : QString();
}

QString YesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }

Qt::CheckState CheckOf(bool on) { return on ? Qt::Checked : Qt::Unchecked; }

// The helpers' six switches as the panel shows several at once.
struct SwitchSummary {
  // Both flags start true and each Add clears one of them. On followed by off clears both, which
  // State reports as partially checked; on twice leaves allOn set and gives checked.
  bool allOn = true;
  bool allOff = true;
  void Add(bool on) { (on ? allOff : allOn) = false; }
  Qt::CheckState State() const { return allOn ? Qt::Checked : allOff ? Qt::Unchecked : Qt::PartiallyChecked; }
};

} // namespace

// Looks through any modifiers to the base object, so a helper with a modifier stack is still
// found. The class ID test is what makes the static_cast valid, and null is returned for
// everything else, including a null node.
KelvaronsHelper* KelvaronsQtManager::HelperOf(INode* node) {
  Object* object = node ? node->GetObjectRef() : nullptr;
  Object* base = object ? object->FindBaseObject() : nullptr;
  if (!base || base->ClassID() != KELVARONS_HELPER_CLASS_ID) return nullptr;
  return static_cast<KelvaronsHelper*>(base);
}

// Rows store handles and not pointers, so a row whose node was deleted since the last rebuild
// gives null instead of a dangling pointer.
INode* KelvaronsQtManager::RowNode(int row) const {
  if (row < 0 || row >= static_cast<int>(rowNodes.size())) return nullptr;
  Interface* core = GetCOREInterface();
  return core ? core->GetINodeByHandle(rowNodes[row]) : nullptr;
}

// Walks the tree depth first and adds a parent before its children. This order becomes the row
// order of the table.
void KelvaronsQtManager::CollectHelperNodes(INode* node, std::vector<INode*>& nodes) {
  if (!node) return;
  if (HelperOf(node)) nodes.push_back(node);
  for (int i = 0; i < node->NumberOfChildren(); ++i) CollectHelperNodes(node->GetChildNode(i), nodes);
}

// Asks for column 0 only, which yields one index per fully selected row instead of one per cell.
// Rows whose node has gone are skipped, so the result can be shorter than the visible selection.
void KelvaronsQtManager::GetSelectedNodes(std::vector<INode*>& nodes) const {
  nodes.clear();
  if (!referenceTable) return;
  for (const QModelIndex& index : referenceTable->selectionModel()->selectedRows(0))
    if (INode* node = RowNode(index.row())) nodes.push_back(node);
}

void KelvaronsQtManager::GetSelectedHelpers(std::vector<KelvaronsHelper*>& helpers) const {
  std::vector<INode*> nodes;
  GetSelectedNodes(nodes);
  helpers.clear();
  for (INode* node : nodes)
    if (KelvaronsHelper* helper = HelperOf(node)) helpers.push_back(helper);
}

// Rebuilds all rows from the scene and restores the selection from the flag stored in each helper,
// so the selection survives the rebuild. It does nothing while OnSelectionChanged is writing those
// flags, because a rebuild then would replace rowNodes under that loop.
void KelvaronsQtManager::PopulateReferences() {
  if (!referenceTable || writingSelection) return;
  // The earlier value is put back at the end, so a call made during another update does not clear
  // the flag before OnSelectionChanged tests it.
  const bool wasUpdating = updating;
  updating = true;
  {
    // With signals blocked, emptying the table and selecting rows do not run OnSelectionChanged on
    // a half-built table, which would write wrong selection flags into the helpers. The inner
    // scope ends the blocking before the explicit call below.
    const QSignalBlocker tableBlocker(referenceTable);
    QItemSelectionModel* selection = referenceTable->selectionModel();
    // Optional because a QSignalBlocker is built only when there is a selection model to block.
    std::optional<QSignalBlocker> selectionBlocker;
    if (selection) selectionBlocker.emplace(selection);
    referenceTable->setRowCount(0);
    rowNodes.clear();
    Interface* core = GetCOREInterface();
    if (!core) {
      updating = wasUpdating;
      return;
    }
    std::vector<INode*> nodes;
    CollectHelperNodes(core->GetRootNode(), nodes);
    referenceTable->setRowCount(static_cast<int>(nodes.size()));
    for (int row = 0; row < static_cast<int>(nodes.size()); ++row) {
      INode* node = nodes[row];
      // Handles are added in row order, so rowNodes[row] always belongs to the table row of that
      // number. RowNode depends on this.
      rowNodes.push_back(node->GetHandle());
      // These defaults show when the helper has no parameter block. They match the fallbacks used
      // below: active yes, both proxies no, and empty file names.
      QString texts[6] = {QString::fromWCharArray(node->GetName()), YesNo(true), YesNo(false), YesNo(false)};
      bool selected = false;
      KelvaronsHelper* helper = HelperOf(node);
      if (IParamBlock2* block = helper ? helper->GetParamBlock(0) : nullptr) {
        texts[1] = YesNo(ReadBool(block, PB_ACTIVE, true));
        texts[2] = YesNo(ReadBool(block, PB_USE_PROXY_IN_VIEWPORT, false));
        texts[3] = YesNo(ReadBool(block, PB_USE_PROXY_IN_RENDER, false));
        texts[4] = ReadText(block, PB_FILE_NAME);
        texts[5] = ReadText(block, PB_PROXY_FILE_NAME);
        selected = KelvaronsHelper::IsSelectedInManager(helper) != 0;
      }
      for (int column = 0; column < 6; ++column) {
        // The table takes ownership of each item in setItem and deletes it when setRowCount(0)
        // removes the rows.
        auto* item = new QTableWidgetItem(texts[column]);
        if (column >= 1 && column <= 3) item->setTextAlignment(Qt::AlignCenter);
        referenceTable->setItem(row, column, item);
      }
      // The flags add the row without clearing, so rows selected earlier in the loop stay
      // selected.
      if (selected && selection)
        selection->select(referenceTable->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  updating = wasUpdating;
  // Called by hand because the blocked signals never reported the new selection; it updates the
  // buttons and the panel.
  OnSelectionChanged();
}

// Stores the table's selection in the helpers, then enables the commands and refills the panel.
// During an update only the second half runs, since the table does not yet reflect a choice by the
// user.
void KelvaronsQtManager::OnSelectionChanged() {
  QItemSelectionModel* selection = referenceTable ? referenceTable->selectionModel() : nullptr;
  if (!updating && selection) {
    theHold.Begin();
    writingSelection = true;
    for (int row = 0; row < static_cast<int>(rowNodes.size()); ++row) {
      KelvaronsHelper* helper = HelperOf(RowNode(row));
      IParamBlock2* block = helper ? helper->GetParamBlock(0) : nullptr;
      if (!block) continue;
      const bool selected = selection->isRowSelected(row, QModelIndex());
      // Only differences are written. Moving the selection from row 0 to row 2 writes FALSE to the
      // first helper and TRUE to the third, and leaves row 1 untouched.
      if (ReadBool(block, PB_SELECTED_IN_MANAGER, false) != selected)
        block->SetValue(PB_SELECTED_IN_MANAGER, 0, selected ? TRUE : FALSE);
    }
    // Lowered only after the last write, so a PopulateReferences call set off by any of the writes
    // returns at once.
    writingSelection = false;
    theHold.Accept(GetString(168));
  }
  std::vector<INode*> nodes;
  GetSelectedNodes(nodes);
  const bool any = !nodes.empty();
  // Buttons and actions that do not exist are skipped, so this can run with only some of them
  // created.
  for (QToolButton* button : {reloadButton, removeButton, resetButton, duplicateButton, mergeButton})
    if (button) button->setEnabled(any);
  for (QAction* action : {reloadAction, removeAction, resetAction, duplicateAction, mergeAction})
    if (action) action->setEnabled(any);
  RefreshProperties();
}

void KelvaronsQtManager::RefreshProperties() {
  // Raised for the whole refill, so the edit handlers ignore the signals the widgets send while
  // their values are set.
  updating = true;
  std::vector<INode*> nodes;
  GetSelectedNodes(nodes);
  std::vector<KelvaronsHelper*> helpers;
  GetSelectedHelpers(helpers);
  DisplayTristateCheckBox* const checks[] = {activeCheck,      useNamePrefixCheck, proxyViewportCheck,
                                             proxyRenderCheck, persistCheck,       overlayCheck};
  // Has to keep the same order as checks, because one index addresses both arrays and summaries.
  // kPersist is the position of PB_PERSIST_REF in that order.
  const ParamID switches[] = {PB_ACTIVE,       PB_USE_NAME_PREFIX, PB_USE_PROXY_IN_VIEWPORT, PB_USE_PROXY_IN_RENDER,
                              PB_PERSIST_REF, PB_OVERLAY};
  constexpr int kPersist = 4;
  // A stored value that matches no item, such as 7 with three items, shows as no choice and leaves
  // the stored parameter unchanged.
  const auto comboIndex = [this](int index) { return index >= 0 && index < reloadTypeCombo->count() ? index : -1; };

  if (helpers.empty()) {
    propertiesPanel->setEnabled(false);
    nameEdit->clear();
    fileNameEdit->clear();
    proxyFileNameEdit->clear();
    for (DisplayTristateCheckBox* check : checks) check->setCheckState(Qt::Unchecked);
    reloadTypeCombo->setCurrentIndex(-1);
    reloadTypeCombo->setEnabled(false);
  } else if (helpers.size() == 1) {
    propertiesPanel->setEnabled(true);
    nameEdit->setEnabled(true);
    nameEdit->setText(nodes.empty() ? QString() : QString::fromWCharArray(nodes.front()->GetName()));
    if (IParamBlock2* block = helpers.front()->GetParamBlock(0)) {
      activeCheck->setCheckState(CheckOf(ReadBool(block, PB_ACTIVE, true)));
      useNamePrefixCheck->setCheckState(CheckOf(ReadBool(block, PB_USE_NAME_PREFIX, false)));
      fileNameEdit->setText(ReadText(block, PB_FILE_NAME));
      proxyViewportCheck->setCheckState(CheckOf(ReadBool(block, PB_USE_PROXY_IN_VIEWPORT, false)));
      proxyRenderCheck->setCheckState(CheckOf(ReadBool(block, PB_USE_PROXY_IN_RENDER, false)));
      proxyFileNameEdit->setText(ReadText(block, PB_PROXY_FILE_NAME));
      const bool persist = ReadBool(block, PB_PERSIST_REF, false);
      persistCheck->setCheckState(CheckOf(persist));
      // The reload setting can be edited only while persist is on, the same rule OnPersistToggled
      // applies to a click.
      reloadTypeCombo->setEnabled(persist);
      overlayCheck->setCheckState(CheckOf(ReadBool(block, PB_OVERLAY, false)));
      reloadTypeCombo->setCurrentIndex(comboIndex(ReadInt(block, PB_PERSIST_RELOAD_TYPE)));
    }
  } else {
    propertiesPanel->setEnabled(true);
    // A placeholder in a disabled field: a name cannot be shared, and setText() leaves the field
    // unmodified, so OnNameEdited does not take it for a new name.
    nameEdit->setText(QStringLiteral("<Multiple Selected>"));
    nameEdit->setEnabled(false);
    SwitchSummary summaries[6];
    QString fileText, proxyText;
    int reloadIndex = -1;
    bool reloadAllEqual = true, first = true;
    for (KelvaronsHelper* helper : helpers) {
      IParamBlock2* block = helper->GetParamBlock(0);
      if (!block) continue;
      // The fallback is true for PB_ACTIVE alone, as in the display of a single helper.
      for (int i = 0; i < 6; ++i) summaries[i].Add(ReadBool(block, switches[i], switches[i] == PB_ACTIVE));
      const int reloadType = ReadInt(block, PB_PERSIST_RELOAD_TYPE);
      const QString file = ReadText(block, PB_FILE_NAME);
      const QString proxy = ReadText(block, PB_PROXY_FILE_NAME);
      // The first helper with a block sets the values that the later ones are compared with.
      if (first) {
        fileText = file;
        proxyText = proxy;
        reloadIndex = reloadType;
        first = false;
        continue;
      }
      // Once cleared, the text stays blank. For a.max, b.max, a.max the second file clears it, and
      // the third differs from the blank text and clears it again.
      if (file != fileText) fileText.clear();
      if (proxy != proxyText) proxyText.clear();
      // A separate flag is needed here because the index cannot be blanked as the texts are; the
      // combo shows -1 when the types differ.
      if (reloadType != reloadIndex) reloadAllEqual = false;
    }
    for (int i = 0; i < 6; ++i) checks[i]->setCheckState(summaries[i].State());
    // Enabled if at least one helper has persist on, so a mixed selection can still be given a
    // common reload type.
    reloadTypeCombo->setEnabled(!summaries[kPersist].allOff);
    reloadTypeCombo->setCurrentIndex(reloadAllEqual ? comboIndex(reloadIndex) : -1);
    fileNameEdit->setText(fileText);
    proxyFileNameEdit->setText(proxyText);
  }
  updating = false;
}
