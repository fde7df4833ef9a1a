/*
 * Exercises the process-wide translation table, the mapping of deprecated language codes to
 * current ones, and the application's list of languages. A load replaces the table that
 * Translations::text reads and then raises the notifier's revision and signal, whether or not the
 * file was usable. That state outlives a test, so order matters: the untouched state must be
 * checked before any load, and init points the asset root at the fixtures for the other tests.
 * Tests that need a known table load one themselves first.
 */
#include "language/application.h"
#include "language/translations.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qiro;
using namespace Qt::StringLiterals;

namespace {

// The macro must expand to a string literal, since QStringLiteral accepts nothing else. It names
// the directory that holds the locale folder, not that folder itself.
const QString kFixtures = QStringLiteral(QIRO_TEST_FIXTURES);

// The country code stays empty, as in the application's supported locales, so that whole Locale
// values compare equal in applicationLanguages.
Locale locale(const QString &code)
{
    return Locale{code, QString()};
}

} // namespace

// Qt Test runs the slots in the order they are declared here. A loading test placed above
// beforeFirstLoad would leave it a revision above 0 and probably a table, and it would fail.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first: the process has not loaded anything yet.
    void beforeFirstLoad();

    void init();
    void loadAndText();
    void missingKeyText_data();
    void missingKeyText();
    void reloadReplacesTheTable();
    void deprecatedCodeReadsPreferredFile();
    void canonicalLanguageCode_data();
    void canonicalLanguageCode();
    void unusableFileLeavesNoTable_data();
    void unusableFileLeavesNoTable();
    void notifierFiresAfterEveryLoad();
    void applicationLanguages();
};

void TestTranslations::beforeFirstLoad()
{
    // Having no table is not an error for text: it answers with the key wrapped in the
    // missing-text form.
    QVERIFY(!Translations::hasTable());
    QCOMPARE(Translations::text(u"ok"_s), u"** ok not found"_s);
    QCOMPARE(Translations::notifier()->revision(), 0);
    // The application embeds its assets as Qt resources.
    QCOMPARE(Translations::assetRoot(), u":/assets"_s);
    QCOMPARE(Translations::assetPath(locale(u"ar"_s)), u":/assets/locale/i18n_ar.json"_s);
}

// Qt Test calls this before each test function and before each row of a data-driven one, so a root
// set by one row of unusableFileLeavesNoTable does not leak into the next.
void TestTranslations::init()
{
    // Every test but the first reads the fixtures' language files.
    if (qstrcmp(QTest::currentTestFunction(), "beforeFirstLoad") != 0)
        Translations::setAssetRoot(kFixtures);
}

void TestTranslations::loadAndText()
{
    // Kept alive across the second load, so that the last comparison can read the Arabic text
    // through the object that loaded English.
    const Translations english = Translations::load(locale(u"en"_s));
    QCOMPARE(english.locale(), locale(u"en"_s));
    QVERIFY(Translations::hasTable());
    QCOMPARE(english.text(u"ok"_s), u"OK"_s);
    QCOMPARE(Translations::text(u"phone_login_header"_s), u"Sign in with your phone"_s);

    const Translations arabic = Translations::load(locale(u"ar"_s));
    QCOMPARE(arabic.text(u"loading_retry"_s), u"إعادة المحاولة"_s);
    // The table is the process's, not the object's: one loaded earlier reads the new language too.
    QCOMPARE(english.text(u"ok"_s), u"حسناً"_s);
}

void TestTranslations::missingKeyText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("absent key") << u"key"_s << u"** key not found"_s;
    QTest::newRow("screen key") << u"mtn_title"_s << u"** mtn_title not found"_s;
    QTest::newRow("value that is not text") << u"not_text"_s << u"** not_text not found"_s;
    // The Arabic table does have "ok", so this row shows that keys are matched by exact case.
    QTest::newRow("case differs") << u"OK"_s << u"** OK not found"_s;
    // Nothing stands between the two spaces around the key, hence the double space in the expected
    // text.
    QTest::newRow("empty key") << QString() << u"**  not found"_s;
}

void TestTranslations::missingKeyText()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    (void)Translations::load(locale(u"ar"_s));
    // Without a table the same missing text would come back for any key, so this check makes sure
    // the rows test the lookup in a loaded table.
    QVERIFY(Translations::hasTable());
    QCOMPARE(Translations::text(key), text);
}

