#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace qiro {

// What is left of the command line once it has been checked: the program, and the one "qiro:"
// link it was started with, if any.
struct FilteredCommandLine
{
    QStringList arguments; // for the application object: the program, then the link if any
    QString link;
    qsizetype ignored = 0; // arguments that were dropped
};

// The program is started by hand or, through the "qiro" URL scheme, by a browser with a link that
// a web page chose. Qt takes options of its own from the arguments (-platform,
// -platformpluginpath, …), so nothing but the program and exactly one link may reach it: any
// other argument is dropped, and with two links or more none of them is kept.
[[nodiscard]] FilteredCommandLine filterCommandLine(const QStringList &raw);

// The filtered command line as the argc/argv the application object is made from; they stay
// valid as long as this object does, which must outlive the application object.
class ApplicationArguments
{
public:
    // On Windows argc/argv are not used: see the definition.
    ApplicationArguments(int argc, char **argv);
    ApplicationArguments(const ApplicationArguments &) = delete;
    ApplicationArguments &operator=(const ApplicationArguments &) = delete;

    [[nodiscard]] int &argc() { return m_argc; }
    [[nodiscard]] char **argv() { return m_argv.data(); }
    [[nodiscard]] const FilteredCommandLine &filtered() const { return m_filtered; }

private:
    FilteredCommandLine m_filtered;
    std::vector<QByteArray> m_bytes;
    std::vector<char *> m_argv;
    int m_argc = 0;
};

} // namespace qiro
