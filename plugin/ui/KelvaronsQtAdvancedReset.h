// The Advanced Reset dialog: a modeless front end of the core's partial
// reset, choosing the scope (the references selected in the manager or the
// nodes selected in the scene), the object categories and the parameter
// groups whose overrides go. The choices live in the host's INI file: loaded
// on every show, written on every close and every confirmed Reset.
//
// Made once by the manager's Advanced Reset command and never deleted;
// closing only hides it. Only the host's main thread enters it.
#pragma once

#include <QDialog>
#include <QList>

class DisplayTristateCheckBox;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class KelvaronsQtAdvancedReset : public QDialog {
  Q_OBJECT

public:
  explicit KelvaronsQtAdvancedReset(QWidget* parent);
  ~KelvaronsQtAdvancedReset() override;

public slots:
  void onSelectionModeChanged();
  void onCategoryAllToggled(Qt::CheckState state);
  void onCategoryCheckChanged();
  void onParametersAllToggled(Qt::CheckState state);
  void onParametersCheckChanged();
  void onResetPressed();

protected:
  // Ctrl+Z runs the host's undo and Ctrl+Y or Ctrl+Alt+Z its redo, so that
  // they work while the dialog has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void BuildUi();
  // A group box "All" over a grid of boxes laid out column by column.
  QGroupBox* BuildGroup(const QString& title, const QStringList& texts, int rows, DisplayTristateCheckBox*& all,
                        QList<QCheckBox*>& checks, void (KelvaronsQtAdvancedReset::*allSlot)(Qt::CheckState));
  void UpdateState();
  // UpdateState's steps after the flag is set: enabling for the scope and
  // the two All boxes.
  void ApplyState();
  void SetGroupChecked(const QList<QCheckBox*>& checks, Qt::CheckState state);
  void LoadAdvancedResetSettings();
  void SaveAdvancedResetSettings();

  QGroupBox* selectionGroup = nullptr;
  QRadioButton* referencesRadio = nullptr;
  QRadioButton* nodesRadio = nullptr;
  QButtonGroup* modeButtonGroup = nullptr;
  QGroupBox* categoryGroup = nullptr;
  DisplayTristateCheckBox* categoryAllCheck = nullptr;
  QList<QCheckBox*> categoryChecks;
  QGroupBox* parametersGroup = nullptr;
  DisplayTristateCheckBox* parametersAllCheck = nullptr;
  QList<QCheckBox*> parameterChecks;
  QPushButton* resetPushButton = nullptr;
  QPushButton* closePushButton = nullptr;
  bool updating = false;
};
