#pragma once
// The record browser's commands New, Edit and Delete for a kind and a record,
// without widgets. New and Edit open the record's own window through the
// window registry (or the dispatcher, for the kinds the menus open); Delete
// deletes masters after their guards (RecordGuards) and documents through
// their own libraries' delete routines, each in its own transaction under the
// document's lock.

#include "core/shell/WindowRegistry.h"
#include "vouchers/RecordGuards.h"

#include <QString>

class QWidget;

namespace vouchers {

// What the browser asks of the program around it; tests install their own.
class BrowserHost {
public:
    virtual ~BrowserHost() = default;
    // Opens a registered window; nullptr when it refused or is not available
    // (the not-available message was shown). `fresh`: a new instance.
    virtual QWidget* open(const QString& className, const shell::WindowRequest& req, bool fresh);
    // The dispatcher with a command key (FillListBox(True, True, key)).
    virtual void dispatch(const QString& key);
    // A main window menu handler by name ("mnuCategory").
    virtual void menuCommand(const QString& name);
};
BrowserHost& browserHost();
void setBrowserHost(BrowserHost* host);   // nullptr: the program's own

// "Select an " + kind + " to " + command + "."
QString selectEntryText(const QString& kind, const QString& command);
// The node of the rights tree that guards the records of a browser kind
// ("DeliveryNote" is guarded by "Delivery Note"); the kind itself where the
// tree names it so.
QString rightsNode(const QString& kind);

class BrowserCommands {
public:
    explicit BrowserCommands(const db::Database& db);

    // New: opens the window that creates a record of the kind (selectedId is
    // passed to the user window, as the browser always did).
    void newRecord(const QString& kind, qint64 selectedId);
    // Edit: the edit right on the kind, then the record's window. Returns the
    // window opened, nullptr when none.
    QWidget* editRecord(const QString& kind, qint64 id);
    // Delete: the delete right on the kind, the guards and question, the
    // delete; then the record is looked up again. Deleted means its row is gone.
    DeleteOutcome deleteRecord(const QString& kind, qint64 id, const QString& entryText);

    // True while a record of the kind with that id is stored (masters,
    // documents, users); false for kinds that are no records.
    bool exists(const QString& kind, qint64 id) const;

    // The window class and request that open a stored record of the kind for
    // editing; false when the kind has none.
    static bool editRequest(const QString& kind, qint64 id, QString* className, shell::WindowRequest* req);

private:
    DeleteOutcome deleteDocument(const QString& kind, qint64 id);
    db::Database m_db;
};

} // namespace vouchers
