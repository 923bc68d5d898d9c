/*
 * Builds the manager window, keeps its geometry in the INI file and ties it to the host's
 * notifications and undo keys. The constructor lays out all widgets once; each show then restores
 * the geometry, registers the notifications and refills the table, and each close or hide undoes
 * this through one shared routine. Notification callbacks are plain functions that find the window
 * through a process-wide pointer, so they must be unregistered before the window goes. User input
 * leaves here as signals to the On... slots, while the delegate at the end only alters how table
 * cells are painted.
 */
#include "ui/KelvaronsQtManager.h"

#include "notify/Notify.h"
#include "ui/DisplayTristateCheckBox.h"
#include "ui/ToolIcons.h"
#include "util/IniSettings.h"
#include "util/MaxScript.h"
#include "util/Settings.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The notification callbacks are registered with a null parameter, so this pointer is their only
// way to the window. A QPointer turns null when its object is destroyed, which is why each
// callback tests it first.
QPointer<KelvaronsQtManager> theManagerWindow;
// Typed as QDialog because LeaveScreen needs only isVisible and close, so this file does not have
// to include the dialog's header.
QPointer<QDialog> theAdvancedResetDialog;

namespace {

// RestoreWindowGeometry falls back on these one value at a time: a stored width of 900 with no
// stored height gives 900 x 400.
constexpr int kDefaultWidth = 720;
constexpr int kDefaultHeight = 400;
constexpr int kDefaultPos = 200;

// The codes that make a shown window rebuild its table: after a new scene,
// after a reset, after a merge, after a file open.
constexpr int kRefreshCodes[] = {NOTIFY_SYSTEM_POST_NEW, NOTIFY_SYSTEM_POST_RESET, NOTIFY_FILE_POST_MERGE,
                                 NOTIFY_FILE_POST_OPEN};

// Runs only between a show and the next close or hide, as the registration lasts just that long. A
// hidden window needs no refresh because showEvent rebuilds the table anyway.
void OnManagerNotifyRefresh(void*, NotifyInfo*) {
  if (theManagerWindow) theManagerWindow->PopulateReferences();
}

// Covers a host shutdown with the window still on screen; a window closed earlier has already
// written its geometry in LeaveScreen.
void OnManagerNotifySaveGeometry(void*, NotifyInfo*) {
  if (theManagerWindow) theManagerWindow->SaveWindowGeometry();
}

// The label of a panel row, of a fixed width.
QLabel* FixedLabel(const QString& text, int width, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFixedWidth(width);
  return label;
}

// "..." beside a file name: never a default button, so Enter in a field of
// the panel only ends the edit.
QPushButton* BrowseButton(QWidget* parent) {
  auto* button = new QPushButton(QStringLiteral("..."), parent);
  button->setFixedSize(30, 19);
  // A QPushButton inside a QDialog starts out as auto-default, so leaving these calls out would
  // let Enter press it.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// stateChanged carries an int while the slots take Qt::CheckState, hence the cast in the lambda.
// Passing window as the context object ends the connection when the window is destroyed. The
// signal also fires when code changes the box, not only on a click, so a slot that writes to
// helpers must be able to tell the two apart.
void ConnectCheck(DisplayTristateCheckBox* box, KelvaronsQtManager* window,
                  void (KelvaronsQtManager::*slot)(Qt::CheckState)) {
  QObject::connect(box, &QCheckBox::stateChanged, window,
                   [window, slot](int state) { (window->*slot)(static_cast<Qt::CheckState>(state)); });
}

} // namespace

// The table gets its rows later, from PopulateReferences in showEvent.
KelvaronsQtManager::KelvaronsQtManager(QWidget* parent) : QDialog(parent) { BuildUi(); }

// The Qt parent can destroy the window without a close event, and the host would then keep calling
// the registered functions. After an ordinary close this call does nothing.
KelvaronsQtManager::~KelvaronsQtManager() { UnregisterManagerNotifications(); }

// Creates each widget before anything uses its field: signals are connected once their senders
// exist, object names are set after all widgets are made, and RefreshProperties comes last.
void KelvaronsQtManager::BuildUi() {
  setWindowTitle(QStringLiteral("Kelvarons"));
  // The new hints are added to the flags QDialog already has. setWindowFlags hides a visible
  // window, which does no harm here since nothing is shown yet.
  setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  setMinimumSize(305, 350);
  RestoreWindowGeometry();

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  root->setSpacing(2);

  menuBar = new QMenuBar(this);
  menuBar->setObjectName(QStringLiteral("menuBar"));
  // Set as the layout's menu bar rather than added as a widget, so it spans the full width outside
  // the 4 pixel margins.
  root->setMenuBar(menuBar);
  // Adds one menu entry bound to a slot without arguments; the checked flag that triggered carries
  // is dropped. Commands that start with enabled false stay grey until other code enables them.
  auto item = [this](QMenu* menu, const QString& text, void (KelvaronsQtManager::*slot)(), bool enabled) {
    QAction* action = menu->addAction(text);
    connect(action, &QAction::triggered, this, slot);
    action->setEnabled(enabled);
    return action;
  };
  referenceMenu = menuBar->addMenu(QStringLiteral("&Reference"));
  addAction = item(referenceMenu, QStringLiteral("&Add"), &KelvaronsQtManager::OnAddPressed, true);
  reloadAction = item(referenceMenu, QStringLiteral("&Reload"), &KelvaronsQtManager::OnReloadPressed, false);
  removeAction = item(referenceMenu, QStringLiteral("&Remove"), &KelvaronsQtManager::OnRemovePressed, false);
  resetAction = item(referenceMenu, QStringLiteral("R&eset"), &KelvaronsQtManager::OnResetPressed, false);
  duplicateAction = item(referenceMenu, QStringLiteral("&Duplicate"), &KelvaronsQtManager::OnDuplicatePressed, false);
  mergeAction = item(referenceMenu, QStringLiteral("&Merge"), &KelvaronsQtManager::OnMergePressed, false);
  referenceMenu->addSeparator();
  closeAction = referenceMenu->addAction(QStringLiteral("&Close"));
  // Connected by hand because QWidget::close returns bool and so does not fit the slot type that
  // the item lambda takes. Going through close makes closeEvent run, as with the title bar button.
  connect(closeAction, &QAction::triggered, this, &QWidget::close);
  toolsMenu = menuBar->addMenu(QStringLiteral("&Tools"));
  advancedResetAction = item(toolsMenu, QStringLiteral("&Advanced Reset"), &KelvaronsQtManager::OnAdvancedReset, true);
  optionsMenu = menuBar->addMenu(QStringLiteral("&Options"));
  showDupNamesWarningsAction = optionsMenu->addAction(QStringLiteral("&Show Duplicated Names Warnings"));
  showDupNamesWarningsAction->setCheckable(true);
  showDupNamesWarningsAction->setChecked(ShowDuplicatedNamesWarning() != FALSE);
  // triggered fires when the user picks the entry but not on setChecked, so the setChecked calls
  // here and in showEvent never write the setting back.
  connect(showDupNamesWarningsAction, &QAction::triggered, this, &KelvaronsQtManager::OnToggleShowDupNamesWarnings);
  helpMenu = menuBar->addMenu(QStringLiteral("&Help"));
  helpAction = item(helpMenu, QStringLiteral("Kelvarons &Help..."), &KelvaronsQtManager::OnHelp, true);
  aboutAction = item(helpMenu, QStringLiteral("&About"), &KelvaronsQtManager::OnAbout, true);

  auto* tools = new QHBoxLayout();
  tools->setSpacing(1);
  addButton = CreateToolButton(QStringLiteral("Add"), QStringLiteral("Add Reference"));
  reloadButton = CreateToolButton(QStringLiteral("Reload"), QStringLiteral("Reload Reference"));
  removeButton = CreateToolButton(QStringLiteral("Remove"), QStringLiteral("Remove Reference"));
  resetButton = CreateToolButton(QStringLiteral("Reset"), QStringLiteral("Reset Reference"));
  duplicateButton = CreateToolButton(QStringLiteral("Duplicate"), QStringLiteral("Duplicate Reference"));
  mergeButton = CreateToolButton(QStringLiteral("Merge"), QStringLiteral("Merge Reference"));
  const std::pair<QToolButton*, void (KelvaronsQtManager::*)()> buttons[] = {
      {addButton, &KelvaronsQtManager::OnAddPressed},         {reloadButton, &KelvaronsQtManager::OnReloadPressed},
      {removeButton, &KelvaronsQtManager::OnRemovePressed},   {resetButton, &KelvaronsQtManager::OnResetPressed},
      {duplicateButton, &KelvaronsQtManager::OnDuplicatePressed}, {mergeButton, &KelvaronsQtManager::OnMergePressed}};
  for (const auto& [button, slot] : buttons) {
    connect(button, &QToolButton::clicked, this, slot);
    // Add alone starts enabled, matching the menu, where the other five commands of this row also
    // start disabled.
    button->setEnabled(button == addButton);
    tools->addWidget(button);
  }
  tools->addStretch(1);
  root->addLayout(tools);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  root->addWidget(line);

  propertiesPanel = new QWidget(this);
  propertiesPanel->setObjectName(QStringLiteral("propertiesPanel"));
  auto* panel = new QVBoxLayout(propertiesPanel);
  panel->setContentsMargins(0, 4, 0, 2);
  panel->setSpacing(2);

  auto* row1 = new QHBoxLayout();
  row1->setSpacing(10);
  row1->addSpacing(8);
  activeCheck = new DisplayTristateCheckBox(QStringLiteral("Active"), propertiesPanel);
  activeCheck->setFixedWidth(99);
  useNamePrefixCheck = new DisplayTristateCheckBox(QStringLiteral("Use Name Prefix"), propertiesPanel);
  row1->addWidget(activeCheck);
  row1->addWidget(useNamePrefixCheck);
  row1->addStretch(1);
  panel->addLayout(row1);

  auto* row2 = new QHBoxLayout();
  row2->setSpacing(4);
  row2->addSpacing(8);
  row2->addWidget(FixedLabel(QStringLiteral("Name:"), 50, propertiesPanel));
  nameEdit = new QLineEdit(propertiesPanel);
  nameEdit->setFixedHeight(19);
  row2->addWidget(nameEdit);
  row2->addSpacing(9);
  panel->addLayout(row2);

  auto* row3 = new QHBoxLayout();
  row3->setSpacing(4);
  row3->addSpacing(8);
  row3->addWidget(FixedLabel(QStringLiteral("File Name:"), 50, propertiesPanel));
  fileNameEdit = new QLineEdit(propertiesPanel);
  fileNameEdit->setFixedHeight(19);
  row3->addWidget(fileNameEdit);
  browseFileButton = BrowseButton(propertiesPanel);
  row3->addWidget(browseFileButton);
  row3->addSpacing(9);
  panel->addLayout(row3);
  panel->addSpacing(6);

  proxyGroup = new QGroupBox(QStringLiteral("Proxy"), propertiesPanel);
  auto* proxy = new QVBoxLayout(proxyGroup);
  proxy->setContentsMargins(3, 2, 3, 2);
  proxy->setSpacing(1);
  auto* proxyA = new QHBoxLayout();
  proxyA->setSpacing(10);
  proxyViewportCheck = new DisplayTristateCheckBox(QStringLiteral("Use in Viewport"), proxyGroup);
  proxyRenderCheck = new DisplayTristateCheckBox(QStringLiteral("Use in Render"), proxyGroup);
  proxyA->addWidget(proxyViewportCheck);
  proxyA->addWidget(proxyRenderCheck);
  proxyA->addStretch(1);
  proxy->addLayout(proxyA);
  auto* proxyB = new QHBoxLayout();
  proxyB->setSpacing(4);
  proxyB->addWidget(FixedLabel(QStringLiteral("Proxy File Name:"), 80, proxyGroup));
  proxyFileNameEdit = new QLineEdit(proxyGroup);
  proxyFileNameEdit->setFixedHeight(19);
  proxyB->addWidget(proxyFileNameEdit);
  browseProxyFileButton = BrowseButton(proxyGroup);
  proxyB->addWidget(browseProxyFileButton);
  proxy->addLayout(proxyB);
  panel->addWidget(proxyGroup);

  advancedGroup = new QGroupBox(QStringLiteral("Advanced"), propertiesPanel);
  auto* advanced = new QVBoxLayout(advancedGroup);
  advanced->setContentsMargins(4, 2, 4, 0);
  advanced->setSpacing(1);
  auto* advancedA = new QHBoxLayout();
  advancedA->setSpacing(6);
  persistCheck = new DisplayTristateCheckBox(QStringLiteral("Persist in Scene"), advancedGroup);
  advancedA->addWidget(persistCheck);
  advancedA->addSpacing(10);
  advancedA->addWidget(new QLabel(QStringLiteral("Reload:"), advancedGroup));
  reloadTypeCombo = new QComboBox(advancedGroup);
  reloadTypeCombo->setFixedHeight(19);
  // OnReloadTypeChanged receives the position in this list: 0 for always, 1 for a changed file, 2
  // for manually. Reordering the texts would change the number that each choice sends.
  reloadTypeCombo->addItems({QStringLiteral("Reload always"), QStringLiteral("Reload if file has changed"),
                             QStringLiteral("Reload manually")});
  advancedA->addWidget(reloadTypeCombo);
  advancedA->addStretch(1);
  advanced->addLayout(advancedA);
  auto* advancedB = new QHBoxLayout();
  overlayCheck = new DisplayTristateCheckBox(QStringLiteral("Overlay"), advancedGroup);
  advancedB->addWidget(overlayCheck);
  advancedB->addStretch(1);
  advanced->addLayout(advancedB);
  panel->addWidget(advancedGroup);
  root->addWidget(propertiesPanel);

  // editingFinished comes on Enter or on losing the focus, not on each keystroke, so a name is
  // handled once as a whole. Setting the text from code does not emit it.
  connect(nameEdit, &QLineEdit::editingFinished, this, &KelvaronsQtManager::OnNameEdited);
  connect(fileNameEdit, &QLineEdit::editingFinished, this, &KelvaronsQtManager::OnFileNameEdited);
  connect(proxyFileNameEdit, &QLineEdit::editingFinished, this, &KelvaronsQtManager::OnProxyFileNameEdited);
  connect(browseFileButton, &QPushButton::clicked, this, &KelvaronsQtManager::OnBrowseFile);
  connect(browseProxyFileButton, &QPushButton::clicked, this, &KelvaronsQtManager::OnBrowseProxyFile);
  ConnectCheck(activeCheck, this, &KelvaronsQtManager::OnActiveToggled);
  ConnectCheck(useNamePrefixCheck, this, &KelvaronsQtManager::OnUseNamePrefixToggled);
  ConnectCheck(proxyViewportCheck, this, &KelvaronsQtManager::OnProxyViewportToggled);
  ConnectCheck(proxyRenderCheck, this, &KelvaronsQtManager::OnProxyRenderToggled);
  ConnectCheck(persistCheck, this, &KelvaronsQtManager::OnPersistToggled);
  ConnectCheck(overlayCheck, this, &KelvaronsQtManager::OnOverlayToggled);
  // Connected after the items were added: the first item moves the index of an empty combo box
  // from -1 to 0, and that change would otherwise reach the slot during construction.
  connect(reloadTypeCombo, &QComboBox::currentIndexChanged, this, &KelvaronsQtManager::OnReloadTypeChanged);

  referenceTable = new QTableWidget(this);
  referenceTable->setColumnCount(6);
  referenceTable->setHorizontalHeaderLabels({QStringLiteral("Reference"), QStringLiteral("On"), QStringLiteral("PV"),
                                             QStringLiteral("PR"), QStringLiteral("File Name"),
                                             QStringLiteral("Proxy File Name")});
  // Whole rows are selected because a row stands for one helper node, looked up by its row number
  // in rowNodes.
  referenceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  referenceTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  referenceTable->setAlternatingRowColors(false);
  // Cells cannot be edited in place; names and file names are edited in the panel's fields.
  referenceTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  referenceTable->verticalHeader()->setVisible(false);
  referenceTable->verticalHeader()->setDefaultSectionSize(19);
  referenceTable->setStyleSheet(QStringLiteral("QTableWidget { outline: none; } QTableWidget::item { outline: none; }"));
  // A view does not take ownership of its delegate, so the table is passed as its parent and
  // deletes it.
  referenceTable->setItemDelegate(new NoHoverDelegate(referenceTable));
  QHeaderView* header = referenceTable->horizontalHeader();
  header->setFixedHeight(20);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(true);
  // One width per column, in the order of the header labels, 655 in all. In the default 720 wide
  // window the last column grows beyond its 180, as the last section stretches.
  const int widths[] = {110, 35, 35, 35, 260, 180};
  for (int column = 0; column < 6; ++column) referenceTable->setColumnWidth(column, widths[column]);
  referenceTable->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a table the signal's position is in viewport coordinates, so the slot has to map it from
  // the viewport, not from the window.
  connect(referenceTable, &QWidget::customContextMenuRequested, this, &KelvaronsQtManager::OnContextMenuRequested);
  connect(referenceTable, &QTableWidget::itemSelectionChanged, this, &KelvaronsQtManager::OnSelectionChanged);
  // The stretch factor of 1 gives the table all the spare height when the window grows; the rows
  // above keep their own.
  root->addWidget(referenceTable, 1);

  // Widgets named as the fields that hold them, so that tests and the
  // host's structure dump can find them.
  const std::pair<QObject*, const char*> named[] = {
      {referenceMenu, "referenceMenu"}, {toolsMenu, "toolsMenu"}, {optionsMenu, "optionsMenu"},
      {helpMenu, "helpMenu"}, {addAction, "addAction"}, {reloadAction, "reloadAction"},
      {removeAction, "removeAction"}, {resetAction, "resetAction"}, {duplicateAction, "duplicateAction"},
      {mergeAction, "mergeAction"}, {closeAction, "closeAction"}, {advancedResetAction, "advancedResetAction"},
      {showDupNamesWarningsAction, "showDupNamesWarningsAction"}, {helpAction, "helpAction"},
      {aboutAction, "aboutAction"}, {addButton, "addButton"}, {reloadButton, "reloadButton"},
      {removeButton, "removeButton"}, {resetButton, "resetButton"}, {duplicateButton, "duplicateButton"},
      {mergeButton, "mergeButton"}, {activeCheck, "activeCheck"}, {useNamePrefixCheck, "useNamePrefixCheck"},
      {nameEdit, "nameEdit"}, {fileNameEdit, "fileNameEdit"}, {browseFileButton, "browseFileButton"},
      {proxyGroup, "proxyGroup"}, {proxyViewportCheck, "proxyViewportCheck"}, {proxyRenderCheck, "proxyRenderCheck"},
      {proxyFileNameEdit, "proxyFileNameEdit"}, {browseProxyFileButton, "browseProxyFileButton"},
      {advancedGroup, "advancedGroup"}, {persistCheck, "persistCheck"}, {overlayCheck, "overlayCheck"},
      {reloadTypeCombo, "reloadTypeCombo"}, {referenceTable, "referenceTable"}};
  for (const auto& [object, name] : named) object->setObjectName(QLatin1String(name));

  // The window filters its own events, so it sees a key pressed in a child widget only if the
  // child ignored it and Qt passed it up to the dialog.
  installEventFilter(this);
  RefreshProperties();
}

// The sizes follow the primary screen's logical DPI at construction and are not recomputed later.
// Without a screen, 0.0 is passed on. NoFocus leaves the keyboard focus where it was when a button
// is clicked.
QToolButton* KelvaronsQtManager::CreateToolButton(const QString& iconName, const QString& toolTip) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const ToolButtonSizes sizes = ToolButtonSizesFor(screen ? screen->logicalDotsPerInch() : 0.0);
  auto* button = new QToolButton(this);
  button->setIcon(LoadToolIcon(iconName));
  button->setIconSize(QSize(sizes.icon, sizes.icon));
  button->setFixedSize(sizes.button, sizes.button);
  button->setToolTip(toolTip);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QToolButton { outline: none; } QToolButton:focus { outline: none; }"));
  return button;
}

