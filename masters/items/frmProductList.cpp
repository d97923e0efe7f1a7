/*
 * Searches the catalogue as the user types and shows the hits in a read-only grid. The
 * composition, product name and rack boxes each start runSearch with their own Field, so a search
 * uses the text of the box just edited and ignores the other two. productlist::search supplies
 * both headings and rows, and the grid is rebuilt from them; exportToExcel hands on that same
 * grid.
 */
#include "masters/items/frmProductList.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/ui/Desktop.h"
#include "core/ui/FormStyle.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace masters {

using productlist::Field;

frmProductList::frmProductList(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmProductList");
    setWindowTitle("Product List");
    setAttribute(Qt::WA_DeleteOnClose);
    cboComposition = new QComboBox;
    cboComposition->setObjectName("cboComposition");
    cboComposition->setEditable(true);
    cboComposition->setInsertPolicy(QComboBox::NoInsert);
    txtproductName = new QLineEdit;
    txtproductName->setObjectName("txtproductName");
    txtRack = new QLineEdit;
    txtRack->setObjectName("txtRack");
    msg = new QTableWidget;
    msg->setObjectName("msg");
    msg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msg->setSelectionBehavior(QAbstractItemView::SelectRows);
    msg->verticalHeader()->hide();
    cmdExcel = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Excel");
    cmdExcel->setObjectName("cmdExcel");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "Close");
    cmdClose->setObjectName("cmdClose");

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(new QLabel("Composition:"));
    boxes->addWidget(cboComposition, 2);
    boxes->addWidget(new QLabel("Product Name:"));
    boxes->addWidget(txtproductName, 2);
    boxes->addWidget(new QLabel("Rack"));
    boxes->addWidget(txtRack, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdClose);
    auto* v = new QVBoxLayout(this);
    v->addLayout(boxes);
    v->addWidget(msg, 1);
    v->addLayout(buttons);
    resize(900, 500);

    mdlControlManager::SetFormStyle(this);
    try {
        cboComposition->addItems(productlist::compositions(companyDb()));
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    // Index -1 leaves the box without a chosen composition. The signals are connected further
    // down, after the filling and this reset, so neither starts a search while the window is being
    // built.
    cboComposition->setCurrentIndex(-1);
    msg->setColumnCount(9);
    msg->setRowCount(1);

    connect(cboComposition, &QComboBox::editTextChanged, this,
            [this](const QString& t) { runSearch(Field::Composition, t); });
    connect(txtproductName, &QLineEdit::textChanged, this,
            [this](const QString& t) { runSearch(Field::ProductName, t); });
    connect(txtRack, &QLineEdit::textChanged, this, [this](const QString& t) { runSearch(Field::Rack, t); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { exportToExcel(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmProductList::runSearch(Field field, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        msg->clearContents();
        msg->setRowCount(1);
    }
    try {
        const productlist::Result r = productlist::search(companyDb(), field, text);
        // clear() drops the headings as well as the cells, so both are set again for this result.
        // The column count has to come first, because labels beyond the existing columns are
        // ignored.
        msg->clear();
        msg->setColumnCount(r.headings.size());
        msg->setHorizontalHeaderLabels(r.headings);
        // One row more than the hits, left blank at the end: 3 hits give 4 rows.
        msg->setRowCount(int(r.rows.size()) + 1);
        for (int i = 0; i < int(r.rows.size()); ++i)
            for (int c = 0; c < r.headings.size(); ++c) {
                const QVariant& v = r.rows[size_t(i)][c];
                QString t = v.toString();
                // Columns from 5 on are shown as numbers with up to 15 significant digits and no
                // trailing zeros, so 12.50 reads 12.5. A null stays an empty cell instead of
                // becoming 0.
                if (!v.isNull() && c >= 5) {
                    t = QString::number(v.toDouble(), 'g', 15);
                }
                auto* it = new QTableWidgetItem(t);
                if (c >= 5)
                    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                msg->setItem(i, c, it);
            }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

QString frmProductList::exportToExcel()
{
    return mdlControlManager::ExportGridToExcel(msg, gLogin().gCompanyName, "product List");
}

void frmProductList::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Closing also deletes the window, because the constructor sets WA_DeleteOnClose; nothing
        // may rely on the object afterwards.
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace masters
