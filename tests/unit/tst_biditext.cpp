/*
 * Checks the bidi helpers on two levels: the exact strings that isolate, joinIsolated and
 * paragraphs return, and the line Qt's text layout draws from a joined string. For the drawn
 * check, drawnGlyphs lists a text's inked glyphs from left to right, and findRun looks for one
 * run's glyphs inside the whole line's. Both the run and the line go through the same layout code,
 * so drawings are compared with each other and no glyph numbers are stored. The fonts registered
 * in initTestCase have to be there before a text is drawn.
 */
#include "language/bidi_text.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>
#include <algorithm>

using namespace qiro;

namespace {

// One drawn glyph: which glyph of which face, and where.
struct Glyph
{
    QString face;
    quint32 index = 0;
    qreal x = 0;

    // Leaves x out, since a run inside a line stands at another place than the same run drawn
    // alone. A glyph index is only a number within its own face, so the face has to match too.
    [[nodiscard]] bool sameShape(const Glyph &other) const
    {
        return face == other.face && index == other.index;
    }
};

// The visible glyphs of `text` as one line draws it, from left to right. The line takes its direction
// from the text, as the views' texts do.
QList<Glyph> drawnGlyphs(const QString &text)
{
    QFont font;
    font.setFamilies({QStringLiteral("Work Sans"), QStringLiteral("Noto Sans Arabic")});
    font.setPixelSize(14);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than the test texts, so each fits on the one line created here. Text that wrapped
    // would be missing from the result.
    line.setLineWidth(100000);
    layout.endLayout();
    QList<Glyph> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            // Only what shows: blanks and the invisible direction marks have no ink, and the
            // marks, with no width, share their place with a neighbour.
            if (!run.rawFont().boundingRect(indexes.at(i)).isEmpty())
                glyphs << Glyph{run.rawFont().familyName(), indexes.at(i), positions.at(i).x()};
        }
    }
    // The layout hands out its glyphs in runs, which need not come from left to right across the
    // line. The stable sort leaves glyphs with the same x in the order the layout gave them.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph &a, const Glyph &b) { return a.x < b.x; });
    return glyphs;
}

// Where the glyphs of `run`, drawn alone, stand unbroken in `line`: the index of its first
// glyph, or -1.
qsizetype findRun(const QList<Glyph> &line, const QList<Glyph> &run)
{
    // Without this, an empty run would match at 0 with nothing compared. With -1, a run that draws
    // no ink fails the test.
    if (run.isEmpty())
        return -1;
    // With 10 glyphs in the line and 4 in the run, start goes from 0 to 6. A run longer than the
    // line never enters the loop.
    for (qsizetype start = 0; start + run.size() <= line.size(); ++start) {
        bool all = true;
        for (qsizetype i = 0; i < run.size() && all; ++i)
            all = line.at(start + i).sameShape(run.at(i));
        if (all)
            return start;
    }
    return -1;
}

} // namespace

