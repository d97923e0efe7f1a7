/*
 * Holds two tables, window factories by class name and commands by name, that subsystems fill and
 * the shell looks up. Lookups of unknown names do not fail: they give false or a null pointer, and
 * running an unknown command shows a message.
 */
#include "core/shell/WindowRegistry.h"
#include "core/ui/Prompt.h"

#include <QHash>

namespace shell {
namespace {

struct WindowEntry {
    WindowFactory factory;
    bool modal = false;
};

QHash<QString, WindowEntry>& windows()
{
    // Made on first use, so registration does not depend on the order in which static objects are
    // built.
    static QHash<QString, WindowEntry> w;
    return w;
}

QHash<QString, Command>& commands()
{
    static QHash<QString, Command> c;
    return c;
}

} // namespace

void registerWindow(const QString& className, WindowFactory factory, bool modal)
{
    // A second registration under the same name replaces the first, along with its modal flag.
    windows().insert(className, WindowEntry{std::move(factory), modal});
}

void registerCommand(const QString& name, Command command)
{
    commands().insert(name, std::move(command));
}

bool hasWindow(const QString& className) { return windows().contains(className); }
bool hasCommand(const QString& name) { return commands().contains(name); }

bool isModalWindow(const QString& className)
{
    auto it = windows().constFind(className);
    return it != windows().constEnd() && it->modal;
}

QStringList registeredWindows()
{
    QStringList names = windows().keys();
    // The hash has no fixed order; sorting keeps the result stable.
    names.sort();
    return names;
}

const WindowFactory* windowFactory(const QString& className)
{
    auto it = windows().constFind(className);
    // The pointer leads into the table, so do not keep it across a later registration or
    // clearRegistry().
    return it == windows().constEnd() ? nullptr : &it->factory;
}

void runCommand(const QString& name)
{
    auto it = commands().constFind(name);
    // An empty function counts as not registered, since calling it would throw.
    if (it == commands().constEnd() || !*it) {
        showNotAvailable();
        return;
    }
    const Command cmd = *it;  // the command may re-register itself
    cmd();
}

void clearRegistry()
{
    windows().clear();
    commands().clear();
}

QString notAvailableText() { return QStringLiteral("This window is not available in this version."); }

void showNotAvailable() { ui::msgBox(notAvailableText(), ui::Ok, ui::Icon::Information); }

} // namespace shell
