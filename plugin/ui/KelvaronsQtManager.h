// The manager window: one modeless dialog listing the scene's reference
// helpers in a table, the selected helpers' parameters in a panel, and the
// reference commands in a menu bar and a tool row. Everything shown is read
// from the helpers; the window keeps only which helper node each row shows.
//
// Opened by OpenKelvaronsManager (ManagerWindow.h), which makes one window
// for the process. Closing only hides it; it dies with its Qt parent, the
// host's main window, so every process-wide pointer to it is a QPointer.
// Only the host's main thread enters it.
#pragma once

#include "core/HostTypes.h"

#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <vector>

class DisplayTristateCheckBox;
class INode;
class KelvaronsHelper;
class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QToolButton;

class KelvaronsQtManager : public QDialog {
  Q_OBJECT

public:
  explicit KelvaronsQtManager(QWidget* parent);
  ~KelvaronsQtManager() override;

  // The geometry settings DlgSizeX, DlgSizeY, DlgPosX, DlgPosY of the INI
  // file: a missing size or one of 0 or less gives 720 x 400, a missing
  // position (200, 200); a minimized or empty window writes nothing.
  void RestoreWindowGeometry();
  void SaveWindowGeometry();

  // The helper nodes of the selected rows, in the selection model's order;
  // rows whose node left the scene are skipped.
  void GetSelectedNodes(std::vector<INode*>& nodes) const;
  // The helpers of GetSelectedNodes; nodes with another object are skipped.
  void GetSelectedHelpers(std::vector<KelvaronsHelper*>& helpers) const;
  // Appends every reference helper node of node's subtree, parents first.
  static void CollectHelperNodes(INode* node, std::vector<INode*>& nodes);
  // The reference helper that is node's base object, or null.
  static KelvaronsHelper* HelperOf(INode* node);

  void RegisterManagerNotifications();
  void UnregisterManagerNotifications();

public slots:
  void PopulateReferences();
  void OnSelectionChanged();
  void RefreshProperties();
  void OnAddPressed();
  void OnReloadPressed();
  void OnRemovePressed();
  void OnResetPressed();
  void OnDuplicatePressed();
  void OnMergePressed();
  void OnAdvancedReset();
  void OnToggleShowDupNamesWarnings(bool checked);
  void OnHelp();
  void OnAbout();
  void OnContextMenuRequested(QPoint pos);
  void OnContextMenuOpen();
  void OnContextMenuOpenNewSession();
  void OnContextMenuRevealInExplorer();
  void OnContextMenuOverwrite();
  void OnContextMenuSaveAs();
  void OnContextMenuSelectNodes();
  void OnContextMenuShowDupNames();
  void OnNameEdited();
  void OnFileNameEdited();
  void OnProxyFileNameEdited();
  void OnBrowseFile();
  void OnBrowseProxyFile();
  void OnActiveToggled(Qt::CheckState state);
  void OnUseNamePrefixToggled(Qt::CheckState state);
  void OnProxyViewportToggled(Qt::CheckState state);
  void OnProxyRenderToggled(Qt::CheckState state);
  void OnPersistToggled(Qt::CheckState state);
  void OnOverlayToggled(Qt::CheckState state);
  void OnReloadTypeChanged(int index);

protected:
  // Ctrl+Z and Ctrl+Alt+Z act on the host's undo stack unless the focused
  // line edit can undo or redo its own text.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void BuildUi();
  QToolButton* CreateToolButton(const QString& iconName, const QString& toolTip);
  // The node row i shows, or null when it left the scene since the rows were
  // built: rows keep node handles, as an undone creation or a cleared undo
  // buffer frees nodes without telling the window.
  INode* RowNode(int row) const;
  // The steps shared by closing and hiding: a visible Advanced Reset dialog
  // closes, the geometry is written, the notifications go.
  void LeaveScreen();

  // A modal box, file dialog or menu runs a nested event loop in which a
  // script or the user may delete nodes: commands keep the handles of what
  // they collected before it and resolve them after it (ManagerCommands.cpp).
  std::vector<ULONG> SelectedHandles() const;
  static std::vector<INode*> NodesOf(const std::vector<ULONG>& handles);
  static std::vector<KelvaronsHelper*> HelpersOf(const std::vector<ULONG>& handles);
  // The modal Yes/No question with No as default; true on Yes.
  bool Confirm(bool warning, const QString& title, const QString& text);
  // The shared steps of the six check boxes and the reload setting: one
  // undo entry writing value to id on every selected helper.
  void WriteSelectedInt(int id, int value);
  void WriteSelectedText(int id, const QString& text);
  void OnSwitchToggled(int id, Qt::CheckState state, bool repopulate);
  void OnFileFieldEdited(QLineEdit* field, int id);
  void OnBrowse(int id, const QString& caption, QLineEdit* field);
  // The FileName of the one selected helper, or empty when not exactly one
  // helper is selected or it has none.
  QString SingleFileName() const;

  bool notificationsRegistered = false;
  QMenuBar* menuBar = nullptr;
  QMenu* referenceMenu = nullptr;
  QMenu* toolsMenu = nullptr;
  QMenu* optionsMenu = nullptr;
  QMenu* helpMenu = nullptr;
  QAction* addAction = nullptr;
  QAction* reloadAction = nullptr;
  QAction* removeAction = nullptr;
  QAction* resetAction = nullptr;
  QAction* duplicateAction = nullptr;
  QAction* mergeAction = nullptr;
  QAction* closeAction = nullptr;
  QAction* advancedResetAction = nullptr;
  QAction* showDupNamesWarningsAction = nullptr;
  QAction* helpAction = nullptr;
  QAction* aboutAction = nullptr;
  QToolButton* addButton = nullptr;
  QToolButton* reloadButton = nullptr;
  QToolButton* removeButton = nullptr;
  QToolButton* resetButton = nullptr;
  QToolButton* duplicateButton = nullptr;
  QToolButton* mergeButton = nullptr;
  QWidget* propertiesPanel = nullptr;
  DisplayTristateCheckBox* activeCheck = nullptr;
  DisplayTristateCheckBox* useNamePrefixCheck = nullptr;
  QLineEdit* nameEdit = nullptr;
  QLineEdit* fileNameEdit = nullptr;
  QPushButton* browseFileButton = nullptr;
  QGroupBox* proxyGroup = nullptr;
  DisplayTristateCheckBox* proxyViewportCheck = nullptr;
  DisplayTristateCheckBox* proxyRenderCheck = nullptr;
  QLineEdit* proxyFileNameEdit = nullptr;
  QPushButton* browseProxyFileButton = nullptr;
  QGroupBox* advancedGroup = nullptr;
  DisplayTristateCheckBox* persistCheck = nullptr;
  DisplayTristateCheckBox* overlayCheck = nullptr;
  QComboBox* reloadTypeCombo = nullptr;
  QTableWidget* referenceTable = nullptr;
  // The handle of the helper node each row shows; row i shows element i.
  std::vector<ULONG> rowNodes;
  bool updating = false;
  bool writingSelection = false;
};

// Paints table cells without hover or focus frames, selected rows with white
// text whether or not the window is active.
class NoHoverDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The one manager window of the process; null until the first open and again
// once its Qt parent destroyed it.
extern QPointer<KelvaronsQtManager> theManagerWindow;
// The one Advanced Reset dialog; null until it is first opened.
extern QPointer<QDialog> theAdvancedResetDialog;