class TestBidiText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QDirIterator fonts(QStringLiteral(QIRO_SOURCE_DIR "/assets/fonts"), {QStringLiteral("*.ttf")},
                           QDir::Files);
        // addApplicationFont returns -1 for a font it can't load. A failure here stops the whole
        // test class, so no drawing is compared with a font missing.
        while (fonts.hasNext())
            QVERIFY(QFontDatabase::addApplicationFont(fonts.next()) >= 0);
    }

    void isolateWrapsTheRun()
    {
        QCOMPARE(bidi::isolate(QStringLiteral("Grade 3")), QStringLiteral("\u2068Grade 3\u2069"));
        // An empty run still gets its pair of marks; leaving empty runs out is joinIsolated's
        // part.
        QCOMPARE(bidi::isolate(QString()), QStringLiteral("\u2068\u2069"));
    }

    void joinIsolated_data()
    {
        // A non-empty result starts with one mark, U+200E or U+200F, that sets the line's
        // direction whatever letter comes first. The separators stay outside the isolates, so they
        // follow the line and not a run.
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("expected");
        const QString sep = QStringLiteral(" > ");
        QTest::newRow("left to right") << QStringList{"Science", "الصف 3", "Physics"} << int(Qt::LeftToRight)
                                       << QStringLiteral("\u200E\u2068Science\u2069 > \u2068الصف 3\u2069 > "
                                                         "\u2068Physics\u2069");
        QTest::newRow("right to left") << QStringList{"المساق", "Grade 3"} << int(Qt::RightToLeft)
                                       << QStringLiteral("\u200F\u2068المساق\u2069 > \u2068Grade 3\u2069");
        QTest::newRow("one run") << QStringList{"الفيزياء"} << int(Qt::LeftToRight)
                                 << QStringLiteral("\u200E\u2068الفيزياء\u2069");
        // An empty run takes its separator with it: five runs with two filled give one separator.
        QTest::newRow("empty runs left out")
            << QStringList{QString(), "A", QString(), "B", QString()} << int(Qt::RightToLeft)
            << QStringLiteral("\u200F\u2068A\u2069 > \u2068B\u2069");
        // With nothing left to join, the direction mark is dropped too and the result is an empty
        // string.
        QTest::newRow("nothing") << QStringList{QString(), QString()} << int(Qt::RightToLeft) << QString();
        QTest::newRow("no runs") << QStringList{} << int(Qt::LeftToRight) << QString();
    }
    void joinIsolated()
    {
        QFETCH(QStringList, runs);
        QFETCH(int, direction);
        QFETCH(QString, expected);
        QCOMPARE(bidi::joinIsolated(runs, QStringLiteral(" > "), Qt::LayoutDirection(direction)), expected);
    }

    // Drawn, the joined line holds every run exactly as the run alone is drawn, and the runs follow
    // one another in the line's direction: the first at the left in English, at the right in Arabic.
    void joinedRunsKeepTheirOwnDirection_data()
    {
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<int>("direction");
        // Each case mixes the two scripts. Digits, brackets and a final full stop have no strong
        // direction of their own, so they are what would move if a run were not isolated.
        const QList<QStringList> cases{
            {"المساق العلمي", "Grade 3", "Physics 1 (Advanced)"},
            {"Science track", "الصف 3", "الفيزياء"},
            {"المساق العلمي", "الصف الثالث", "Physics."},
            {"Science 2", "Grade 3", "الفيزياء (1)"},
        };
        for (qsizetype i = 0; i < cases.size(); ++i) {
            QTest::addRow("%lld-ltr", qlonglong(i)) << cases.at(i) << int(Qt::LeftToRight);
            QTest::addRow("%lld-rtl", qlonglong(i)) << cases.at(i) << int(Qt::RightToLeft);
        }
    }
    void joinedRunsKeepTheirOwnDirection()
    {
        QFETCH(QStringList, runs);
        QFETCH(int, direction);
        const QList<Glyph> line = drawnGlyphs(
            bidi::joinIsolated(runs, QStringLiteral("  \u203A  "), Qt::LayoutDirection(direction)));
        QList<qsizetype> places;
        for (const QString &run : runs) {
            // Alone, a run takes its direction from its own first strong letter, which is also how
            // U+2068 treats it inside the line. A bracket or number that moved would break the
            // match and give -1.
            const qsizetype place = findRun(line, drawnGlyphs(run));
            QVERIFY2(place >= 0, qPrintable(run));
            places << place;
        }
        // The places have to be in order already: 0, 9, 17 passes for left to right, and 20, 12, 0
        // for right to left.
        QList<qsizetype> ordered = places;
        if (direction == Qt::LeftToRight)
            std::sort(ordered.begin(), ordered.end());
        else
            std::sort(ordered.begin(), ordered.end(), std::greater<>());
        QCOMPARE(places, ordered);
    }

    void paragraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString ar = QStringLiteral("مقدمة في الميكانيكا.");
        const QString en = QStringLiteral("The complete course, with examples.");
        QTest::newRow("one") << en << QStringList{en};
        QTest::newRow("LF") << ar + "\n" + en << QStringList{ar, en};
        QTest::newRow("CR LF") << ar + "\r\n" + en << QStringList{ar, en};
        QTest::newRow("CR") << ar + "\r" + en << QStringList{ar, en};
        QTest::newRow("NEL") << ar + QChar(0x85) + en << QStringList{ar, en};
        QTest::newRow("paragraph separator") << ar + QChar(0x2029) + en << QStringList{ar, en};
        // Between the texts stand an empty line and one holding a single space, and both are
        // dropped. The line break at the end starts no further paragraph.
        QTest::newRow("blank lines between") << ar + "\n\n \r\n" + en + "\n" << QStringList{ar, en};
        // Blanks decide only whether a paragraph counts as empty; they are not trimmed from one
        // with text.
        QTest::newRow("spaces kept") << QStringLiteral("  indented") << QStringList{"  indented"};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("blank") << QStringLiteral(" \n\t") << QStringList{};
    }
    void paragraphs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(bidi::paragraphs(text), expected);
    }
};

// The font database and text layout need a GUI application, which this main creates when the test
// is built with Qt Gui.
QTEST_MAIN(TestBidiText)
#include "tst_biditext.moc"
