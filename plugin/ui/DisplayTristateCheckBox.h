// The check box of the manager's properties panel: the program may show it
// partially checked (the selected references disagree), but a user's click
// only ever makes it plainly on or off, which is what the slots write.
#pragma once

#include <QCheckBox>

class DisplayTristateCheckBox : public QCheckBox {
public:
  DisplayTristateCheckBox(const QString& text, QWidget* parent);

protected:
  // A checked box goes off; an unchecked or partial one goes on. Qt's own
  // cycle through the partial state never runs.
  void nextCheckState() override;
};
