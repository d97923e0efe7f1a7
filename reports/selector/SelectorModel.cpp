/*
 * Keeps the selector's state without widgets: the chosen kind, the period, the lists and what is
 * shown or enabled. chooseKind applies the spec's table to that state, the spec's steps call back
 * into the model to fill lists and set captions, and state() copies the result out for a run.
 * Controls are known by name, and one without an entry counts as visible and enabled.
 */
#include "reports/selector/SelectorModel.h"

#include "core/db/Database.h"

namespace reports::selector {

SelectorModel::SelectorModel(const SelectorSpec& spec, db::Database db) : m_spec(spec), m_db(std::move(db))
{
    for (const QString& l : m_spec.lists) {
        ListBox b;
        b.label = m_spec.listLabels.value(l);
        m_lists.insert(l, b);
    }
    for (auto it = m_spec.labelCaptions.begin(); it != m_spec.labelCaptions.end(); ++it)
        m_captions.insert(it.key(), it.value());
    for (const QString& c : m_spec.hiddenAtDesign) m_visible[c] = false;
    for (const QString& c : m_spec.checks) checks[c] = false;
}

const ListBox& SelectorModel::list(const QString& name) const
{
    // An unknown name gets a shared empty box here, whereas the non-const overload adds a new one
    // to the map.
    static const ListBox none;
    auto it = m_lists.find(name);
    return it == m_lists.end() ? none : it.value();
}

QString SelectorModel::listText(const QString& name) const
{
    const ListBox& b = list(name);
    return b.index >= 0 && b.index < b.texts.size() ? b.texts[b.index] : QString();
}

void SelectorModel::fillList(const QString& name, const QString& sql, const db::Params& values)
{
    ListBox& b = m_lists[name];
    b.texts.clear();
    b.ids.clear();
    // Emptied before the query, so that old entries cannot outlive a failure; the catch drops rows
    // read before the error.
    b.index = -1;
    try {
        for (const db::Row& r : m_db.rows(sql, values)) {
            if (r.count() < 2 || r[1].isNull()) continue;
            b.texts << db::toText(r[1]);
            b.ids << r[0].toLongLong();
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        b.texts.clear();
        b.ids.clear();
    }
    if (!b.texts.isEmpty()) b.index = 0;
}

void SelectorModel::setEntries(const QString& name, const QStringList& texts, int choose)
{
    ListBox& b = m_lists[name];
    b.texts = texts;
    // ids stays as long as texts, since both are read with the same index.
    b.ids = QList<qint64>(texts.size(), 0);
    b.index = texts.isEmpty() ? -1 : choose;
}

void SelectorModel::clearList(const QString& name) { setEntries(name, {}, -1); }

void SelectorModel::addAll(const QString& name, const QString& text, bool choose0)
{
    ListBox& b = m_lists[name];
    b.texts.prepend(text);
    b.ids.prepend(0);
    // After fillList has chosen entry 0, choose0 = false moves the choice to 1, the same entry as
    // before; true chooses the "all" entry.
    if (choose0) b.index = 0;
    else if (b.index >= 0) ++b.index;
}

void SelectorModel::choose(const QString& name, int index)
{
    ListBox& b = m_lists[name];
    b.index = index >= 0 && index < b.texts.size() ? index : -1;
}

void SelectorModel::SetFilterVisibility(const std::vector<bool>& flags)
{
    // Flags pair with groups by position. Groups beyond the last flag keep their state, and a
    // control named in two groups takes the later flag.
    for (size_t g = 0; g < m_spec.groups.size() && g < flags.size(); ++g)
        for (const QString& c : m_spec.groups[g]) m_visible[c] = flags[g];
}

void SelectorModel::tickAgeing()
{
    for (size_t i = 0; i < ticks.size(); ++i) ticks[i].selected = i + 1 < ticks.size();
}

const TreeNode* SelectorModel::node(const QString& key) const
{
    for (const TreeNode& n : m_spec.tree)
        if (n.key == key) return &n;
    return nullptr;
}

QString SelectorModel::firstKind() const
{
    for (const TreeNode& n : m_spec.tree)
        if (!n.parent.isEmpty()) return n.key;
    return {};
}

void SelectorModel::load(const QDate& fyStart, const QDate& workingDate)
{
    // The period comes first so that the load steps can read it. m_key changes only in chooseKind,
    // so a kind is chosen here only if those steps call it.
    from = fyStart;
    to = workingDate;
    if (m_spec.load) m_spec.load(*this);
}

void SelectorModel::chooseKind(const QString& key)
{
    // Set before the reset steps, so that they can ask for the new key.
    m_key = key;
    if (m_spec.reset) m_spec.reset(*this);
    const TreeNode* n = node(key);
    if (!n || n->set == 0) return;
    auto it = m_spec.sets.find(n->set);
    if (it == m_spec.sets.end()) return;
    // Flags come before the steps, which may then show or hide single controls on top of them.
    SetFilterVisibility(it->second.flags);
    if (it->second.steps) it->second.steps(*this);
}

SelectorState SelectorModel::state() const
{
    SelectorState s;
    s.key = m_key;
    if (const TreeNode* n = node(m_key)) s.nodeText = n->text.isEmpty() ? n->key : n->text;
    s.from = from;
    s.to = to;
    s.boxText = boxText;
    s.boxTag = boxTag;
    for (auto it = m_lists.begin(); it != m_lists.end(); ++it) {
        ListChoice c;
        const ListBox& b = it.value();
        c.index = b.index;
        c.count = int(b.texts.size());
        c.text = b.index >= 0 && b.index < b.texts.size() ? b.texts[b.index] : QString();
        c.id = b.index >= 0 && b.index < b.ids.size() ? b.ids[b.index] : 0;
        c.visible = visible(it.key());
        s.lists.insert(it.key(), c);
    }
    s.ticks = ticks;
    s.checks = checks;
    s.dates = dates;
    return s;
}

} // namespace reports::selector
