/*
 * Shows the assets of one ledger in a grid and writes the grid back for that ledger. Choosing a
 * ledger runs loadAssets(), which reads its rows and takes their stamp. Typing goes through a
 * single floating editor, which the grid controller ties to the current cell. save() gathers the
 * rows, hands them to saveAssets() with the stamp and, once they are stored, loads the ledger
 * again so that grid and stamp match the database.
 */
#include "masters/parties/frmAssetRegister.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/parties/AccountLogic.h"
#include "masters/parties/PartyForms.h"

#include <QComboBox>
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
namespace {
const char* kHeads[] = {"Sl No ", "Asset Description", "No of Qty", " Total Value", "Serial No", " Location ",
                        " Depreciation % ", "Remarks", "Acquired On", "LifeTime", "Market Value", "", ""};
// Matched by index with kHeads and with the grid's 13 columns. Entry 0 is null because the row
// number is counted, not read, so a loop over the names has to start at 1.
const char* kCols[] = {nullptr, "AssetDescription", "Qty", "Value", "SerialNo", "Location",
                       "DepreciationPercent", "Remarks", "AcquiredOn", "LifeTime", "MarketValue", "LedgerID",
                       "AssetID"};
// Qty, Value, DepreciationPercent, LifeTime and MarketValue, by their index in kCols; a column
// moved there has to be moved here too.
bool numericColumn(int c) { return c == 2 || c == 3 || c == 6 || c == 9 || c == 10; }
} // namespace