void KelvaronsQtManager::RestoreWindowGeometry() {
  int width = 0, height = 0, x = kDefaultPos, y = kDefaultPos;
  // The value is checked as well as the read, so a stored width of 0 or -5 also gives the default.
  if (!GetIniInt(L"DlgSizeX", width) || width <= 0) width = kDefaultWidth;
  if (!GetIniInt(L"DlgSizeY", height) || height <= 0) height = kDefaultHeight;
  // Any stored position is accepted, negative ones included, since a monitor to the left of or
  // above the primary one has negative coordinates.
  if (!GetIniInt(L"DlgPosX", x)) x = kDefaultPos;
  if (!GetIniInt(L"DlgPosY", y)) y = kDefaultPos;
  resize(width, height);
  move(x, y);
}

void KelvaronsQtManager::SaveWindowGeometry() {
  // A minimized window's size and place are not what the user would want back, so the last stored
  // values stay.
  if (isMinimized() || width() < 1 || height() < 1) return;
  SetIniInt(L"DlgSizeX", width());
  SetIniInt(L"DlgSizeY", height());
  // The position is that of the frame, title bar included, because move places the frame, while
  // width and height exclude it, as resize expects. Storing the inner position instead would shift
  // the window down by the title bar on every save and restore.
  SetIniInt(L"DlgPosX", frameGeometry().x());
  SetIniInt(L"DlgPosY", frameGeometry().y());
}

