/*
 * Runs a dialog that collects a scope, a set of categories and a set of parameters, and hands them
 * to the reset as a mode and two bit arrays. Order ties the parts together: index i is at once a
 * box, its settings key and its bit. Changes flow through UpdateState into ApplyState, which works
 * out afresh what is enabled and what the two All boxes show, while the shared updating flag stops
 * the signals this raises from coming back in. Settings are loaded when the dialog is shown, and
 * saved when it closes or a reset is confirmed.
 */
#include "ui/KelvaronsQtAdvancedReset.h"

#include "core/BitArray.h"
#include "helper/CoreInterface.h"
#include "ui/DisplayTristateCheckBox.h"
#include "ui/KelvaronsQtManager.h"
#include "util/IniSettings.h"
#include "util/MaxScript.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These two values serve as the radio buttons' ids, as the stored selection setting and as the
// mode passed to AdvancedReset, so changing one also changes how saved settings are read.
constexpr int kReferencesMode = 1;
constexpr int kNodesMode = 2;
// The parameter box that a node-scope reset has no list for.
constexpr int kDeletedNodesBit = 8;

constexpr const wchar_t* kSelectionKey = L"AdvReset_Selection";
// In bit order: the categories, then the parameters.
constexpr const wchar_t* kCategoryKeys[] = {
    L"AdvReset_UIGeometry", L"AdvReset_UIShapes",      L"AdvReset_UILights",          L"AdvReset_UICameras",
    L"AdvReset_UIHelpers",  L"AdvReset_UISpaceWarps", L"AdvReset_UIParticleSystems", L"AdvReset_UIBoneObjects"};
// The last entry has index 8, which is kDeletedNodesBit; a key inserted before it moves that bit
// and needs the box texts in BuildUi changed alike.
constexpr const wchar_t* kParameterKeys[] = {
    L"AdvReset_UIBaseObject", L"AdvReset_UIModifiers",        L"AdvReset_UITransform",
    L"AdvReset_UIMaterial",   L"AdvReset_UIObjectProperties", L"AdvReset_UIParenting",
    L"AdvReset_UIName",       L"AdvReset_UILayer",            L"AdvReset_UIDeletedNodes"};

// With 8 boxes, 0 checked gives Unchecked, 8 gives Checked and 3 gives PartiallyChecked. An empty
// list counts as Unchecked, because the zero test comes first.
Qt::CheckState Summary(const QList<QCheckBox*>& checks) {
  const auto on = std::count_if(checks.begin(), checks.end(), [](QCheckBox* c) { return c->isChecked(); });
  if (on == 0) return Qt::Unchecked;
  return on == checks.size() ? Qt::Checked : Qt::PartiallyChecked;
}

// Bit i stands for box i, and the array is as long as the list. Whether a box is enabled plays no
// part.
BitArray BitsOf(const QList<QCheckBox*>& checks) {
  BitArray bits;
  bits.SetSize(static_cast<int>(checks.size()));
  bits.ClearAll();
  for (int i = 0; i < checks.size(); ++i)
    if (checks[i]->isChecked()) bits.Set(i);
  return bits;
}

// A missing or empty key reads as 1, a text that is no number as 0.
int ReadKey(const wchar_t* key) {
  int value = 1;
  if (!GetIniInt(key, value)) value = 1;
  return value;
}

} // namespace

KelvaronsQtAdvancedReset::KelvaronsQtAdvancedReset(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Kelvarons Advanced Reset"));
  setFixedSize(300, 420);
  setModal(false);
  BuildUi();
}

KelvaronsQtAdvancedReset::~KelvaronsQtAdvancedReset() = default;

