/*
 * Turns the two field lists of the print record into access by name: each list is expanded with X
 * into a map from a field's name to its member pointer, and the lookups, the lists of names and
 * the sizing in reset() come from the same lists. A field added to a list is so found by all of
 * them without further code here.
 */
#include "printing/BillPrintRecord.h"

#include <QHash>

namespace printing {
namespace {
using LineMember = QVector<QString> BillPrintRecord::*;
using TextMember = QString BillPrintRecord::*;

const QHash<QString, LineMember>& lineMembers()
{
    // Built on the first call and kept. It holds member pointers, not addresses, so one map serves
    // any record.
    static const QHash<QString, LineMember> map = [] {
        QHash<QString, LineMember> m;
#define X(n) m.insert(QStringLiteral(#n), &BillPrintRecord::n);
        VARNOK_PRINT_LINE_FIELDS(X)
#undef X
        return m;
    }();
    return map;
}

const QHash<QString, TextMember>& textMembers()
{
    static const QHash<QString, TextMember> map = [] {
        QHash<QString, TextMember> m;
#define X(n) m.insert(QStringLiteral(#n), &BillPrintRecord::n);
        VARNOK_PRINT_TEXT_FIELDS(X)
#undef X
        return m;
    }();
    return map;
}
} // namespace

void BillPrintRecord::reset(int lines)
{
    *this = BillPrintRecord{};
    // Lines count from 1, so 25 lines need 26 elements; a negative count still leaves index 0.
    const int size = qMax(0, lines) + 1;
#define X(n) n = QVector<QString>(size);
    VARNOK_PRINT_LINE_FIELDS(X)
#undef X
}

const QVector<QString>* BillPrintRecord::lineArray(const QString& name) const
{
    const auto it = lineMembers().constFind(name);
    return it == lineMembers().constEnd() ? nullptr : &(this->*(*it));
}

QVector<QString>* BillPrintRecord::lineArray(const QString& name)
{
    const auto it = lineMembers().constFind(name);
    return it == lineMembers().constEnd() ? nullptr : &(this->*(*it));
}

const QString* BillPrintRecord::textField(const QString& name) const
{
    const auto it = textMembers().constFind(name);
    return it == textMembers().constEnd() ? nullptr : &(this->*(*it));
}

QString* BillPrintRecord::textField(const QString& name)
{
    const auto it = textMembers().constFind(name);
    return it == textMembers().constEnd() ? nullptr : &(this->*(*it));
}

QString BillPrintRecord::line(const QString& name, int i) const
{
    const QVector<QString>* a = lineArray(name);
    // The name is matched exactly, case included; an unknown one gives a null array and so an
    // empty text.
    if (!a || i < 0 || i >= a->size()) return {};
    return a->at(i);
}

QStringList BillPrintRecord::lineFieldNames()
{
    QStringList l;
#define X(n) l << QStringLiteral(#n);
    VARNOK_PRINT_LINE_FIELDS(X)
#undef X
    return l;
}

QStringList BillPrintRecord::textFieldNames()
{
    QStringList l;
#define X(n) l << QStringLiteral(#n);
    VARNOK_PRINT_TEXT_FIELDS(X)
#undef X
    return l;
}

BillPrintRecord& gBillPrint()
{
    static BillPrintRecord record;
    return record;
}

} // namespace printing
