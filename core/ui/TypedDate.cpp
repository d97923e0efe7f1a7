#include "core/ui/TypedDate.h"

#include "core/Dates.h"
#include "core/ui/Prompt.h"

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

struct Ymd {
    int year, month, day;
};

// Day, month and year the parts typed so far give, the rest taken from `shown`.
Ymd ymdOf(const Parts& p, const QDate& shown)
{
    Ymd d{shown.year(), p.month.isEmpty() ? shown.month() : p.month.toInt(), p.day.toInt()};
    if (p.year.size() == 2) d.year = Dates::twoDigitYear(p.year.toInt());
    else if (p.year.size() == 4) d.year = p.year.toInt();
    return d;
}

QDate dateOf(const Parts& p, const QDate& shown)
{
    const Ymd d = ymdOf(p, shown);
    return QDate(d.year, d.month, d.day);
}

// Why a day, month and year make no date, in the shop's words.
QString noSuchDate(const Ymd& d)
{
    const QString typed = QStringLiteral("%1/%2/%3")
                              .arg(d.day, 2, 10, QLatin1Char('0'))
                              .arg(d.month, 2, 10, QLatin1Char('0'))
                              .arg(d.year, 4, 10, QLatin1Char('0'));
    QString why;
    if (d.month < 1 || d.month > 12) why = QStringLiteral("a year has no month %1").arg(d.month);
    else if (d.day < 1) why = QStringLiteral("a month has no day %1").arg(d.day);
    else
        why = QStringLiteral("%1 %2 has only %3 days")
                  .arg(Dates::monthName(d.month, true))
                  .arg(d.year)
                  .arg(QDate(d.year, d.month, 1).daysInMonth());
    return QStringLiteral("There is no date %1: %2. The date is not changed; type it again.").arg(typed, why);
}

class TypedDate : public QObject {
public:
    explicit TypedDate(QDateEdit* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_box) return false;
        if (e->type() == QEvent::FocusIn) {
            m_typed.clear();
            return false;
        }
        if (e->type() == QEvent::FocusOut) {
            // Another window coming to the front leaves the typing where it is.
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) finish();
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const QString text = k->text();
        const auto mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        const bool digit = text.size() == 1 && text[0].isDigit();
        const bool separator = text.size() == 1 && isSeparator(text[0]);
        if (mods != Qt::NoModifier || m_box->isReadOnly() || (!digit && !separator)) {
            if (k->key() == Qt::Key_Shift) return false;
            // Any other key ends the typing; a date that does not exist keeps
            // the user in the box (Esc still goes on to the window).
            return !finish() && k->key() != Qt::Key_Escape;
        }
        // Digits into a section the user chose themselves are that section's.
        if (m_typed.isEmpty() && m_box->currentSection() != QDateTimeEdit::DaySection) return false;
        Parts p;
        if (!split(m_typed + text, &p)) {
            // A new date begins; the one typed so far must exist.
            if (!finish()) return true;
            if (!digit || !split(text, &p)) return true;
        }
        if (m_typed.isEmpty()) m_before = m_box->date();
        m_typed += text;
        if (p.day.isEmpty()) return true;
        if (const QDate d = dateOf(p, m_box->date()); d.isValid()) {
            m_box->setDate(d);
            m_box->setCurrentSection(QDateTimeEdit::DaySection);
        } else if (p.year.size() == 4) {
            finish();
        }
        return true;
    }

private:
    // Ends the typing. A day, month and year that make no date are refused:
    // the box goes back to what it held before the typing began. False when
    // refused.
    bool finish()
    {
        if (m_typed.isEmpty()) return true;
        Parts p;
        const bool parsed = split(m_typed, &p);
        m_typed.clear();
        if (!parsed || p.day.isEmpty()) return true;
        // A date that exists already shows (each digit shows at once).
        const Ymd d = ymdOf(p, m_box->date());
        if (QDate(d.year, d.month, d.day).isValid()) return true;
        m_box->setDate(m_before);
        m_box->setCurrentSection(QDateTimeEdit::DaySection);
        ui::warn(noSuchDate(d));
        return false;
    }

    QDateEdit* m_box;
    QString m_typed;
    QDate m_before;
};

} // namespace

void acceptTypedDates(QDateEdit* box)
{
    if (!box || box->property(kTyped).toBool()) return;
    box->setProperty(kTyped, true);
    box->installEventFilter(new TypedDate(box));
}

} // namespace ui
