#include "platform/lean_rendering.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <algorithm>

using namespace qiro;

namespace {

// What a program started from here finds in its environment: NAME=VALUE lines.
QStringList childEnvironment()
{
    QProcess env;
    env.start(QStringLiteral("env"), {});
    if (!env.waitForFinished(10000))
        return {QStringLiteral("env did not finish")};
    return QString::fromLocal8Bit(env.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool hasVariable(const QStringList &environment, const QString &name)
{
    return std::any_of(environment.begin(), environment.end(),
                       [&](const QString &line) { return line.startsWith(name + QLatin1Char('=')); });
}

} // namespace

// The renderer's memory settings are the program's own: a developer's choice in the environment
// wins, and programs the student opens from here (the browser) get the desktop's environment.
class TestLeanRendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theProgramSetsWhatTheDesktopLeftOpen()
    {
        // main() below: the developer chose the atlas's width, nothing else.
        QCOMPARE(qgetenv("QSG_ATLAS_WIDTH"), QByteArray("2048"));
        QCOMPARE(qgetenv("QSG_ATLAS_HEIGHT"), QByteArray("512"));
        QVERIFY(qEnvironmentVariableIsSet("QSG_TRANSIENT_IMAGES"));
        QVERIFY(qEnvironmentVariableIsSet("QSG_NO_DEPTH_BUFFER"));
        QVERIFY(!LeanRenderingHidden::variablesSet().contains("QSG_ATLAS_WIDTH"));
    }

    void programsStartedMeanwhileGetTheDesktopsEnvironment()
    {
#if !defined(Q_OS_UNIX)
        QSKIP("reads a child's environment with env(1)");
#endif
        QVERIFY(hasVariable(childEnvironment(), QStringLiteral("QSG_TRANSIENT_IMAGES")));
        {
            const LeanRenderingHidden hidden;
            const QStringList environment = childEnvironment();
            for (const char *name : {"QSG_TRANSIENT_IMAGES", "QSG_NO_DEPTH_BUFFER", "QSG_ATLAS_HEIGHT"})
                QVERIFY2(!hasVariable(environment, QString::fromLatin1(name)), name);
            // The developer's own choice is passed on, as the desktop gave it.
            QVERIFY(environment.contains(QStringLiteral("QSG_ATLAS_WIDTH=2048")));
            QVERIFY(hasVariable(environment, QStringLiteral("HOME")) ||
                    hasVariable(environment, QStringLiteral("PATH")));
        }
        // And the program's own renderer keeps its settings after.
        QCOMPARE(qgetenv("QSG_ATLAS_HEIGHT"), QByteArray("512"));
        QVERIFY(qEnvironmentVariableIsSet("QSG_TRANSIENT_IMAGES"));
        QVERIFY(qEnvironmentVariableIsSet("QSG_NO_DEPTH_BUFFER"));
    }
};

int main(int argc, char *argv[])
{
    qputenv("QSG_ATLAS_WIDTH", "2048");
    for (const char *name : {"QSG_ATLAS_HEIGHT", "QSG_TRANSIENT_IMAGES", "QSG_NO_DEPTH_BUFFER"})
        qunsetenv(name);
    chooseLeanRendering();
    QCoreApplication app(argc, argv);
    TestLeanRendering test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_leanrendering.moc"