void TestTranslations::reloadReplacesTheTable()
{
    (void)Translations::load(locale(u"en"_s));
    // Shows that the key exists in English; otherwise its absence after the Arabic load would
    // prove nothing.
    QCOMPARE(Translations::text(u"english_only"_s), u"Only in English"_s);

    (void)Translations::load(locale(u"ar"_s));
    QCOMPARE(Translations::text(u"ok"_s), u"حسناً"_s);
    // Replaced as a whole, not merged: the English-only key is gone.
    QCOMPARE(Translations::text(u"english_only"_s), u"** english_only not found"_s);

    (void)Translations::load(locale(u"en"_s));
    QCOMPARE(Translations::text(u"ok"_s), u"OK"_s);
    QCOMPARE(Translations::text(u"english_only"_s), u"Only in English"_s);
}

void TestTranslations::deprecatedCodeReadsPreferredFile()
{
    // The file name is built from the canonical code: "iw" becomes "he", so i18n_he.json is read.
    // The "hebrew_only" text below confirms that this file was really loaded.
    QCOMPARE(Translations::assetPath(locale(u"iw"_s)), kFixtures + u"/locale/i18n_he.json"_s);
    const Translations hebrew = Translations::load(locale(u"iw"_s));
    QVERIFY(Translations::hasTable());
    QCOMPARE(Translations::text(u"hebrew_only"_s), u"רק בעברית"_s);
    QCOMPARE(Translations::text(u"ok"_s), u"אישור"_s);
    // The object remembers the locale it was asked for.
    QCOMPARE(hebrew.locale().languageCode, u"iw"_s);

    // Codes that are already current go into the file name unchanged.
    QCOMPARE(Translations::assetPath(locale(u"ar"_s)), kFixtures + u"/locale/i18n_ar.json"_s);
    QCOMPARE(Translations::assetPath(locale(u"en"_s)), kFixtures + u"/locale/i18n_en.json"_s);
}

void TestTranslations::canonicalLanguageCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("canonical");

    // Two-letter codes replaced by another two-letter code; the later rows show that the length
    // may also change, as from "prp" to "gu".
    QTest::newRow("iw") << u"iw"_s << u"he"_s;
    QTest::newRow("in") << u"in"_s << u"id"_s;
    QTest::newRow("ji") << u"ji"_s << u"yi"_s;
    QTest::newRow("jw") << u"jw"_s << u"jv"_s;
    QTest::newRow("mo") << u"mo"_s << u"ro"_s;
    // Three-letter subtags, among them the first and last of the sorted registry list.
    QTest::newRow("aam, first") << u"aam"_s << u"aas"_s;
    QTest::newRow("zkb, last") << u"zkb"_s << u"kjh"_s;
    QTest::newRow("ajp") << u"ajp"_s << u"apc"_s;
    QTest::newRow("prp to a two-letter code") << u"prp"_s << u"gu"_s;
    QTest::newRow("kzj") << u"kzj"_s << u"dtp"_s;
    QTest::newRow("xkh") << u"xkh"_s << u"waw"_s;
    // Unchanged: current codes, deprecated ones without a preferred value, and anything else.
    QTest::newRow("ar") << u"ar"_s << u"ar"_s;
    QTest::newRow("en") << u"en"_s << u"en"_s;
    QTest::newRow("he") << u"he"_s << u"he"_s;
    QTest::newRow("id") << u"id"_s << u"id"_s;
    QTest::newRow("agp, deprecated without a preferred value") << u"agp"_s << u"agp"_s;
    // This and the next row fall outside both ends of the list, where a search must stop without
    // reading past it.
    QTest::newRow("aaa, before the first") << u"aaa"_s << u"aaa"_s;
    QTest::newRow("zzz, after the last") << u"zzz"_s << u"zzz"_s;
    // The whole code has to match: "iwx" begins with the deprecated "iw" but is left alone.
    QTest::newRow("iwx, longer than a deprecated code") << u"iwx"_s << u"iwx"_s;
    QTest::newRow("i, shorter") << u"i"_s << u"i"_s;
    QTest::newRow("upper case kept as written") << u"IW"_s << u"IW"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("non-ASCII") << u"иw"_s << u"иw"_s;
}

void TestTranslations::canonicalLanguageCode()
{
    QFETCH(QString, code);
    QFETCH(QString, canonical);
    // Qualified because this slot hides the free function of the same name. The member function is
    // checked against the same value, so the two cannot drift apart.
    QCOMPARE(qiro::canonicalLanguageCode(code), canonical);
    QCOMPARE(locale(code).canonicalLanguageCode(), canonical);
}

// In the row "path in the code", pasting the code into the file name would give
// locale/i18n_up/../../locale/i18n_en.json under the root, which resolves to the real English
// file. A table after that load would therefore mean the code had been used as a path.
void TestTranslations::unusableFileLeavesNoTable_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("code");

    QTest::newRow("no file for the language") << kFixtures << u"fr"_s;
    QTest::newRow("not a JSON object") << kFixtures << u"zz"_s;
    QTest::newRow("not JSON") << kFixtures << u"qq"_s;
    QTest::newRow("no such asset root") << kFixtures + u"/nowhere"_s << u"en"_s;
    QTest::newRow("resource not embedded") << u":/assets"_s << u"en"_s;
    // A code that is not a language subtag never becomes part of a path, even where the path it
    // would make leads to a real language file (through the fixture directory "i18n_up").
    QTest::newRow("path in the code") << kFixtures << u"up/../../locale/i18n_en"_s;
    QTest::newRow("empty code") << kFixtures << QString();
}