void KelvaronsQtManager::RegisterManagerNotifications() {
  // The flag makes repeated calls harmless: a second show without a hide between must not register
  // the callbacks twice.
  if (notificationsRegistered) return;
  for (int code : kRefreshCodes) RegisterNotification(OnManagerNotifyRefresh, nullptr, code);
  RegisterNotification(OnManagerNotifySaveGeometry, nullptr, NOTIFY_SYSTEM_SHUTDOWN);
  notificationsRegistered = true;
}

void KelvaronsQtManager::UnregisterManagerNotifications() {
  if (!notificationsRegistered) return;
  // The function, the null parameter and the code must match those used in
  // RegisterManagerNotifications, so a change to one loop belongs in the other too.
  for (int code : kRefreshCodes) UnRegisterNotification(OnManagerNotifyRefresh, nullptr, code);
  UnRegisterNotification(OnManagerNotifySaveGeometry, nullptr, NOTIFY_SYSTEM_SHUTDOWN);
  notificationsRegistered = false;
}

void KelvaronsQtManager::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Restored on every show, as the same window object is reused after a close.
  RestoreWindowGeometry();
  RegisterManagerNotifications();
  showDupNamesWarningsAction->setChecked(ShowDuplicatedNamesWarning() != FALSE);
  // Runs on every show because no notification arrived while the window was hidden, so the rows
  // may be out of date.
  PopulateReferences();
}

