/*
 * Replaces the step Qt takes on a click, so partial goes to checked.
 */
#include "ui/DisplayTristateCheckBox.h"

DisplayTristateCheckBox::DisplayTristateCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void DisplayTristateCheckBox::nextCheckState() {
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
