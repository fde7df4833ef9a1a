#include "platform/command_line.h"

#include "platform/link_stream.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace qiro {

FilteredCommandLine filterCommandLine(const QStringList &raw)
{
    FilteredCommandLine result;
    if (raw.isEmpty())
        return result;
    result.arguments << raw.first();
    QStringList links;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        if (LinkStream::isQiroLink(raw.at(i)))
            links << raw.at(i);
    }
    // Two links cannot both be what the student opened: neither is taken.
    if (links.size() == 1) {
        result.link = links.first();
        result.arguments << result.link;
    }
    result.ignored = raw.size() - result.arguments.size();
    return result;
}

namespace {

QStringList rawArguments([[maybe_unused]] int argc, [[maybe_unused]] char **argv)
{
    QStringList raw;
#ifdef Q_OS_WIN
    // The arguments main() is given are the wide command line converted to the ANSI code page,
    // where a character such as a full-width quote can turn into a plain one (and end a quoted
    // link early); Qt itself reads the wide command line. So the wide one is what is checked.
    int count = 0;
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            raw << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
    }
#else
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
#endif
    return raw;
}

} // namespace

// On Windows, QCoreApplication::arguments() reads the process's command line again, unless the
// argv it is given differs from the one the C runtime made: dropping an argument makes it
// differ, so then it takes this list; when nothing was dropped, the command line it reads is the
// program and at most one link already. Qt's own options (-platform, -platformpluginpath, …) are
// read from the argv given, on every system, so they never see what was dropped.
ApplicationArguments::ApplicationArguments(int argc, char **argv)
    : m_filtered(filterCommandLine(rawArguments(argc, argv)))
{
    for (const QString &argument : std::as_const(m_filtered.arguments))
        m_bytes.push_back(argument.toLocal8Bit());
    for (QByteArray &bytes : m_bytes)
        m_argv.push_back(bytes.data());
    m_argv.push_back(nullptr);
    m_argc = static_cast<int>(m_bytes.size());
    if (m_filtered.ignored > 0)
        qWarning("%lld argument(s) ignored: the program takes nothing but one qiro: link",
                 static_cast<long long>(m_filtered.ignored));
}

} // namespace qiro