// Fills in the caller's All box and box list through the references all and checks. The boxes are
// appended in the order of texts, which is what gives each its key and bit.
QGroupBox* KelvaronsQtAdvancedReset::BuildGroup(const QString& title, const QStringList& texts, int rows,
                                                 DisplayTristateCheckBox*& all, QList<QCheckBox*>& checks,
                                                 void (KelvaronsQtAdvancedReset::*allSlot)(Qt::CheckState)) {
  auto* group = new QGroupBox(title, this);
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(10, 6, 10, 6);
  layout->setSpacing(4);
  all = new DisplayTristateCheckBox(QStringLiteral("All"), group);
  layout->addWidget(all);
  auto* grid = new QGridLayout();
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(4);
  for (int i = 0; i < texts.size(); ++i) {
    auto* box = new QCheckBox(texts[i], group);
    // Fills column by column: with 4 rows, box 5 lands in row 1, column 1.
    grid->addWidget(box, i % rows, i / rows);
    checks.append(box);
  }
  layout->addLayout(grid);
  // The slot comes in as a member pointer, so one builder serves both groups. The signal carries a
  // plain int, hence the cast back to a check state.
  connect(all, &QCheckBox::stateChanged, this,
          [this, allSlot](int state) { (this->*allSlot)(static_cast<Qt::CheckState>(state)); });
  for (QCheckBox* box : checks)
    connect(box, &QCheckBox::stateChanged, this, [this] {
      // While several boxes are being set by code, the summary waits for the single ApplyState at
      // the end instead of running for each box.
      if (!updating) UpdateState();
    });
  return group;
}

void KelvaronsQtAdvancedReset::BuildUi() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(10, 10, 10, 10);
  root->setSpacing(8);

  selectionGroup = new QGroupBox(QStringLiteral("Selection:"), this);
  auto* selection = new QVBoxLayout(selectionGroup);
  selection->setContentsMargins(10, 6, 10, 6);
  selection->setSpacing(4);
  referencesRadio = new QRadioButton(QStringLiteral("Selected References"), selectionGroup);
  nodesRadio = new QRadioButton(QStringLiteral("Selected Nodes"), selectionGroup);
  selection->addWidget(referencesRadio);
  selection->addWidget(nodesRadio);
  // Checked before the signals are connected: the slot would reach ApplyState, which uses groups
  // and boxes that are only built further down.
  referencesRadio->setChecked(true);
  modeButtonGroup = new QButtonGroup(this);
  modeButtonGroup->addButton(referencesRadio, kReferencesMode);
  modeButtonGroup->addButton(nodesRadio, kNodesMode);
  // Switching the mode toggles both radios, so the slot runs twice. That does no harm, as
  // ApplyState derives everything from the current state.
  connect(referencesRadio, &QAbstractButton::toggled, this, &KelvaronsQtAdvancedReset::onSelectionModeChanged);
  connect(nodesRadio, &QAbstractButton::toggled, this, &KelvaronsQtAdvancedReset::onSelectionModeChanged);
  root->addWidget(selectionGroup);

  // The texts must stay in the order of kCategoryKeys, or saved settings and reset bits would
  // apply to the wrong boxes.
  categoryGroup = BuildGroup(QStringLiteral("Category:"),
                             {QStringLiteral("Geometry"), QStringLiteral("Shapes"), QStringLiteral("Lights"),
                              QStringLiteral("Cameras"), QStringLiteral("Helpers"), QStringLiteral("Space Warps"),
                              QStringLiteral("Particle Systems"), QStringLiteral("Bone Objects")},
                             4, categoryAllCheck, categoryChecks, &KelvaronsQtAdvancedReset::onCategoryAllToggled);
  root->addWidget(categoryGroup);
  // Same order as kParameterKeys. With 5 rows the first five boxes fill column 0 and the other
  // four column 1.
  parametersGroup = BuildGroup(QStringLiteral("Parameters:"),
                               {QStringLiteral("Base Object"), QStringLiteral("Modifiers"), QStringLiteral("Transform"),
                                QStringLiteral("Material"), QStringLiteral("Object Properties"),
                                QStringLiteral("Parenting"), QStringLiteral("Name"), QStringLiteral("Layer"),
                                QStringLiteral("Deleted Nodes")},
                               5, parametersAllCheck, parameterChecks,
                               &KelvaronsQtAdvancedReset::onParametersAllToggled);
  root->addWidget(parametersGroup);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(0, 4, 0, 0);
  buttons->setSpacing(10);
  resetPushButton = new QPushButton(QStringLiteral("Reset"), this);
  closePushButton = new QPushButton(QStringLiteral("Close"), this);
  for (QPushButton* button : {resetPushButton, closePushButton}) {
    button->setFixedHeight(28);
    buttons->addWidget(button);
  }
  connect(resetPushButton, &QAbstractButton::clicked, this, &KelvaronsQtAdvancedReset::onResetPressed);
  connect(closePushButton, &QAbstractButton::clicked, this, &QWidget::close);
  root->addLayout(buttons);

  const std::pair<QObject*, const char*> named[] = {
      {selectionGroup, "selectionGroup"},     {referencesRadio, "referencesRadio"},
      {nodesRadio, "nodesRadio"},             {categoryGroup, "categoryGroup"},
      {categoryAllCheck, "categoryAllCheck"}, {parametersGroup, "parametersGroup"},
      {parametersAllCheck, "parametersAllCheck"}, {resetPushButton, "resetPushButton"},
      {closePushButton, "closePushButton"}};
  for (const auto& [object, name] : named) object->setObjectName(QLatin1String(name));
  // The dialog filters its own events, so eventFilter sees a key press before the dialog's normal
  // handling. Presses that a focused child leaves unaccepted travel up to the dialog and arrive
  // there too.
  installEventFilter(this);
}

