// A session for the manager window's tests: the core interface's session
// (plug-in attached, empty scene, INI file in a temporary folder) with
// reference helpers added by script without loading their files, and the
// window found by its widgets' object names.
#pragma once

#include "plugin/helper/CoreInterfaceFixture.h"
#include "ui/KelvaronsQtManager.h"
#include "win/MainWindowHandle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

class ManagerFixture : public CoreInterfaceFixture {
protected:
  void TearDown() override {
    delete theManagerWindow.data();
    SetMAXHWnd(nullptr);
    CoreInterfaceFixture::TearDown();
  }

  // A helper named name on the test folder's file <file>.max (name.max when
  // none is given) that is never loaded, not selected in the manager.
  void AddHelper(const std::wstring& name, const std::wstring& file = L"") {
    const std::wstring path = PathOf(((file.empty() ? name : file) + L".max").c_str());
    Run(L"h = Kelvarons.AddKelvaron \"" + path + L"\" load:false\nh.name = \"" + name +
        L"\"\nh.SelectedInManager = false");
  }

  static void Open() { Run(L"OpenKelvaronsManager()"); }

  template <class T> static T* Widget(const char* name) {
    return theManagerWindow ? theManagerWindow->findChild<T*>(QLatin1String(name)) : nullptr;
  }
  static QTableWidget* Table() { return Widget<QTableWidget>("referenceTable"); }

  // Each row's name cell, then " *" when the row is selected.
  static QStringList Rows() {
    QStringList rows;
    QTableWidget* table = Table();
    for (int row = 0; row < table->rowCount(); ++row)
      rows << table->item(row, 0)->text() +
                  (table->selectionModel()->isRowSelected(row, QModelIndex()) ? QStringLiteral(" *") : QString());
    return rows;
  }

  static void ClickRow(int row) {
    QTableWidget* table = Table();
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  static bool Exists(const wchar_t* name) { return Node(name) != nullptr; }

  static int SelectedInManager(const wchar_t* node) {
    return KelvaronsHelper::IsSelectedInManager(HelperOf(Node(node)));
  }
};
