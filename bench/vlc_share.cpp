// libVLC's own share of the program's memory, measured alone: the program makes its libVLC
// instance at start-up (through VlcInstance, with the program's own arguments), and this process
// does that and nothing else. It prints, in kB,
//
//   vlc-share rss_kb N pss_kb N anon_kb N
//
// N being what the instance adds to the process's resident (and proportional, and anonymous)
// memory, plus what libVLC's own libraries already held before it was made (they are loaded with
// the process, as in the program). See bench/README.md.

#include "player/vlc_instance.h"

#include <QFile>
#include <QString>
#include <cstdio>

namespace {

struct Memory
{
    long long rss = 0;
    long long pss = 0;
    long long anonymous = 0;
    // Resident and proportional memory of the mappings of libVLC's own files (its libraries and
    // plugins).
    long long vlcFilesRss = 0;
    long long vlcFilesPss = 0;
};

Memory read()
{
    Memory memory;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return memory;
    bool vlcMapping = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields.at(0).contains('-')) {
            vlcMapping =
                fields.size() >= 6 && (fields.at(5).contains("/libvlc") || fields.at(5).contains("/vlc/"));
            continue;
        }
        if (fields.size() < 2)
            continue;
        const long long kb = fields.at(1).toLongLong();
        if (fields.at(0) == "Rss:") {
            memory.rss += kb;
            if (vlcMapping)
                memory.vlcFilesRss += kb;
        } else if (fields.at(0) == "Pss:") {
            memory.pss += kb;
            if (vlcMapping)
                memory.vlcFilesPss += kb;
        } else if (fields.at(0) == "Anonymous:") {
            memory.anonymous += kb;
        }
    }
    return memory;
}

} // namespace

int main()
{
    const Memory before = read();
    if (!qiro::player::VlcInstance::initialise()) {
        std::fprintf(stderr, "vlc_share: libVLC did not start\n");
        return 1;
    }
    const Memory after = read();
    std::printf("vlc-share rss_kb %lld pss_kb %lld anon_kb %lld\n",
                after.rss - before.rss + before.vlcFilesRss, after.pss - before.pss + before.vlcFilesPss,
                after.anonymous - before.anonymous);
    qiro::player::VlcInstance::shutdown();
    return 0;
}
