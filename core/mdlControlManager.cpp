/*
 * Fills list controls and grids from queries on the company database, hands out new ids and
 * decides whether the logged-in user may carry out an action. FillList reads the whole result into
 * memory, then passes it to the filler for the control's type, which reports its rows to a
 * ProgressScope. That scope opens and closes the installed progress window, or the built-in dialog
 * when none is installed. The rights check compares names with the denied list held in gLogin();
 * CheckPermission adds a message box to the text that permissionRefusal returns.
 */
#include "core/mdlControlManager.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QProgressDialog>
#include <QScreen>
#include <QSqlField>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>

namespace mdlControlManager {

// ------------------------------------------------------------------ GetMaxID

qint64 GetMaxID(const db::Database& db, const QString& table, const QString& field,
                const QString& where, const db::Params& params) {
    return db.nextId(table, field, where, params);
}

qint64 GetMaxID(const QString& table, const QString& field, const QString& where,
                const db::Params& params) {
    return GetMaxID(companyDb(), table, field, where, params);
}

// ------------------------------------------------------------------ FillList

namespace {

// Twips to pixels at 15 twips per pixel.
constexpr int kListColumnWidth = 2000 / 15;

class DialogProgress : public FillProgress {
public:
    void begin(const QString& caption, int maximum) override {
        m_dlg = std::make_unique<QProgressDialog>();
        m_dlg->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_dlg->setCancelButton(nullptr);
        // Without this QProgressDialog waits a few seconds before it appears. The fill loops have
        // no test for a cancel, which is why the dialog has no button for it.
        m_dlg->setMinimumDuration(0);
        m_dlg->setLabelText(caption);
        m_dlg->setRange(0, maximum);
        m_dlg->setValue(0);
        m_dlg->adjustSize();
        // Centred at the bottom edge of the screen, like the first-run progress window.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            m_dlg->move(area.center().x() - m_dlg->width() / 2, area.bottom() - m_dlg->height());
        }
        m_dlg->show();
        // The fill keeps the GUI thread busy, so the window is painted only when events are
        // handled here. User input stays queued; otherwise a click could start another fill or
        // close the form while this one is using the control.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void setValue(int value) override {
        if (!m_dlg) return;
        m_dlg->setValue(value);
        // Handling events at every row would slow a long fill: with 1000 rows it happens at 200,
        // 400, 600, 800 and 1000.
        if (value % 200 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void end() override { m_dlg.reset(); }
private:
    std::unique_ptr<QProgressDialog> m_dlg;
};

// Returns a reference to the pointer itself, so that setFillProgress can assign through it. The
// object is not owned here: it must live until another one, or nullptr, is installed.
FillProgress*& installedProgress() {
    static FillProgress* p = nullptr;
    return p;
}

// Looked up anew at each call, so begin, setValue and end of one fill reach the same window only
// while the installed one stays unchanged.
FillProgress& progress() {
    static DialogProgress dialog;
    FillProgress* p = installedProgress();
    return p ? *p : dialog;
}

// Shows the progress window for the fill's lifetime.
class ProgressScope {
public:
    ProgressScope(bool on, int rows) : m_on(on) {
        if (m_on)
            progress().begin(QStringLiteral("Loading %1 Items. Please wait....").arg(rows), rows);
    }
    // Runs also when a filler throws, so the window does not stay on the screen.
    ~ProgressScope() { if (m_on) progress().end(); }
    void step() { if (m_on) progress().setValue(++m_value); }
private:
    bool m_on;
    int m_value = 0;
};

QString cellText(const QVariant& v) { return v.isNull() ? QString() : db::toText(v); }

QTableWidgetItem* fixedItem(const QString& text) {
    auto* it = new QTableWidgetItem(text);
    // Enabled is the only flag set, so these cells can be neither selected nor edited.
    it->setFlags(Qt::ItemIsEnabled);
    return it;
}

void fillItems(QComboBox* cbo, const std::vector<QSqlRecord>& rows, ProgressScope& prg) {
    cbo->clear();
    cbo->setCurrentIndex(-1);
    for (const QSqlRecord& r : rows) {
        // A row skipped for its NULL text still counts as a step, because the window's maximum is
        // the number of rows read, not of items added.
        if (r.count() > 1 && !r.value(1).isNull()) cbo->addItem(db::toText(r.value(1)), r.value(0));
        prg.step();
    }
    if (cbo->count() > 0) cbo->setCurrentIndex(0);
}

void fillItems(QListWidget* lst, const std::vector<QSqlRecord>& rows, ProgressScope& prg) {
    lst->clear();
    lst->clearSelection();
    for (const QSqlRecord& r : rows) {
        if (r.count() > 1 && !r.value(1).isNull()) {
            // Naming lst as the parent adds the item to the list and makes the list its owner.
            auto* it = new QListWidgetItem(db::toText(r.value(1)), lst);
            it->setData(Qt::UserRole, r.value(0));
        }
        prg.step();
    }
    if (lst->count() > 0) lst->setCurrentRow(0);
}

void fillListView(QTreeWidget* lsv, const QSqlRecord& columns, const std::vector<QSqlRecord>& rows,
                  ProgressScope& prg) {
    // The first query column is the key and gets no visible column: a query of ID, Name, Rate
    // gives n = 2, with Name in column 0 and Rate in column 1.
    const int n = qMax(columns.count() - 1, 0);
    lsv->setColumnCount(n);
    QTreeWidgetItem* header = lsv->headerItem();
    for (int c = 0; c < n; ++c) {
        const QSqlField f = columns.field(c + 1);
        header->setText(c, f.name());
        header->setData(c, Qt::UserRole, QString::number(c + 1) + ColumnDataType(f));
        lsv->setColumnWidth(c, kListColumnWidth);
    }
    // Removes the items but not the header, so the headings set above remain.
    lsv->clear();
    for (const QSqlRecord& r : rows) {
        auto* it = new QTreeWidgetItem(lsv);
        it->setData(0, Qt::UserRole, cellText(r.value(0)) + QStringLiteral("Key"));
        it->setData(0, Qt::UserRole + 1, r.value(0));
        for (int c = 1; c < r.count(); ++c) it->setText(c - 1, cellText(r.value(c)));
        prg.step();
    }
}

void fillGrid(QTableWidget* msg, const QSqlRecord& columns, const std::vector<QSqlRecord>& rows,
              ProgressScope& prg) {
    msg->clear();
    msg->setRowCount(0);
    const int n = columns.count();
    msg->setColumnCount(n + 1);
    // Row 0 takes the names and row 1 is the empty row waiting for data. Each record goes into the
    // last row and a new empty one is added after it, so 3 records end with 5 rows.
    msg->setRowCount(2);
    msg->setItem(0, 0, fixedItem({}));
    for (int c = 0; c < n; ++c) msg->setItem(0, c + 1, fixedItem(columns.fieldName(c)));
    for (const QSqlRecord& r : rows) {
        const int row = msg->rowCount() - 1;
        msg->setItem(row, 0, fixedItem({}));
        for (int c = 0; c < n; ++c) {
            const QVariant v = r.value(c);
            msg->setItem(row, c + 1, new QTableWidgetItem(v.isNull() ? QStringLiteral("<NULL>")
                                                                      : db::toText(v)));
        }
        msg->setRowCount(msg->rowCount() + 1);
        prg.step();
    }
}

} // namespace

void setFillProgress(FillProgress* p) { installedProgress() = p; }

void FillList(QWidget* ctl, const QString& sql, bool blnProgress, bool blnKeepIfEmpty,
              const db::Params& params) {
    if (!ctl) return;
    auto* cbo = qobject_cast<QComboBox*>(ctl);
    auto* lst = qobject_cast<QListWidget*>(ctl);
    auto* lsv = qobject_cast<QTreeWidget*>(ctl);
    auto* msg = qobject_cast<QTableWidget*>(ctl);
    try {
        // Every row is read first (client-side): the count drives the progress window.
        QSqlQuery q = companyDb().exec(sql, params);
        const QSqlRecord columns = q.record();
        std::vector<QSqlRecord> rows;
        while (q.next()) rows.push_back(q.record());
        q.finish();

        // Comes before the test for no rows, so that an empty result still empties these controls
        // unless the caller asked to keep the content.
        if (!blnKeepIfEmpty) {
            if (cbo) cbo->clear();
            if (lsv) lsv->clear();
            if (msg) msg->clear();
        }
        if (rows.empty()) return;

        // Made after the return above, so an empty result opens no window. It ends with the try
        // block, so the window is gone before the catch shows a message.
        ProgressScope prg(blnProgress, int(rows.size()));
        if (cbo) fillItems(cbo, rows, prg);
        else if (lst) fillItems(lst, rows, prg);
        else if (lsv) fillListView(lsv, columns, rows, prg);
        else if (msg) fillGrid(msg, columns, rows, prg);
    } catch (const db::DbError& e) {
        if (companyDb().inTransaction()) throw;   // the caller's save rolls back
        ctl->setVisible(true);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
        if (e.text().contains(QLatin1String("Connection failure"), Qt::CaseInsensitive))
            ui::msgBox(QStringLiteral("Connection Resumed. Please try again."), ui::Ok,
                       ui::Icon::Warning);
    }
}

QString ColumnDataType(const QSqlField& field) {
    // Only text columns are judged by name: a text column InvoiceDate gives "Date", a number
    // column of that name gives "Numeric". Types not listed, booleans among them, count as
    // numeric.
    switch (field.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return field.name().contains(QLatin1String("DATE"), Qt::CaseInsensitive)
                   ? QStringLiteral("Date") : QStringLiteral("Text");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return QStringLiteral("Date");
    default:
        return QStringLiteral("Numeric");
    }
}

// ------------------------------------------------------------------ rights

QString permissionRefusal(int mode, const QString& name) {
    // A reference: the upper-cased text is written back to the login state, and doing so again on
    // later calls changes nothing.
    QString& access = gLogin().gAccessLevel;
    access = access.toUpper();
    const QChar mark(0x00DC);   // Ü
    // The names between the marks, compared without the blanks around them
    // ("Sales Bill " is "Sales Bill").
    QStringList denied = access.split(mark);
    for (QString& n : denied) n = n.trimmed();
    const QString upperName = name.trimmed().toUpper();
    // A blank name is no window: it must not match the "ÜÜ" at the end of the text.
    if (!upperName.isEmpty() && denied.contains(upperName))
        return QStringLiteral("User Permission denied for all Activities.");
    static const struct { const char* mark; const char* message; } ops[] = {
        {"NEW", "User Permission denied for Creating New."},
        {"EDIT", "User Permission denied for Updation."},
        {"DELETE", "User Permission denied for Deletion."},
        {"CANCEL", "User Permission denied for Cancellation."},
    };
    // The table is indexed by mode - 1, so its order must follow the mode numbers: mode 3 looks
    // for DELETE. These marks apply whatever the window's name is; other modes are judged by the
    // name alone.
    if (mode >= 1 && mode <= 4 && denied.contains(QLatin1String(ops[mode - 1].mark)))
        return QString::fromUtf8(ops[mode - 1].message);
    return {};
}

bool CheckPermission(int mode, const QString& name) {
    const QString no = permissionRefusal(mode, name);
    if (no.isEmpty()) return true;
    ui::msgBox(no, ui::Ok, ui::Icon::Critical);
    return false;
}

} // namespace mdlControlManager
