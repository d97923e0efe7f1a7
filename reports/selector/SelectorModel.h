#pragma once
// The frame shared by the report selectors, without widgets: the tree of
// report kinds, the filter boxes with their lists, captions and visibility,
// the item or party box, the ageing list and the check boxes. A selector is
// described by a table (SelectorSpec): its tree (kind -> filter set), its
// filter sets (flags and the steps that fill lists and set captions), its
// reset steps and which kinds take an item or a party. The window mirrors the
// model; Show hands the model's SelectorState to the selector's run.

#include "core/db/Database.h"
#include "reports/selector/RunOutput.h"
#include "reports/selector/SelectorState.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace reports::selector {

class SelectorModel;

// A list box: its entries (text and id), the chosen index and the label
// that names it.
struct ListBox {
    QStringList texts;
    QList<qint64> ids;
    int index = -1;
    QString label;           // the label control's name
    bool simple = true;      // an editable box with its list open below
};

enum class BoxKind { None, Item, Customer, Supplier };

struct TreeNode {
    QString parent;          // the group's key; empty for a group node
    QString key;
    QString text;            // empty: the key
    int set = 0;             // the filter set; 0: only the reset steps
};

struct FilterSet {
    std::vector<bool> flags;                       // one per visibility group
    std::function<void(SelectorModel&)> steps;
};

struct SelectorSpec {
    QString formName;                              // "frmSalesReport"
    QString caption;                               // "Sales Report"
    QString openRight;                             // "Sales Reports"
    // The visibility groups in the order of the flags; each names its controls.
    std::vector<QStringList> groups;
    std::vector<TreeNode> tree;
    std::map<int, FilterSet> sets;
    QMap<QString, BoxKind> boxKinds;
    QString itemPickerTag = QStringLiteral("Sales");
    QStringList lists;                             // the list boxes by name
    QMap<QString, QString> listLabels;             // list -> its label
    QMap<QString, QString> labelCaptions;          // label -> design caption
    QStringList checks;                            // check boxes
    QStringList datePickers;                       // further date pickers, two to a row
    QStringList hiddenAtDesign;                    // controls hidden until a kind shows them
    std::function<void(SelectorModel&)> load;      // the window's loading steps
    std::function<void(SelectorModel&)> reset;     // run before every kind
    std::function<RunOutput(const SelectorState&, const db::Database&)> run;
};

class SelectorModel {
public:
    SelectorModel(const SelectorSpec& spec, db::Database db);

    const SelectorSpec& spec() const { return m_spec; }
    const db::Database& db() const { return m_db; }

    // Loading: the period, the selector's own load steps, then the first report kind.
    void load(const QDate& fyStart, const QDate& workingDate);
    // Choosing a node: the reset steps, then the kind's filter set.
    void chooseKind(const QString& key);
    QString key() const { return m_key; }
    const TreeNode* node(const QString& key) const;
    QString firstKind() const;

    // ---- the controls
    ListBox& list(const QString& name) { return m_lists[name]; }
    const ListBox& list(const QString& name) const;
    QString listText(const QString& name) const;
    // Runs the query: one entry per row (second column the text, first the
    // id; rows without a text are skipped) and chooses the first. A failing
    // query is shown and leaves the box empty.
    void fillList(const QString& name, const QString& sql, const db::Params& values = {});
    void setEntries(const QString& name, const QStringList& texts, int choose = 0);
    void clearList(const QString& name);
    // Puts the "all" entry (id 0) at index 0; the choice stays on its entry
    // unless choose0.
    void addAll(const QString& name, const QString& text, bool choose0);
    void choose(const QString& name, int index);

    bool visible(const QString& control) const { return m_visible.value(control, true); }
    void setVisible(const QString& control, bool on) { m_visible[control] = on; }
    bool enabled(const QString& control) const { return m_enabled.value(control, true); }
    void setEnabled(const QString& control, bool on) { m_enabled[control] = on; }
    QString caption(const QString& label) const { return m_captions.value(label); }
    void setCaption(const QString& label, const QString& text) { m_captions[label] = text; }
    // Shows or hides each visibility group by its flag.
    void SetFilterVisibility(const std::vector<bool>& flags);

    QString boxText, boxTag;
    QDate from, to;
    std::vector<reportwindow::ListEntry> ticks;
    QMap<QString, bool> checks;
    QMap<QString, QDate> dates;   // the further date pickers
    // Ticks every entry but the last (loading step of the ageing list).
    void tickAgeing();

    BoxKind boxKind() const { return m_spec.boxKinds.value(m_key, BoxKind::None); }
    // What Show reads.
    SelectorState state() const;

private:
    SelectorSpec m_spec;
    db::Database m_db;
    QString m_key;
    QMap<QString, ListBox> m_lists;
    QMap<QString, bool> m_visible, m_enabled;
    QMap<QString, QString> m_captions;
};

} // namespace reports::selector
