#pragma once
// The product list frmProductList ("Product List"): a read-only look-up of the
// catalogue by composition, product name or rack, for the counter.

#include "masters/items/ProductList.h"
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace masters {

class frmProductList : public QWidget {
    Q_OBJECT
public:
    explicit frmProductList(QWidget* parent = nullptr);
    void runSearch(productlist::Field field, const QString& text);
    // "Excel": the grid into a new workbook, opened on the desktop. Returns its path.
    QString exportToExcel();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QComboBox* cboComposition;
    QLineEdit *txtproductName, *txtRack;
    QTableWidget* msg;
    QPushButton *cmdExcel, *cmdClose;
};

} // namespace masters