// Raises the flag that ApplyState lowers again when it is done.
void KelvaronsQtAdvancedReset::UpdateState() {
  updating = true;
  ApplyState();
}

// Expects updating to be set already. Setting an All box below emits stateChanged, which leads to
// SetGroupChecked; without the flag a partial summary would arrive there as "not checked" and
// clear the whole group.
void KelvaronsQtAdvancedReset::ApplyState() {
  // A disabled box keeps its state, and that state still counts in the All
  // boxes and in the reset's bits.
  const bool references = referencesRadio->isChecked();
  categoryGroup->setEnabled(references);
  categoryAllCheck->setEnabled(references);
  for (QCheckBox* box : categoryChecks) box->setEnabled(references);
  parametersAllCheck->setEnabled(true);
  // In node mode only box 8 is disabled; the other parameters stay available in both modes.
  for (int i = 0; i < parameterChecks.size(); ++i) parameterChecks[i]->setEnabled(references || i != kDeletedNodesBit);
  categoryAllCheck->setCheckState(Summary(categoryChecks));
  parametersAllCheck->setCheckState(Summary(parameterChecks));
  updating = false;
}

// Carries a click on an All box to its group, disabled boxes included. The early return drops the
// signal when ApplyState itself changed the All box. The flag stays up across the loop, and
// ApplyState lowers it.
void KelvaronsQtAdvancedReset::SetGroupChecked(const QList<QCheckBox*>& checks, Qt::CheckState state) {
  if (updating) return;
  updating = true;
  for (QCheckBox* box : checks) box->setChecked(state == Qt::Checked);
  ApplyState();
}

void KelvaronsQtAdvancedReset::onCategoryAllToggled(Qt::CheckState state) { SetGroupChecked(categoryChecks, state); }
void KelvaronsQtAdvancedReset::onParametersAllToggled(Qt::CheckState state) {
  SetGroupChecked(parameterChecks, state);
}
void KelvaronsQtAdvancedReset::onSelectionModeChanged() {
  if (!updating) UpdateState();
}
void KelvaronsQtAdvancedReset::onCategoryCheckChanged() {
  if (!updating) UpdateState();
}
void KelvaronsQtAdvancedReset::onParametersCheckChanged() {
  if (!updating) UpdateState();
}