void TestTranslations::unusableFileLeavesNoTable()
{
    QFETCH(QString, root);
    QFETCH(QString, code);
    (void)Translations::load(locale(u"en"_s));
    // A good table has to be in place first, so that its absence after the second load shows it
    // was dropped and not just never filled.
    QVERIFY(Translations::hasTable());

    Translations::setAssetRoot(root);
    (void)Translations::load(locale(code));
    QVERIFY(!Translations::hasTable());
    QCOMPARE(Translations::text(u"ok"_s), u"** ok not found"_s);
    // This key comes from the English table loaded above, so finding it here would mean the old
    // texts had survived the failed load.
    QCOMPARE(Translations::text(u"english_only"_s), u"** english_only not found"_s);

    // The next good load brings the texts back.
    Translations::setAssetRoot(kFixtures);
    (void)Translations::load(locale(u"en"_s));
    QCOMPARE(Translations::text(u"ok"_s), u"OK"_s);
}

void TestTranslations::notifierFiresAfterEveryLoad()
{
    TranslationsNotifier *notifier = Translations::notifier();
    // The notifier is one lasting object, so connections made to it hold across loads.
    QCOMPARE(Translations::notifier(), notifier);
    QSignalSpy spy(notifier, &TranslationsNotifier::changed);
    QStringList seen;
    // The lambda runs directly inside the signal, so it records what text returns at that moment.
    // The new table must be in place before the signal is sent, or the list would lag one load
    // behind.
    const auto connection = QObject::connect(notifier, &TranslationsNotifier::changed, [&seen, notifier] {
        // What a binding re-evaluated on the signal would read.
        seen.append(notifier->text(u"ok"_s));
    });
    // Earlier tests have already loaded tables in this process, so the count is compared with this
    // starting value and not with 0.
    const int revision = notifier->revision();

    (void)Translations::load(locale(u"ar"_s));
    (void)Translations::load(locale(u"en"_s));
    (void)Translations::load(locale(u"fr"_s)); // no such file: the texts still change, to missing ones

    // The lambda refers to the local list, while the notifier outlives this function; left
    // connected, a later load would write to a list that is gone.
    QObject::disconnect(connection);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(notifier->revision(), revision + 3);
    QCOMPARE(seen, (QStringList{u"حسناً"_s, u"OK"_s, u"** ok not found"_s}));

    // QML reads the revision through the property system.
    QCOMPARE(notifier->property("revision").toInt(), revision + 3);
}

void TestTranslations::applicationLanguages()
{
    // Bound by reference because the checks concern the one shared object, which the next line
    // confirms by comparing addresses.
    Application &application = APPLIC();
    QCOMPARE(&APPLIC(), &application);
    // The order is part of the expectation: English comes first, then Arabic.
    QCOMPARE(application.supportedLanguagesCodes, (QStringList{u"en"_s, u"ar"_s}));
    QCOMPARE(application.supportedLocales(), (QList<Locale>{locale(u"en"_s), locale(u"ar"_s)}));
    for (const Locale &supported : application.supportedLocales())
        QVERIFY(supported.countryCode.isEmpty());

    QVERIFY(application.isSupported(locale(u"ar"_s)));
    QVERIFY(application.isSupported(locale(u"en"_s)));
    // Support is decided by the listed codes, not by which language files exist: the fixtures have
    // a Hebrew file, yet "he" is refused. The match is also case-sensitive, so "AR" fails where
    // "ar" passes.
    QVERIFY(!application.isSupported(locale(u"he"_s)));
    QVERIFY(!application.isSupported(locale(u"iw"_s)));
    QVERIFY(!application.isSupported(locale(u"AR"_s)));

    // The callback starts out empty, so code that calls it has to test it first.
    QVERIFY(!application.onLocaleChanged);
    QList<Locale> received;
    application.onLocaleChanged = [&received](const Locale &changed) { received.append(changed); };
    // Called through a fresh APPLIC() to show that the callback set above is stored in the shared
    // object.
    APPLIC().onLocaleChanged(locale(u"en"_s));
    QCOMPARE(received, QList<Locale>{locale(u"en"_s)});
    // Cleared because the callback captures the local list by reference and the application object
    // outlives this test.
    application.onLocaleChanged = nullptr;
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
