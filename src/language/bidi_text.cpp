#include "language/bidi_text.h"

#include <QRegularExpression>

namespace qiro::bidi {

QString isolate(const QString &run)
{
    return QChar(kFirstStrongIsolate) + run + QChar(kPopDirectionalIsolate);
}

QString joinIsolated(const QStringList &runs, const QString &separator, Qt::LayoutDirection direction)
{
    QString line;
    for (const QString &run : runs) {
        if (run.isEmpty())
            continue;
        if (!line.isEmpty())
            line += separator;
        line += isolate(run);
    }
    if (line.isEmpty())
        return line;
    // The isolates hide their letters from the line, so only this mark gives it a direction.
    return QChar(direction == Qt::RightToLeft ? kRightToLeftMark : kLeftToRightMark) + line;
}

QStringList paragraphs(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\r\u0085\u2029]"));
    QStringList found;
    for (const QString &paragraph : text.split(breaks)) {
        if (!paragraph.trimmed().isEmpty())
            found << paragraph;
    }
    return found;
}

} // namespace qiro::bidi