// Holds the flag while the stored values go in, then brings the dialog up to date once. A stored
// selection other than 2 picks references, and since missing keys read as 1, a first use starts
// with references and all boxes on.
void KelvaronsQtAdvancedReset::LoadAdvancedResetSettings() {
  updating = true;
  (ReadKey(kSelectionKey) == kNodesMode ? nodesRadio : referencesRadio)->setChecked(true);
  for (int i = 0; i < categoryChecks.size(); ++i) categoryChecks[i]->setChecked(ReadKey(kCategoryKeys[i]) != 0);
  for (int i = 0; i < parameterChecks.size(); ++i) parameterChecks[i]->setChecked(ReadKey(kParameterKeys[i]) != 0);
  updating = false;
  UpdateState();
}

// Boxes are written as they stand, also those disabled in the current mode, so their choice is
// still there when the mode changes back.
void KelvaronsQtAdvancedReset::SaveAdvancedResetSettings() {
  SetIniInt(kSelectionKey, nodesRadio->isChecked() ? kNodesMode : kReferencesMode);
  for (int i = 0; i < categoryChecks.size(); ++i) SetIniInt(kCategoryKeys[i], categoryChecks[i]->isChecked() ? 1 : 0);
  for (int i = 0; i < parameterChecks.size(); ++i)
    SetIniInt(kParameterKeys[i], parameterChecks[i]->isChecked() ? 1 : 0);
}

void KelvaronsQtAdvancedReset::onResetPressed() {
  const bool references = referencesRadio->isChecked();
  const QString text = QStringLiteral("Are you sure you want to reset the selected %1?, this operation can't be undone.")
                           .arg(references ? QStringLiteral("references") : QStringLiteral("nodes"));
  QMessageBox box(QMessageBox::Question, QStringLiteral("Advance Reset"), text, QMessageBox::Yes | QMessageBox::No,
                  this);
  box.setDefaultButton(QMessageBox::No);
  // Anything but a clear Yes leaves both the scene and the stored settings alone.
  if (box.exec() != QMessageBox::Yes) return;
  const BitArray categories = BitsOf(categoryChecks);
  const BitArray parameters = BitsOf(parameterChecks);
  // Written first, so that the choice survives a reset that fails.
  SaveAdvancedResetSettings();
  // The bits include disabled boxes, so in node mode the category bits and bit 8 are passed just
  // as they are checked. Both arrays are locals, lent for the length of the call.
  GetKelvaronsInterface()->AdvancedReset(references ? kReferencesMode : kNodesMode, &categories, &parameters, nullptr,
                                         nullptr);
  // The manager window may not exist or may be hidden; its list is filled again only when it is on
  // view.
  if (theManagerWindow && theManagerWindow->isVisible()) theManagerWindow->PopulateReferences();
}

void KelvaronsQtAdvancedReset::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each show event reads the stored values again and so replaces whatever the boxes held before.
  LoadAdvancedResetSettings();
}

void KelvaronsQtAdvancedReset::closeEvent(QCloseEvent* event) {
  SaveAdvancedResetSettings();
  QDialog::closeEvent(event);
}

// Sends undo and redo keys to the host application, whose history is the one meant here, and
// returns true so that the dialog does not handle them as well. Other events go on to the base
// class.
bool KelvaronsQtAdvancedReset::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->matches(QKeySequence::Undo)) {
    RunMAXScript(L"max undo", FALSE, nullptr);
    return true;
  }
  // Ctrl+Alt+Z is accepted as redo besides the platform's own shortcut. It does not match the undo
  // test above, since a key sequence matches only with exactly its own modifiers.
  const bool ctrlAltZ = (key->modifiers() & Qt::ControlModifier) && (key->modifiers() & Qt::AltModifier) &&
                        key->key() == Qt::Key_Z;
  if (key->matches(QKeySequence::Redo) || ctrlAltZ) {
    RunMAXScript(L"max redo", FALSE, nullptr);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