// An ordinary close runs this twice, first from closeEvent and then from the hide that follows.
// The second pass finds the dialog closed and the notifications gone, and just writes the geometry
// again.
void KelvaronsQtManager::LeaveScreen() {
  if (theAdvancedResetDialog && theAdvancedResetDialog->isVisible()) theAdvancedResetDialog->close();
  SaveWindowGeometry();
  UnregisterManagerNotifications();
}

void KelvaronsQtManager::closeEvent(QCloseEvent* event) {
  LeaveScreen();
  QDialog::closeEvent(event);
}

// Reached without a close as well, for example through hide(), so closeEvent alone would leave the
// notifications registered.
void KelvaronsQtManager::hideEvent(QHideEvent* event) {
  LeaveScreen();
  QDialog::hideEvent(event);
}

bool KelvaronsQtManager::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool undo = key->matches(QKeySequence::Undo);
  // matches compares the modifiers exactly, so Ctrl+Alt+Z does not count as Undo and needs this
  // explicit test to act as redo.
  const bool redo = key->matches(QKeySequence::Redo) ||
                    ((key->modifiers() & Qt::ControlModifier) && (key->modifiers() & Qt::AltModifier) &&
                     key->key() == Qt::Key_Z);
  auto* edit = qobject_cast<QLineEdit*>(focusWidget());
  // With typed text to undo in nameEdit, Ctrl+Z goes on to the usual handling; with nothing left
  // to undo there, the same key runs the host's undo. The cast gives null when the focus is not in
  // a line edit, and then the host gets the key.
  const bool editActs = edit && ((undo && edit->isUndoAvailable()) || (redo && edit->isRedoAvailable()));
  if ((!undo && !redo) || editActs) return QDialog::eventFilter(watched, event);
  RunMAXScript(undo ? L"max undo" : L"max redo", FALSE, nullptr);
  // Returning true ends the event here, so the dialog does not handle the same key again.
  return true;
}

void NoHoverDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem copy(option);
  // The option is const, so the flags are cleared on a copy. State_Selected stays, which keeps the
  // selection background.
  copy.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
  if (copy.state & QStyle::State_Selected) {
    const QBrush white(QColor(255, 255, 255, 255), Qt::SolidPattern);
    // Styles take selected text from HighlightedText in the colour group of the widget's state.
    // Setting only Active would let the text change colour when the window loses the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      copy.palette.setBrush(group, QPalette::HighlightedText, white);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      copy.palette.setBrush(group, QPalette::Text, white);
  }
  // The base class still reads text, icon and check state from the index; only the state flags and
  // the palette were changed here.
  QStyledItemDelegate::paint(painter, copy, index);
}
