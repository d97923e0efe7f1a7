#pragma once
// The token palette of the text bill designer: five groups with their tokens,
// in the order the designer lists them and the scheme file keeps their records.

#include <QString>
#include <QStringList>
#include <QVector>

namespace printing::textpalette {

struct Node {
    QString key;
    QString text;      // what a double click inserts
    QString group;     // key of the group; "" for a group itself
};

// Every node in palette order: the four groups Header, PageHeader, ItemDetails,
// ReportFooter, their tokens, then FormatingTags and its tags.
const QVector<Node>& nodes();
// Index of the node with this key, -1 when none.
int indexOf(const QString& key);
// Keys of the tokens of one group, in palette order.
QStringList tokenKeys(const QString& group);
// True when the node's group is ItemDetails.
bool isItemDetails(int node);

} // namespace printing::textpalette
