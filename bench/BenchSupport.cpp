/*
 * Answers prompts without a person at the keyboard, keeps one generated database open per engine,
 * and runs single benchmark steps in a fresh process. The parent passes a step's name and
 * arguments through two environment variables and starts its own executable again; the child finds
 * them in runChildStep, runs the registered step and prints one line, which the parent reads back.
 * Steps must be registered before runChildStep looks them up.
 */
#include "BenchSupport.h"

#include "core/Globals.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

namespace bench {

int ConsolePrompter::ask(const ui::PromptRequest& req)
{
    if (!m_warningsOnly || req.icon == ui::Icon::Warning || req.icon == ui::Icon::Critical)
        std::fprintf(stderr, "[message] %s\n", qPrintable(req.text));
    return (req.buttons & ui::Ok) ? ui::Ok : ui::Yes;
}

QString ConsolePrompter::input(const QString&, const QString&, const QString& def, bool* ok)
{
    if (ok) *ok = true;
    return def;
}

const OpenedDb* openedDatabase(benchmark::State& state, db::Engine engine)
{
    static PerEngine<OpenedDb> open;
    return open.get(state, engine, [engine] {
        OpenedDb o;
        o.sizes = GenSizes::fromEnvironment();
        o.db = benchDatabase(engine, o.sizes);
        return o;
    });
}

namespace {

const char* const kChildStep = "VARNOK_BENCH_CHILD";
const char* const kChildArgs = "VARNOK_BENCH_CHILD_ARGS";

std::map<QString, ChildStep>& childSteps()
{
    // Built at the first call, so a step registered while another source file's namespace-scope
    // objects are being initialised finds a live map.
    static std::map<QString, ChildStep> steps;
    return steps;
}

} // namespace

bool registerChildStep(const QString& name, ChildStep step)
{
    childSteps()[name] = std::move(step);
    return true;
}

QString runInChild(const QString& name, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildStep, name);
    // An argument must not hold a line break, since the child splits on it; an empty list arrives
    // as one empty string.
    env.insert(kChildArgs, args.join(u'\n'));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

bool runChildStep()
{
    const QString name = qEnvironmentVariable(kChildStep);
    if (name.isEmpty()) return false;
    const auto it = childSteps().find(name);
    if (it == childSteps().end()) {
        std::fprintf(stderr, "no benchmark step %s\n", qPrintable(name));
        std::exit(2);
    }
    const QString line = it->second(qEnvironmentVariable(kChildArgs).split(u'\n'));
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    return true;
}

} // namespace bench
