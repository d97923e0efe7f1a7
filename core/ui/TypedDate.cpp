#include "core/ui/TypedDate.h"

#include "core/Dates.h"

#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>

namespace ui {
namespace {

constexpr const char* kTyped = "vkTypedDates";

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.'); }

// Day, month and year as typed so far: a separator or a third digit of a day
// or month starts the next part.
struct Parts {
    QString day, month, year;
};

bool split(const QString& typed, Parts* p)
{
    QString* parts[] = {&p->day, &p->month, &p->year};
    int at = 0;
    for (QChar c : typed) {
        if (isSeparator(c)) {
            if (parts[at]->isEmpty() || at == 2) return false;
            ++at;
            continue;
        }
        if (at < 2 && parts[at]->size() == 2) ++at;
        if (at == 2 && parts[at]->size() == 4) return false;
        *parts[at] += c;
    }
    return true;
}

// The date the parts typed so far give, the rest taken from `shown`.
QDate dateOf(const Parts& p, const QDate& shown)
{
    const int day = p.day.toInt();
    const int month = p.month.isEmpty() ? shown.month() : p.month.toInt();
    int year = shown.year();
    if (p.year.size() == 2) year = Dates::twoDigitYear(p.year.toInt());
    else if (p.year.size() == 4) year = p.year.toInt();
    return QDate(year, month, day);
}

class TypedDate : public QObject {
public:
    explicit TypedDate(QDateEdit* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_box) return false;
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            m_typed.clear();
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const QString text = k->text();
        const auto mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        const bool digit = text.size() == 1 && text[0].isDigit();
        const bool separator = text.size() == 1 && isSeparator(text[0]);
        if (mods != Qt::NoModifier || m_box->isReadOnly() || (!digit && !separator)) {
            if (k->key() != Qt::Key_Shift) m_typed.clear();
            return false;
        }
        // Digits into a section the user chose themselves are that section's.
        if (m_typed.isEmpty() && m_box->currentSection() != QDateTimeEdit::DaySection) return false;
        Parts p;
        if (!split(m_typed + text, &p)) {
            // A new date begins.
            m_typed.clear();
            if (!digit || !split(text, &p)) return true;
        }
        m_typed += text;
        if (const QDate d = dateOf(p, m_box->date()); d.isValid() && !p.day.isEmpty()) {
            m_box->setDate(d);
            m_box->setCurrentSection(QDateTimeEdit::DaySection);
        }
        return true;
    }

private:
    QDateEdit* m_box;
    QString m_typed;
};

} // namespace

void acceptTypedDates(QDateEdit* box)
{
    if (!box || box->property(kTyped).toBool()) return;
    box->setProperty(kTyped, true);
    box->installEventFilter(new TypedDate(box));
}

} // namespace ui
