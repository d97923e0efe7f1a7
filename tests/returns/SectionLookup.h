#pragma once
// A return's section by name and its rows as text, for the return tests.

#include "returns/Section.h"

#include <QStringList>
#include <QVector>
#include <gtest/gtest.h>

struct SectionLookup {
    static const returns::Section& section(const QVector<returns::Section>& all, const QString& name)
    {
        for (const returns::Section& s : all)
            if (s.name == name) return s;
        static const returns::Section none;
        ADD_FAILURE() << "no section " << name.toStdString();
        return none;
    }
    // A row's cells joined by "|".
    static QStringList lines(const returns::Section& s)
    {
        QStringList out;
        for (const QStringList& r : s.rows) out << r.join('|');
        return out;
    }
};