frmAssetRegister::frmAssetRegister(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmAssetRegister");
    setWindowTitle("Asset Register");
    cboLedger = new QComboBox(this);
    cboLedger->setObjectName("cboLedger");
    msgAsset = new QTableWidget(1, 13, this);
    msgAsset->setObjectName("msgAsset");
    QStringList heads;
    for (const char* h : kHeads)
        heads << QString::fromLatin1(h);
    msgAsset->setHorizontalHeaderLabels(heads);
    msgAsset->verticalHeader()->hide();
    msgAsset->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont plain = msgAsset->font();
    plain.setBold(false);
    msgAsset->setFont(plain);
    ui::setColumnTwips(msgAsset, 0, 600);
    ui::setColumnTwips(msgAsset, 1, 1905);
    ui::setColumnTwips(msgAsset, 2, 800);
    for (int c = 3; c <= 10; ++c)
        ui::setColumnTwips(msgAsset, c, 1035);
    msgAsset->setColumnHidden(11, true);
    msgAsset->setColumnHidden(12, true);
    // A child of the viewport, not of the table, so it shares the coordinates of the cells and is
    // clipped with them.
    txtfloat = new QLineEdit(msgAsset->viewport());
    txtfloat->setObjectName("txtfloat");
    txtfloat->setAlignment(Qt::AlignRight);
    txtfloat->hide();
    // Columns 0, 11 and 12 keep a null editor: the row number and the two hidden ids are not
    // typed.
    QVector<QWidget*> editors(13, nullptr);
    for (int c = 1; c <= 10; ++c)
        editors[c] = txtfloat;
    m_ctl = new ui::GridEditController(msgAsset, editors);
    // One editor serves ten columns, so its key filter has to be set anew for each cell entered.
    connect(m_ctl, &ui::GridEditController::cellEntered, this, [this](int, int c) {
        mdlControlManager::SetKeyFilter(txtfloat, numericColumn(c) ? mdlControlManager::KeyFilter::Numeric
                                                                    : mdlControlManager::KeyFilter::None);
    });
    // textEdited, unlike textChanged, is not sent for setText(), so only the user's typing is
    // committed.
    connect(txtfloat, &QLineEdit::textEdited, this, [this] { m_ctl->commit(); });
    connect(m_ctl, &ui::GridEditController::rowAdded, this, [this](int row) {
        msgAsset->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    });

    auto* save = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save [F5]", this);
    save->setObjectName("cmdSave");
    auto* excel = new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), "Excel", this);
    excel->setObjectName("cmdExcel");
    auto* close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "Close", this);
    close->setObjectName("cmdClose");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Ledger:", this));
    top->addWidget(cboLedger, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(excel);
    buttons->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(msgAsset, 1);
    lay->addLayout(buttons);
    // The local button named save hides the method inside the lambda, hence this->save().
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    connect(excel, &QPushButton::clicked, this, [this] {
        mdlControlManager::ExportGridToExcel(msgAsset, gLogin().gCompanyName,
                                             "Asset Register of Ledger " + cboLedger->currentText());
    });
    mdlControlManager::SetFormStyle(this);
    cboLedger->installEventFilter(this);

    try {
        const auto rs = companyDb().rows("SELECT LID, LName FROM tblLedger WHERE AccountGroupID IN "
                                         "(SELECT AccountGroupID FROM tblAccountGroup WHERE Nature = 'Fixed Asset') "
                                         "ORDER BY LID");
        for (const db::Row& r : rs)
            cboLedger->addItem(db::toText(r["LName"]), db::toInt(r["LID"]));
        // An empty combo box selects the first item it is given, so the selection is taken off the
        // placeholder again; save() then sends 0 as the ledger id.
        if (cboLedger->count() == 0) {
            cboLedger->addItem("<NO ASSETS>", 0);
            cboLedger->setCurrentIndex(-1);
        } else {
            cboLedger->setCurrentIndex(0);
            loadAssets();
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
    }
    // Connected only after the list is filled: the first addItem() changes the index and would
    // already load.
    connect(cboLedger, &QComboBox::currentIndexChanged, this, [this] { loadAssets(); });
    resize(ui::pxFromTwips(11800), ui::pxFromTwips(6000));
    centreWindow(this);
}

// Fills one row more than there are assets, as a blank row for the next entry. With 3 assets the
// grid gets 4 rows, the last is numbered 4 and the cursor goes to row index 3, column 1.
void frmAssetRegister::loadAssets()
{
    m_ctl->leaveCell();
    msgAsset->setRowCount(0);
    const qint64 lid = cboLedger->currentIndex() >= 0 ? cboLedger->currentData().toLongLong() : 0;
    try {
        // Cleared before the read, so that a read that throws leaves no stamp of the ledger shown
        // before.
        m_stamp.clear();
        const auto rs = companyDb().rows(assetsRecord().select, {lid});
        m_stamp = document::masterStamp(rs);
        msgAsset->setRowCount(int(rs.size()) + 1);
        for (int i = 0; i < int(rs.size()); ++i) {
            msgAsset->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
            for (int c = 1; c <= 12; ++c) {
                const QVariant v = rs[i][QString::fromLatin1(kCols[c])];
                QString t = db::toText(v);
                // A NULL skips the number format and keeps the text that toText() gives it.
                if (numericColumn(c) && !v.isNull())
                    t = Numbers::Format(db::toDouble(v), "#0.##");
                auto* it = new QTableWidgetItem(t);
                if (c == 2 || c == 3)
                    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                msgAsset->setItem(i, c, it);
            }
        }
        msgAsset->setItem(int(rs.size()), 0, new QTableWidgetItem(QString::number(rs.size() + 1)));
        m_ctl->goTo(msgAsset->rowCount() - 1, 1);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

// Sends columns 1 to 10 of every row, the blank entry row included; the hidden ids in 11 and 12
// are not passed. Returns false with the grid left as typed, so the user can correct it and try
// again.
bool frmAssetRegister::save()
{
    // Takes in what still stands in the floating editor, as the rows below are read from the
    // controller.
    m_ctl->commit();
    const qint64 lid = cboLedger->currentIndex() >= 0 ? cboLedger->currentData().toLongLong() : 0;
    QVector<AssetRow> rows;
    for (int r = 0; r < msgAsset->rowCount(); ++r) {
        auto t = [&](int c) { return m_ctl->text(r, c); };
        rows.push_back(AssetRow{t(1), t(2), t(3), t(4), t(5), t(6), t(7), t(8), t(9), t(10)});
    }
    if (!saveAssets(companyDb(), lid, rows, m_stamp)) {
        if (lid <= 0)
            cboLedger->setFocus();
        return false;
    }
    txtfloat->hide();
    loadAssets();
    return true;
}

// A key pressed in the ledger box moves the current cell to the entry row. The table's own signals
// are blocked meanwhile, and the base call returns false, so the box still gets the key.
bool frmAssetRegister::eventFilter(QObject* o, QEvent* e)
{
    if (o == cboLedger && e->type() == QEvent::KeyPress && msgAsset->rowCount() > 0) {
        const QSignalBlocker block(msgAsset);
        msgAsset->setCurrentCell(msgAsset->rowCount() - 1, 1);
    }
    return QWidget::eventFilter(o, e);
}

void frmAssetRegister::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5)
        save();
    else if (e->key() == Qt::Key_Escape)
        closeWindow(this);
    else
        QWidget::keyPressEvent(e);
}

} // namespace masters
