// The report designer's controls and their layout.

#include "reports/designer/frmReportDesigner.h"

#include "core/ui/FormWidgets.h"
#include "core/ui/Twips.h"
#include "reports/designer/ReportDefinition.h"
#include "reports/designer/ViewFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports::designer {

namespace {
// The heading list sets the column count, so a caller's width list and column numbers must match
// its headings in number and order. The grid starts without rows.
QTableWidget* grid(const char* name, const QStringList& heads)
{
    auto* g = ui::named(new QTableWidget(0, int(heads.size())), name);
    g->setHorizontalHeaderLabels(heads);
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    g->verticalHeader()->hide();
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setFrameShape(QFrame::NoFrame);
    // The default section size applies to rows added later too, so filling the grid needs no
    // height per row.
    g->verticalHeader()->setDefaultSectionSize(ui::pxFromTwips(320));
    return g;
}
// Read only still lets the user select and copy the text, which a disabled box would not.
QLineEdit* partBox(const char* name)
{
    auto* e = ui::named(new QLineEdit, name);
    e->setReadOnly(true);
    return e;
}
} // namespace

// Creates the controls behind the member pointers, which have no starting value in the class, so
// this has to run before any other method touches a control.
void frmReportDesigner::buildForm()
{
    using ui::named;
    sstMain = named(new QTabWidget, "sstMain");

    // Tab 0: the stored reports and the inputs of a run.
    auto* p0 = new QWidget;
    trvMain = named(new QTreeWidget, "trvMain");
    trvMain->setHeaderHidden(true);
    msgwhere = grid("msgwhere", {"Fields", "Input", "Input", "DataType"});
    // The combo is a child of the grid's viewport and belongs to no layout, so its position is
    // given in the same coordinates as the cell rectangles and it can lie over a cell.
    cbo = named(new QComboBox(msgwhere->viewport()), "cbo");
    cbo->setEditable(true);
    // Text typed by the user stays in the edit part and is not added to the list on Enter.
    cbo->setInsertPolicy(QComboBox::NoInsert);
    cbo->hide();
    dtpFrom = ui::dateBox("dtpFrom");
    // Moves the box into the viewport for the same reason as cbo. The hide() below is needed as
    // well: a child that is not explicitly hidden would appear together with the grid.
    dtpFrom->setParent(msgwhere->viewport());
    dtpFrom->setCalendarPopup(false);
    dtpFrom->hide();
    dtpTo = ui::dateBox("dtpTo");
    dtpTo->setParent(msgwhere->viewport());
    dtpTo->setCalendarPopup(false);
    dtpTo->hide();
    // One width per heading of msgwhere, in twips. The loop's limit of 4 has to follow when a
    // column is added or removed.
    const double inputWidths[] = {1400, 1300, 1300, 950};
    for (int c = 0; c < 4; ++c) ui::setColumnTwips(msgwhere, c, inputWidths[c]);
    lblInputcaption = named(new QLabel, "lblInputcaption");
    lblInputcaption->setWordWrap(true);
    cmdNew = named(new QPushButton("New"), "cmdNew");
    cmdEdit = named(new QPushButton("Edit"), "cmdEdit");
    cmdShow = named(new QPushButton("Show[F6]"), "cmdShow");
    cmdClose = named(new QPushButton("Close"), "cmdClose");
    // Qt itself gives this dynamic property no meaning; it only has an effect through code that
    // reads it.
    cmdClose->setProperty("causesValidation", false);
    auto* right = new QVBoxLayout;
    right->addWidget(msgwhere, 1);
    right->addWidget(lblInputcaption);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdNew, cmdEdit, cmdShow, cmdClose}) buttons->addWidget(b);
    right->addLayout(buttons);
    auto* l0 = new QHBoxLayout(p0);
    // The stretch factors share the width 2 to 3: of 1000 pixels the tree gets about 400 and the
    // input side about 600.
    l0->addWidget(trvMain, 2);
    l0->addLayout(right, 3);
    // A page's index comes from the order of the addTab calls, so moving one of these blocks
    // renumbers the tabs.
    sstMain->addTab(p0, "Report");

    // Tab 1: type, name and heading.
    auto* p1 = new QWidget;
    cboreportType = ui::combo("cboreportType", reportTypes());
    txtReportName = named(new QLineEdit, "txtReportName");
    // The limit holds for typed and pasted text and also cuts a longer text set by code.
    txtReportName->setMaxLength(200);
    txtHeading = named(new QLineEdit, "txtHeading");
    txtHeading->setMaxLength(500);
    auto* g1 = new QGridLayout(p1);
    ui::addPair(g1, 0, 0, "Report Type:", cboreportType);
    ui::addPair(g1, 1, 0, "Report Name:", txtReportName);
    ui::addPair(g1, 2, 0, "Heading:", txtHeading);
    chkLeaveOutCancelled = named(new QCheckBox("Leave out cancelled bills"), "chkLeaveOutCancelled");
    chkLeaveOutCancelled->setChecked(true);
    chkLeaveOutCancelled->setToolTip("Cancelled bills are not counted in the report");
    g1->addWidget(chkLeaveOutCancelled, 3, 1);
    g1->setColumnStretch(1, 1);
    // The empty row 4 takes the spare height and keeps the controls together at the top.
    g1->setRowStretch(4, 1);
    sstMain->addTab(p1, "ReportArea");

    // Tab 2: the field grid.
    auto* p2 = new QWidget;
    // The headings stand in the order of the FieldColumn enum, from ColView = 0 to ColSub = 9. A
    // column inserted here must be inserted there at the same place.
    msgFields = grid("msgFields", {"View", "Input", "Sort", "Field Name", "DisplayName", "DataType", "Format",
                                   "Alignment", "Function", "Sub"});
    // The header item exists only because grid() has already set the labels; before that this call
    // would return null.
    msgFields->horizontalHeaderItem(ColFormat)->setTextAlignment(Qt::AlignCenter);
    const double widths[] = {600, 600, 600, 1900, 1900, 1000, 1400, 1000, 1000, 0};
    for (int c = 0; c < 10; ++c) ui::setColumnTwips(msgFields, c, widths[c]);
    // The hidden column still exists in the table, so its cells can be read and written by ColSub.
    msgFields->setColumnHidden(ColSub, true);
    txtFloat = named(new QLineEdit(msgFields->viewport()), "txtFloat");
    txtFloat->hide();
    // Built without a parent like the date boxes above, then moved over the field grid and hidden
    // until it is needed.
    cboFunction = ui::combo("cboFunction", functionNames());
    cboFunction->setParent(msgFields->viewport());
    cboFunction->hide();
    cmdUp = named(new QPushButton(QString::fromUtf8("\u25B2 Up")), "cmdUp");
    cmdUp->setToolTip("Move the field up");
    cmdDown = named(new QPushButton(QString::fromUtf8("\u25BC Down")), "cmdDown");
    cmdDown->setToolTip("Move the field down");
    cmdPreview = named(new QPushButton("Preview"), "cmdPreview");
    auto* side = new QVBoxLayout;
    side->addWidget(cmdUp);
    side->addWidget(cmdDown);
    side->addStretch(1);
    side->addWidget(cmdPreview);
    auto* l2 = new QGridLayout(p2);
    l2->addWidget(new QLabel("Field Selection:"), 0, 0);
    l2->addWidget(msgFields, 1, 0);
    l2->addLayout(side, 1, 1);
    sstMain->addTab(p2, "Fileld Selection");

    // Tab 3: the conditions page is not offered.
    auto* p3 = new QWidget;
    msgColumnar = grid("msgColumnar", {"Sub Field", "ConditionField", "Condition", "ConditionValue", "DisplayName"});
    (new QVBoxLayout(p3))->addWidget(msgColumnar);
    sstMain->addTab(p3, "Input Selection");
    // The page is hidden, not left out, so the page added after it keeps index 4.
    sstMain->setTabVisible(3, false);

    // Tab 4: the built statement's parts, read only.
    auto* p4 = new QWidget;
    txtQuery = partBox("txtQuery");
    txtSubQuery = partBox("txtSubQuery");
    txtTable = partBox("txtTable");
    txtGroupBy = partBox("txtGroupBy");
    txtOrderBy = partBox("txtOrderBy");
    auto* g4 = new QGridLayout(p4);
    ui::addPair(g4, 0, 0, "Select Fields Query:", txtQuery);
    ui::addPair(g4, 1, 0, "Select Fields SubQuery:", txtSubQuery);
    ui::addPair(g4, 2, 0, "Select Fields Table:", txtTable);
    ui::addPair(g4, 3, 0, "Group By Fields:", txtGroupBy);
    ui::addPair(g4, 4, 0, "Order By Fields:", txtOrderBy);
    g4->setRowStretch(5, 1);
    sstMain->addTab(p4, "Report Heading");

    // Both buttons lie below the tab widget and not on a page, so one pair serves the whole
    // wizard.
    cmdBack = named(new QPushButton("<< Back"), "cmdBack");
    cmdNext = named(new QPushButton("Next >>"), "cmdNext");
    auto* nav = new QHBoxLayout;
    nav->addStretch(1);
    nav->addWidget(cmdBack);
    nav->addWidget(cmdNext);
    // Installing the layout on the window makes the tab widget and the two buttons its children,
    // which also gives them an owner that deletes them.
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(sstMain, 1);
    main->addLayout(nav);
    // Heading, the cancelled-bills box, then on to Next.
    setTabOrder(txtHeading, chkLeaveOutCancelled);
    // Starts from the box where the previous call ended, so the two calls form one chain. Both
    // need widgets that already share a window, which is why they follow the layouts.
    setTabOrder(chkLeaveOutCancelled, cmdNext);
}

} // namespace reports::designer
